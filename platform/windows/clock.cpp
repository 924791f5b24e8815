// The local time of the system clock.
#include <ctime>

#include "console/console.h"
#include "platform/windows/windows_console.h"

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    struct tm local{};
    local.tm_year = now.wYear - 1900;
    local.tm_mon = now.wMonth - 1;
    local.tm_mday = now.wDay;
    local.tm_wday = now.wDayOfWeek;   // 0 = Sunday, as struct tm counts
    local.tm_hour = now.wHour;
    local.tm_min = now.wMinute;
    local.tm_sec = now.wSecond;
    *milliseconds = now.wMilliseconds;
    fill_clock_records(local, *milliseconds, date, time);
}
