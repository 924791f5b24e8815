// Japanese national holidays, 1948 to 2150: one table of rules with the years
// each rule held, and the two days the law derives from the others (the
// substitute holiday and the day between two holidays).
#include <cstring>

#include "calendar/calendar.h"

namespace {

constexpr int RULE_FIXED = 0;     // the day of the month
constexpr int RULE_MONDAY = 1;    // the Nth Monday of the month
constexpr int RULE_EQUINOX = 2;   // the equinox day of March or September

struct HolidayRule {
    int16_t first_year, last_year;   // both included
    int8_t month;
    int8_t kind;
    int8_t value;                    // day, or N for RULE_MONDAY
    const char* name;
};

// In date order within the year; no two rules of one year fall on the same day.
const HolidayRule holiday_rules[] = {
    {1949, 2150, 1, RULE_FIXED, 1, "元日"},
    {1949, 1999, 1, RULE_FIXED, 15, "成人の日"},
    {2000, 2150, 1, RULE_MONDAY, 2, "成人の日"},
    {1967, 2150, 2, RULE_FIXED, 11, "建国記念の日"},
    {2020, 2150, 2, RULE_FIXED, 23, "天皇誕生日"},
    {1989, 1989, 2, RULE_FIXED, 24, "昭和天皇の大喪の礼"},
    {1949, 2150, 3, RULE_EQUINOX, 0, "春分の日"},
    {1959, 1959, 4, RULE_FIXED, 10, "皇太子明仁親王の結婚の儀"},
    {1949, 1988, 4, RULE_FIXED, 29, "天皇誕生日"},
    {1989, 2006, 4, RULE_FIXED, 29, "みどりの日"},
    {2007, 2150, 4, RULE_FIXED, 29, "昭和の日"},
    {2019, 2019, 5, RULE_FIXED, 1, "天皇の即位の日"},
    {1949, 2150, 5, RULE_FIXED, 3, "憲法記念日"},
    {2007, 2150, 5, RULE_FIXED, 4, "みどりの日"},
    {1949, 2150, 5, RULE_FIXED, 5, "こどもの日"},
    {1993, 1993, 6, RULE_FIXED, 9, "皇太子徳仁親王の結婚の儀"},
    {1996, 2002, 7, RULE_FIXED, 20, "海の日"},
    {2003, 2019, 7, RULE_MONDAY, 3, "海の日"},
    {2021, 2021, 7, RULE_FIXED, 22, "海の日"},
    {2020, 2020, 7, RULE_FIXED, 23, "海の日"},
    {2021, 2021, 7, RULE_FIXED, 23, "スポーツの日"},
    {2020, 2020, 7, RULE_FIXED, 24, "スポーツの日"},
    {2022, 2150, 7, RULE_MONDAY, 3, "海の日"},
    {2021, 2021, 8, RULE_FIXED, 8, "山の日"},
    {2020, 2020, 8, RULE_FIXED, 10, "山の日"},
    {2016, 2019, 8, RULE_FIXED, 11, "山の日"},
    {2022, 2150, 8, RULE_FIXED, 11, "山の日"},
    {1966, 2002, 9, RULE_FIXED, 15, "敬老の日"},
    {2003, 2150, 9, RULE_MONDAY, 3, "敬老の日"},
    {1948, 2150, 9, RULE_EQUINOX, 0, "秋分の日"},
    {1966, 1999, 10, RULE_FIXED, 10, "体育の日"},
    {2000, 2019, 10, RULE_MONDAY, 2, "体育の日"},
    {2022, 2150, 10, RULE_MONDAY, 2, "スポーツの日"},
    {2019, 2019, 10, RULE_FIXED, 22, "即位礼正殿の儀"},
    {1948, 2150, 11, RULE_FIXED, 3, "文化の日"},
    {1990, 1990, 11, RULE_FIXED, 12, "即位礼正殿の儀"},
    {1948, 2150, 11, RULE_FIXED, 23, "勤労感謝の日"},
    {1989, 2018, 12, RULE_FIXED, 23, "天皇誕生日"},
};

// The equinox day: int(base + 0.242194 * (year - 1980) - int((year - leap) / 4)),
// in millionths of a day so that no rounding of a float decides a date.
struct EquinoxRange {
    int16_t first_year, last_year;
    int32_t vernal, autumnal;   // base, millionths of a day
    int16_t leap;               // the year the leap-day correction counts from
};

const EquinoxRange equinox_ranges[] = {
    {1900, 1979, 20835700, 23258800, 1983},
    {1980, 2099, 20843100, 23248800, 1980},
    {2100, 2150, 21851000, 24248800, 1980},
};

const char SUBSTITUTE_NAME[] = "振替休日";
const char BETWEEN_NAME[] = "国民の休日";

// Days on which the two derived holidays came into force, as yyyymmdd.
constexpr long SUBSTITUTE_FROM = 19730412;
constexpr long BETWEEN_FROM = 19851227;
constexpr int NEAREST_FREE_DAY_FROM = 2007;   // until then the substitute is the Monday

int equinox_day(int year, int month) {
    for (const EquinoxRange& range : equinox_ranges) {
        if (year < range.first_year || year > range.last_year) continue;
        long base = month == 3 ? range.vernal : range.autumnal;
        // Truncation toward zero in the correction, as the approximation has it.
        return static_cast<int>((base + 242194L * (year - 1980)) / 1000000) - (year - range.leap) / 4;
    }
    return 0;
}

int rule_day(const HolidayRule& rule, int year) {
    if (rule.kind == RULE_FIXED) return rule.value;
    if (rule.kind == RULE_EQUINOX) return equinox_day(year, rule.month);
    int first_monday = 1 + (8 - day_of_week(year, rule.month, 1)) % 7;
    return first_monday + 7 * (rule.value - 1);
}

int index_of(int month, int day) { return (month - 1) * 31 + (day - 1); }

// A day's holiday as one byte: 0 none, 1 + the rule's place in the table, or
// one of the two derived holidays.
constexpr unsigned char CODE_SUBSTITUTE = 0xFE;
constexpr unsigned char CODE_BETWEEN = 0xFF;
constexpr int RULE_COUNT = sizeof holiday_rules / sizeof holiday_rules[0];
static_assert(RULE_COUNT < CODE_SUBSTITUTE, "every rule has a code");

bool from_rule(unsigned char code) { return code != 0 && code < CODE_SUBSTITUTE; }

// The day-mark indexes of one year's days in order, and the weekday of the first.
struct YearDays {
    int count;
    int first_weekday;
    int16_t index[366];
    int weekday(int d) const { return (first_weekday + d) % 7; }
};

void list_days(int year, YearDays& days) {
    days.count = 0;
    days.first_weekday = day_of_week(year, 1, 1);
    for (int month = 1; month <= 12; ++month) {
        int length = days_in_month(year, month);
        for (int day = 1; day <= length; ++day) days.index[days.count++] = static_cast<int16_t>(index_of(month, day));
    }
}

long date_number(int year, int index) { return year * 10000L + (index / 31 + 1) * 100 + index % 31 + 1; }

// A holiday on a Sunday makes the next Monday a holiday; from 2007 the next
// day that is no holiday of its own.
void add_substitutes(int year, const YearDays& days, unsigned char codes[12 * 31]) {
    for (int d = 0; d + 1 < days.count; ++d) {
        if (!from_rule(codes[days.index[d]]) || days.weekday(d) != 0) continue;
        if (date_number(year, days.index[d]) < SUBSTITUTE_FROM) continue;
        int next = d + 1;
        while (year >= NEAREST_FREE_DAY_FROM && next < days.count && codes[days.index[next]] != 0) ++next;
        if (next < days.count && codes[days.index[next]] == 0) codes[days.index[next]] = CODE_SUBSTITUTE;
    }
}

// A day between two holidays of the rule table is a holiday; until 2006 not a
// Sunday nor a substitute holiday, from 2007 any day that is none of its own.
void add_days_between(int year, const YearDays& days, unsigned char codes[12 * 31]) {
    for (int d = 1; d + 1 < days.count; ++d) {
        int index = days.index[d];
        if (!from_rule(codes[days.index[d - 1]]) || !from_rule(codes[days.index[d + 1]])) continue;
        if (codes[index] != 0 || date_number(year, index) < BETWEEN_FROM) continue;
        if (year < NEAREST_FREE_DAY_FROM && days.weekday(d) == 0) continue;
        codes[index] = CODE_BETWEEN;
    }
}

// The holiday codes of year, 0 on every day outside 1948 to 2150.
void year_codes(int year, unsigned char codes[12 * 31]) {
    memset(codes, 0, 12 * 31);
    if (year < HOLIDAY_FIRST_YEAR || year > HOLIDAY_LAST_YEAR) return;
    for (int r = 0; r < RULE_COUNT; ++r) {
        const HolidayRule& rule = holiday_rules[r];
        if (year < rule.first_year || year > rule.last_year) continue;
        int day = rule_day(rule, year);
        if (day >= 1 && day <= days_in_month(year, rule.month))
            codes[index_of(rule.month, day)] = static_cast<unsigned char>(r + 1);
    }
    YearDays days;
    list_days(year, days);
    add_substitutes(year, days, codes);
    add_days_between(year, days, codes);
}

const char* name_of(unsigned char code) {
    if (code == CODE_SUBSTITUTE) return SUBSTITUTE_NAME;
    if (code == CODE_BETWEEN) return BETWEEN_NAME;
    return code == 0 ? nullptr : holiday_rules[code - 1].name;
}

}  // namespace

int holiday_year = 0;   // no holidays: the built-in table starts without any
unsigned char holiday_codes[12 * 31] = {};

// The holidays of year into names, one entry per day-mark index, null where
// none; none at all for a year outside 1948 to 2150.
void year_holidays(int year, const char* names[12 * 31]) {
    unsigned char codes[12 * 31];
    year_codes(year, codes);
    for (int i = 0; i < 12 * 31; ++i) names[i] = name_of(codes[i]);
}

// Puts year's holidays into the holiday bits of the day-mark table and the
// codes behind holiday_name; nothing to do when year is marked already.
void mark_holidays(int year) {
    if (year == holiday_year) return;
    holiday_year = year;
    year_codes(year, holiday_codes);
    for (int i = 0; i < 12 * 31; ++i) {
        day_marks[i] &= static_cast<unsigned char>(~MARK_HOLIDAY);
        if (holiday_codes[i] != 0) day_marks[i] |= MARK_HOLIDAY;
    }
}

// The holiday's name on month, day of the marked year, or null; null for a
// date outside the table.
const char* holiday_name(int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return nullptr;
    return name_of(holiday_codes[index_of(month, day)]);
}
