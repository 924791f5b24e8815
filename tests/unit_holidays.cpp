// National holidays: the rules' turning points, the years without any, and
// the one table feeding the marks, the grid, the day listing and the help.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "fake_platform.h"

namespace {

int index_of(int month, int day) { return (month - 1) * 31 + (day - 1); }

std::string name_on(int year, int month, int day) {
    const char* names[12 * 31];
    year_holidays(year, names);
    return names[index_of(month, day)] ? names[index_of(month, day)] : "";
}

int count_in(int year) {
    const char* names[12 * 31];
    year_holidays(year, names);
    int count = 0;
    for (const char* name : names) count += name != nullptr;
    return count;
}

}  // namespace

TEST(Holidays, TurningPointsOfTheRules) {
    struct Case { int y, m, d; const char* name; };   // "" : no holiday
    const Case cases[] = {
        // The Act from 20 July 1948.
        {1948, 5, 3, ""}, {1948, 9, 23, "秋分の日"}, {1948, 11, 23, "勤労感謝の日"},
        {1949, 1, 1, "元日"}, {1949, 1, 15, "成人の日"}, {1949, 4, 29, "天皇誕生日"},
        {1949, 5, 5, "こどもの日"}, {1959, 4, 10, "皇太子明仁親王の結婚の儀"},
        // 1966: 敬老の日 and 体育の日, 建国記念の日 from 1967.
        {1965, 9, 15, ""}, {1966, 9, 15, "敬老の日"}, {1966, 10, 10, "体育の日"},
        {1966, 2, 11, ""}, {1967, 2, 11, "建国記念の日"},
        // Before 12 April 1973 a Sunday holiday moved nothing.
        {1970, 5, 3, "憲法記念日"}, {1970, 5, 4, ""}, {1973, 2, 11, "建国記念の日"},
        {1973, 2, 12, ""}, {1973, 4, 30, "振替休日"}, {1973, 9, 24, "振替休日"},
        // The day between two holidays from 27 December 1985; not a Sunday.
        {1985, 5, 4, ""}, {1986, 5, 4, ""}, {1987, 5, 4, "振替休日"}, {1988, 5, 4, "国民の休日"},
        // 1989: the new emperor's birthday, みどりの日, the funeral.
        {1988, 4, 29, "天皇誕生日"}, {1988, 12, 23, ""}, {1989, 2, 24, "昭和天皇の大喪の礼"},
        {1989, 4, 29, "みどりの日"}, {1989, 12, 23, "天皇誕生日"},
        {1990, 4, 30, "振替休日"}, {1990, 11, 12, "即位礼正殿の儀"},
        {1993, 6, 9, "皇太子徳仁親王の結婚の儀"}, {1995, 1, 16, "振替休日"},
        // 1996: 海の日 on 20 July.
        {1995, 7, 20, ""}, {1996, 7, 20, "海の日"}, {1997, 7, 21, "振替休日"},
        // 2000: second Mondays of January and October.
        {1999, 1, 15, "成人の日"}, {1999, 10, 11, "振替休日"}, {2000, 1, 10, "成人の日"},
        {2000, 1, 15, ""}, {2000, 10, 9, "体育の日"}, {2000, 10, 10, ""},
        // 2003: third Mondays of July and September.
        {2002, 7, 20, "海の日"}, {2002, 9, 16, "振替休日"}, {2003, 7, 20, ""},
        {2003, 7, 21, "海の日"}, {2004, 9, 15, ""}, {2004, 9, 20, "敬老の日"},
        {2003, 5, 4, ""},   // a Sunday between two holidays, before 2007
        {2006, 5, 4, "国民の休日"},
        // 2007: 昭和の日, みどりの日 on 4 May, the substitute on the next free day.
        {2007, 4, 29, "昭和の日"}, {2007, 4, 30, "振替休日"}, {2007, 5, 4, "みどりの日"},
        {2008, 5, 6, "振替休日"}, {2009, 5, 6, "振替休日"}, {2024, 2, 12, "振替休日"},
        {2030, 5, 6, "振替休日"},
        // September days between 敬老の日 and 秋分の日.
        {2009, 9, 22, "国民の休日"}, {2015, 9, 22, "国民の休日"}, {2026, 9, 22, "国民の休日"},
        {2032, 9, 21, "国民の休日"}, {2020, 9, 22, "秋分の日"},
        // 2016: 山の日.
        {2015, 8, 11, ""}, {2016, 8, 11, "山の日"},
        // 2019: the accession; no emperor's birthday.
        {2018, 12, 23, "天皇誕生日"}, {2018, 12, 24, "振替休日"}, {2019, 2, 23, ""},
        {2019, 4, 30, "国民の休日"}, {2019, 5, 1, "天皇の即位の日"}, {2019, 5, 2, "国民の休日"},
        {2019, 5, 6, "振替休日"}, {2019, 10, 14, "体育の日"}, {2019, 10, 22, "即位礼正殿の儀"},
        {2019, 12, 23, ""},
        // 2020 and 2021: the days moved for the Games; スポーツの日.
        {2020, 2, 23, "天皇誕生日"}, {2020, 2, 24, "振替休日"}, {2020, 7, 20, ""},
        {2020, 7, 23, "海の日"}, {2020, 7, 24, "スポーツの日"}, {2020, 8, 10, "山の日"},
        {2020, 8, 11, ""}, {2020, 10, 12, ""},
        {2021, 7, 19, ""}, {2021, 7, 22, "海の日"}, {2021, 7, 23, "スポーツの日"},
        {2021, 8, 8, "山の日"}, {2021, 8, 9, "振替休日"}, {2021, 8, 11, ""}, {2021, 10, 11, ""},
        {2022, 7, 18, "海の日"}, {2022, 8, 11, "山の日"}, {2022, 10, 10, "スポーツの日"},
        // Equinoxes at the ends of the approximation's ranges.
        {1979, 3, 21, "春分の日"}, {1980, 3, 20, "春分の日"}, {2099, 9, 23, "秋分の日"},
        {2100, 3, 20, "春分の日"}, {2101, 3, 21, "春分の日"}, {2150, 9, 23, "秋分の日"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        EXPECT_EQ(c.name, name_on(c.y, c.m, c.d));
    }
    // The Sunday cases are Sundays.
    for (auto [y, m, d] : {std::tuple{1970, 5, 3}, {1973, 2, 11}, {2003, 5, 4}, {2018, 12, 23},
                           {2020, 2, 23}, {2021, 8, 8}}) {
        EXPECT_EQ(0, day_of_week(y, m, d)) << y << "-" << m << "-" << d;
    }
}

TEST(Holidays, OnlyTheYearsOfTheActHaveAny) {
    struct Case { int year, count; };
    const Case cases[] = {{-5, 0}, {0, 0}, {1947, 0}, {1948, 3}, {1949, 9}, {2026, 18},
                          {2150, 18}, {2151, 0}, {9999, 0}, {32767, 0}};
    for (const Case& c : cases) EXPECT_EQ(c.count, count_in(c.year)) << c.year;
}

TEST(Holidays, NamesFitTheListAndTheDashLine) {
    // A listed name is cut at LIST_TEXT_WIDTH bytes; the dash line blanks
    // LIST_BLANK_WIDTH columns, the leading byte's included, so a name must
    // fit in one less to leave nothing of it behind.
    static_assert(LIST_BLANK_WIDTH - 1 < LIST_TEXT_WIDTH);
    for (int year = HOLIDAY_FIRST_YEAR; year <= HOLIDAY_LAST_YEAR; ++year) {
        const char* names[12 * 31];
        year_holidays(year, names);
        for (const char* name : names) {
            if (name == nullptr) continue;
            ASSERT_LE(strlen(name), static_cast<size_t>(LIST_BLANK_WIDTH - 1)) << year << " " << name;
        }
    }
}

TEST(Holidays, MarkingAYearReplacesOnlyTheHolidayBits) {
    day_marks[index_of(2, 23)] |= MARK_SCHEDULE | MARK_NOTE;
    mark_holidays(2019);
    EXPECT_EQ(2019, holiday_year);
    EXPECT_EQ(MARK_SCHEDULE | MARK_NOTE, day_mark(2, 23));
    EXPECT_EQ(0, day_mark(12, 23));   // no emperor's birthday in 2019
    EXPECT_EQ(nullptr, holiday_name(12, 23));
    EXPECT_EQ(MARK_HOLIDAY | MARK_ANNIVERSARY, day_mark(5, 1));   // メーデー too
    EXPECT_STREQ("天皇の即位の日", holiday_name(5, 1));
    mark_holidays(2020);
    EXPECT_EQ(MARK_SCHEDULE | MARK_NOTE | MARK_HOLIDAY, day_mark(2, 23));
    EXPECT_EQ(0, day_mark(12, 23));
    EXPECT_STREQ("天皇誕生日", holiday_name(2, 23));
    EXPECT_EQ(MARK_ANNIVERSARY, day_mark(2, 14));
    mark_holidays(1900);
    for (int i = 0; i < 12 * 31; ++i) EXPECT_EQ(0, day_marks[i] & MARK_HOLIDAY) << i;
    EXPECT_EQ(nullptr, holiday_name(1, 1));
    EXPECT_EQ(nullptr, holiday_name(0, 1));
    EXPECT_EQ(nullptr, holiday_name(13, 32));
}
