// The floor for a start-to-exit cycle: the least an interactive program can
// do. It switches the terminal to raw input, writes the seconds where the
// menu writes them, waits for one key and ends.
#include <termios.h>
#include <unistd.h>

#include <cstdio>

#include "screen/screen.h"

int main() {
    termios saved, raw;
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return 1;
    raw = saved;
    raw.c_lflag &= ~(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &raw);
    char seconds[16];
    int n = snprintf(seconds, sizeof seconds, "\x1b[%02d;%02dH00", SECONDS_ROW, SECONDS_COLUMN);
    if (write(STDOUT_FILENO, seconds, static_cast<size_t>(n)) < 0) return 1;
    char key;
    if (read(STDIN_FILENO, &key, 1) != 1) return 1;
    tcsetattr(STDIN_FILENO, TCSADRAIN, &saved);
    return 0;
}
