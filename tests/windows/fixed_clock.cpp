// The clock of the test build of the Windows program: the local time stands
// still at RUXMENU_FIXED_CLOCK ("2026-12-20 10:00:00"), so that its screen
// bytes can be compared with the POSIX program's under a frozen libfaketime
// clock. Only the test build links this file instead of platform/windows/clock.cpp.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "tests/calendar_time.h"

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    const char* text = getenv("RUXMENU_FIXED_CLOCK");
    int year = 2026, month = 12, day = 20, hour = 10, minute = 0, second = 0;
    if (text != nullptr) sscanf(text, "%d-%d-%d %d:%d:%d", &year, &month, &day, &hour, &minute, &second);
    struct tm fixed = calendar_time(year, month, day, hour, minute, second);
    time_t seconds = _mkgmtime(&fixed);   // fills in the weekday
    struct tm normal{};
    gmtime_s(&normal, &seconds);
    *milliseconds = 0;
    fill_clock_records(normal, 0, date, time);
}
