// A date and time as the tests set their clocks (month 1-12), in the form
// the C library converts.
#pragma once

#include <ctime>

inline struct tm calendar_time(int year, int month, int day, int hour, int minute, int second) {
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}
