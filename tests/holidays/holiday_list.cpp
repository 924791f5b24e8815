// Writes the program's national holidays of the years first to last, one
// "yyyy-mm-dd name" line each in date order, the names in Shift-JIS; for the
// comparison with an independent holiday list.
#include <cstdio>
#include <cstdlib>

#include "calendar/calendar.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: holiday_list FIRST_YEAR LAST_YEAR\n");
        return 2;
    }
    for (int year = atoi(argv[1]); year <= atoi(argv[2]); ++year) {
        const char* names[12 * 31];
        year_holidays(year, names);
        for (int i = 0; i < 12 * 31; ++i)
            if (names[i] != nullptr) printf("%04d-%02d-%02d %s\n", year, i / 31 + 1, i % 31 + 1, names[i]);
    }
    return 0;
}
