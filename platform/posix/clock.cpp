// The clocks: local date and time, and a monotonic count of milliseconds.
#include <ctime>

#include "console/console.h"

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    struct tm local;
    if (localtime_r(&now.tv_sec, &local) == nullptr) {
        // A clock beyond the calendar's range shows the epoch, a defined date.
        time_t epoch = 0;
        gmtime_r(&epoch, &local);
    }
    *milliseconds = static_cast<int>(now.tv_nsec / 1000000);
    fill_clock_records(local, *milliseconds, date, time);
}

long long platform_milliseconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Unsigned, so that a clock set absurdly far (a test's fake time) wraps
    // instead of overflowing; only differences are used.
    unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                            static_cast<unsigned long long>(now.tv_nsec / 1000000);
    return static_cast<long long>(ms & 0x3FFFFFFFFFFFFFFFULL);
}
