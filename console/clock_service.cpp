// Clock and calendar of the system, as local time.
#include "console/console.h"

void read_time(TimeRecord* record) {
    DateRecord date;
    int milliseconds = 0;
    platform_clock(&date, record, &milliseconds);
}

char* time_string(char* buffer) {
    static const char TEMPLATE[] = "00:00:00.00";
    for (int i = 0; i < 11; i++) buffer[i] = TEMPLATE[i];
    TimeRecord time;
    read_time(&time);
    store_digits(time.hours, buffer, 2);
    store_digits(time.minutes, buffer + 3, 2);
    store_digits(time.seconds, buffer + 6, 2);
    store_digits(time.hundredths, buffer + 9, 2);
    return buffer;
}

void read_date(DateRecord* record) {
    TimeRecord time;
    int milliseconds = 0;
    platform_clock(record, &time, &milliseconds);
}
