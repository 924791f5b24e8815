// The reference: a seconds clock that blocks in clock_nanosleep until each
// whole second and then writes the seconds where the menu writes them.
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "screen/screen.h"

int main() {
    for (;;) {
        timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        char text[32];
        int n = snprintf(text, sizeof text, "\x1b[%02d;%02dH%02ld", SECONDS_ROW, SECONDS_COLUMN,
                         static_cast<long>(t.tv_sec % 60));
        if (write(STDOUT_FILENO, text, static_cast<size_t>(n)) < 0) return 1;
        timespec next{t.tv_sec + 1, 0};
        while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) != 0) {
        }
    }
}
