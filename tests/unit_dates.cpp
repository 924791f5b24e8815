// Weekdays, month lengths, today's date text and the day labels.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "calendar/calendar.h"
#include "fake_platform.h"

namespace {

// The C library's own calendar (proleptic Gregorian, 64-bit time) is the
// reference: each day's date and weekday from a count of seconds.
struct tm day_at(long long days_since_1970) {
    time_t seconds = static_cast<time_t>(days_since_1970 * 86400);
    struct tm date;
    gmtime_r(&seconds, &date);
    return date;
}

constexpr long long DAY_OF_0001_01_01 = -719162;   // days from 1970-01-01

}  // namespace

TEST(DayOfWeek, MatchesTheGregorianCalendarOnEveryDayOfYears1To9999) {
    long mismatches = 0;
    long days_checked = 0;
    for (long long d = DAY_OF_0001_01_01;; ++d) {
        struct tm date = day_at(d);
        int year = date.tm_year + 1900;
        if (year > 9999) break;
        ++days_checked;
        int actual = day_of_week(year, date.tm_mon + 1, date.tm_mday);
        if (actual != date.tm_wday && ++mismatches <= 5)
            ADD_FAILURE() << year << "-" << date.tm_mon + 1 << "-" << date.tm_mday << ": "
                          << actual << " instead of " << date.tm_wday;
    }
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ(3652059, days_checked);   // 9999 years of 365.2425 days
    ASSERT_EQ(1, day_at(DAY_OF_0001_01_01).tm_mday);
    ASSERT_EQ(-1899, day_at(DAY_OF_0001_01_01).tm_year);
}

TEST(DayOfWeek, StaysAWeekdayForYearsBeforeOneAndUpTo32767) {
    // The calendar cursor can be walked to any 16-bit year; the month grid
    // indexes the weekly day-off flags by this result.
    const long long step = 146097;   // one 400-year cycle repeats the weekdays
    for (long long d = DAY_OF_0001_01_01 - 80 * step; d < DAY_OF_0001_01_01 + 80 * step; d += 7919) {
        struct tm date = day_at(d);
        int year = date.tm_year + 1900;
        ASSERT_EQ(date.tm_wday, day_of_week(year, date.tm_mon + 1, date.tm_mday))
            << year << "-" << date.tm_mon + 1 << "-" << date.tm_mday;
    }
}

TEST(DaysInMonth, LengthsLeapRulesAndNeighbouringYears) {
    struct Case { int year, month, days; };
    const Case cases[] = {
        {1980, 1, 31}, {1980, 2, 29}, {1980, 3, 31}, {1980, 4, 30}, {1980, 5, 31},
        {1980, 6, 30}, {1980, 7, 31}, {1980, 8, 31}, {1980, 9, 30}, {1980, 10, 31},
        {1980, 11, 30}, {1980, 12, 31},
        {1981, 2, 28}, {1900, 2, 28}, {2100, 2, 28}, {2000, 2, 29}, {1600, 2, 29},
        {1979, 2, 28},
        {1980, 0, 31},    // December 1979
        {1980, 13, 31},   // January 1981
        {1980, 14, 28},   // February 1981
        {1984, 14, 28},   // February 1985
        {1983, 14, 29},   // February 1984
        {2001, 0, 31},    // December 2000
        {2000, 14, 28},   // February 2001
        {1999, 14, 29},   // February 2000
        {2100, 14, 28},   // February 2101
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.days, days_in_month(c.year, c.month)) << c.year << "/" << c.month;
    }
    // The February byte is rewritten on every call, so the order of calls is irrelevant.
    EXPECT_EQ(29, days_in_month(2000, 2));
    EXPECT_EQ(28, days_in_month(1900, 2));
    EXPECT_EQ(29, days_in_month(2000, 2));
}

TEST(TodayString, WritesFourteenBytesOfTodayAndNothingBeyond) {
    struct Case { int year, month, day; const char* text; };
    const Case cases[] = {
        {1980, 1, 1, "1980-01-01(火)"},
        {2026, 5, 9, "2026-05-09(土)"},
        {2000, 12, 31, "2000-12-31(日)"},
        {2026, 2, 23, "2026-02-23(月)"},
    };
    char buffer[20];
    memset(buffer, 'Z', sizeof buffer);
    buffer[14] = 0;
    for (const Case& c : cases) {
        fake_set_clock(c.year, c.month, c.day, 12, 0, 0);
        EXPECT_EQ(buffer, today_string(buffer));
        EXPECT_STREQ(c.text, buffer);
        EXPECT_EQ('Z', buffer[15]);
        EXPECT_EQ(c.year, today_record.year);
        EXPECT_EQ(c.day, today_record.day);
    }
    // Shift-JIS of 火 is 89 CE.
    fake_set_clock(1980, 1, 1, 0, 0, 0);
    today_string(buffer);
    EXPECT_EQ(std::string("1980-01-01(\x89\xCE)"), std::string(buffer, 14));
}

TEST(DayLabels, EachDayWritesItsTwoLabelBytes) {
    fake_clear_output();
    for (int d = 1; d <= 31; ++d) put_day_label(d);
    // 壱 弐 参 四 五 六 七 ８ 九 拾 in Shift-JIS, then the ASCII pairs 11 to 31.
    const std::string expected =
        std::string("\x88\xEB\x93\xF3\x8E\x51\x8E\x6C\x8C\xDC\x98\x5A\x8E\xB5\x82\x57\x8B\xE3\x8F\x45") +
        "111213141516171819202122232425262728293031";
    EXPECT_EQ(expected, fake_output());
    EXPECT_EQ(62u, strlen(day_labels));
    // By index, in any order: no position is carried from one call to the next.
    fake_clear_output();
    for (int d : {31, 8, 1, 8}) put_day_label(d);
    EXPECT_EQ("31\x82\x57\x88\xEB\x82\x57", fake_output());
}
