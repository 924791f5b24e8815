// Weekdays, month lengths, today's date text and the day labels.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "calendar/calendar.h"
#include "fake_platform.h"

TEST(DayOfWeek, MatchesTheGregorianCalendarOnEveryDayOfYears1To9999) {
    using namespace std::chrono;
    const sys_days first = year{1} / January / 1;
    const sys_days last = year{9999} / December / 31;
    long mismatches = 0;
    for (sys_days d = first; d <= last; d += days{1}) {
        year_month_day date{d};
        int expected = static_cast<int>(weekday{d}.c_encoding());   // 0 = Sunday
        int actual = day_of_week(static_cast<int>(date.year()),
                                 static_cast<int>(static_cast<unsigned>(date.month())),
                                 static_cast<int>(static_cast<unsigned>(date.day())));
        if (actual != expected && ++mismatches <= 5)
            ADD_FAILURE() << static_cast<int>(date.year()) << "-"
                          << static_cast<unsigned>(date.month()) << "-"
                          << static_cast<unsigned>(date.day()) << ": " << actual
                          << " instead of " << expected;
    }
    EXPECT_EQ(0, mismatches);
}

TEST(DayOfWeek, StaysAWeekdayForYearsBeforeOneAndUpTo32767) {
    // The calendar cursor can be walked to any 16-bit year; the month grid
    // indexes the weekly day-off flags by this result.
    using namespace std::chrono;
    for (int y = -32767; y <= 32767; ++y) {
        for (unsigned m : {1u, 2u, 3u, 12u}) {
            sys_days d = year{y} / month{m} / 1;
            ASSERT_EQ(static_cast<int>(weekday{d}.c_encoding()),
                      day_of_week(y, static_cast<int>(m), 1))
                << y << "-" << m;
        }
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

TEST(DayLabels, ThirtyOneCallsWriteTheSixtyTwoLabelBytes) {
    label_cursor = day_labels;
    fake_clear_output();
    for (int d = 1; d <= 31; ++d) put_day_label();
    // 壱 弐 参 四 五 六 七 ８ 九 拾 in Shift-JIS, then the ASCII pairs 11 to 31.
    const std::string expected =
        std::string("\x88\xEB\x93\xF3\x8E\x51\x8E\x6C\x8C\xDC\x98\x5A\x8E\xB5\x82\x57\x8B\xE3\x8F\x45") +
        "111213141516171819202122232425262728293031";
    EXPECT_EQ(expected, fake_output());
    EXPECT_EQ(62u, strlen(day_labels));
    EXPECT_EQ(day_labels + 62, label_cursor);
}
