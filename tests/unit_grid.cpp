// The month grid rendered onto a small screen and compared cell by cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "fake_platform.h"

std::vector<std::string> render_text(const std::string& bytes);
std::vector<std::string> render_attributes(const std::string& bytes);

namespace {

// Rows of a 28-column block at column, from first_row on; the cells on either
// side of the block must be untouched.
void expect_block(const std::vector<std::string>& screen, int column, int first_row,
                  const std::vector<std::string>& rows, char outside) {
    for (size_t i = 0; i < rows.size(); ++i) {
        int row = first_row + static_cast<int>(i);
        SCOPED_TRACE("row " + std::to_string(row));
        ASSERT_EQ(28u, rows[i].size());
        EXPECT_EQ(outside + rows[i] + outside, screen[row - 1].substr(column - 2, 30));
    }
}

std::string grid_bytes(int year, int month, int day, int column, int row, int tall) {
    cursor_year = static_cast<int16_t>(year);
    cursor_month = static_cast<int16_t>(month);
    cursor_day = static_cast<int16_t>(day);
    fake_clear_output();
    month_grid(column, row, tall);
    return fake_output();
}

const std::string BLANK(28, ' ');
const std::string PLAIN(28, '.');
const std::string UNTOUCHED(28, '~');

}  // namespace

TEST(MonthGrid, FebruaryFromSundayFillsFourWeeksAndClearsBelow) {
    // February 2026 begins on a Sunday: no blanks before the 1st, no trail
    // blanks after the 28th, rows + 6 and + 7 cleared on a tall grid. The
    // holidays are 2026's: 11 and 23 February.
    const int column = CALENDAR_GRID_COLUMN, row = CALENDAR_GRID_ROW;
    std::string bytes = grid_bytes(2026, 2, 20, column, row, 1);
    expect_block(render_text(bytes), column, row, {
        "2026-02-20                  ",
        " 日  月  火  水  木  金  土 ",
        " 壱  弐 .参 .四  五  六 .七 ",
        " ８  九  拾 \"11  12  13 .14 ",
        " 15  16  17  18  19 {20} 21 ",
        " 22 \"23  24  25  26  27  28 ",
        BLANK,
        BLANK,
        UNTOUCHED,
    }, '~');
    expect_block(render_attributes(bytes), column, row, {
        PLAIN, PLAIN,
        "........2...2...........2...",
        "............1bb.........2...",
        PLAIN,
        "....1bb.....................",
        PLAIN, PLAIN,
    }, '.');
}

TEST(MonthGrid, SixWeekMonthDrawsItsSixthRowEvenWhenShort) {
    // August 2026: 31 days from a Saturday. The short grid (tall 0) ends at
    // row + 6 yet draws row + 7 and clears nothing behind the 31st; the tall
    // grid blanks the rest of that row.
    struct Case { int tall; std::string last_row; };
    const Case cases[] = {
        {0, " 30 {31}~~~~~~~~~~~~~~~~~~~~"},
        {1, " 30 {31}                    "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tall);
        const int column = TODAY_GRID_COLUMN, row = TODAY_GRID_ROW;
        std::string bytes = grid_bytes(2026, 8, 31, column, row, c.tall);
        expect_block(render_text(bytes), column, row, {
            "2026-08-31                  ",
            " 日  月  火  水  木  金  土 ",
            "                         壱 ",
            " 弐  参  四  五  六  七  ８ ",
            " 九  拾 \"11  12  13  14 .15 ",
            " 16  17  18  19  20  21  22 ",
            " 23  24  25  26  27  28  29 ",
            c.last_row,
            UNTOUCHED,
        }, '~');
        expect_block(render_attributes(bytes), column, row, {
            PLAIN, PLAIN, PLAIN,
            PLAIN,
            "........1bb.............2...",
            PLAIN, PLAIN, PLAIN,
        }, '.');
    }
}

TEST(MonthGrid, MarksHighlightsAndColoursFollowTheBitsAndSettings) {
    // January 2026 begins on a Thursday. Sunday is a weekly day off, and the
    // selected 4th is a Sunday: highlighted braces, no marks. The year's own
    // holidays (1 and 12 January) are marked first, then the bits set here.
    mark_holidays(2026);
    day_marks[0] = MARK_HOLIDAY | MARK_SCHEDULE | MARK_NOTE;                       // 0x89
    day_marks[5] = MARK_SCHEDULE | MARK_DAY_OFF;                                    // 0x82
    day_marks[6] = MARK_SCHEDULE | MARK_NOTE;                                       // 0x81
    day_marks[9] = MARK_HOLIDAY | MARK_ANNIVERSARY;                                 // holiday first
    day_marks[19] = MARK_SCHEDULE | MARK_DAY_OFF | MARK_NOTE;                       // day off first
    weekly_day_off[0] = 1;
    weekly_day_off[7] = 1;   // the digit 7 names no weekday
    const std::vector<std::string> text = {
        "2026-01-04                  ",
        " 日  月  火  水  木  金  土 ",
        "                \"壱. 弐  参 ",
        "{四} 五  六\xDE" " 七. ８  九 \"拾 ",
        " 11 \"12  13  14  15  16  17 ",
        " 18  19  20\xDE" " 21  22  23  24 ",
        " 25  26  27  28  29  30  31 ",
        BLANK,
    };
    // 1 colour 1, 2 colour 2, b the highlight; replaced per colour setting below.
    const std::vector<std::string> pattern = {
        PLAIN, PLAIN,
        "................1bb2........",
        "bbbb.....bb1...2........1bb.",
        ".bb.1bb.....................",
        ".bb......bb1................",
        ".bb.........................",
        PLAIN,
    };
    struct Colours { int first, second; char c1, bg, c2; };
    const Colours settings[] = {{31, 32, '1', 'b', '2'}, {30, 37, '0', 'a', '7'}};
    for (const Colours& s : settings) {
        SCOPED_TRACE(s.first);
        calendar_colour_1 = static_cast<int16_t>(s.first);
        calendar_colour_2 = static_cast<int16_t>(s.second);
        std::vector<std::string> expected = pattern;
        for (std::string& row : expected)
            for (char& cell : row)
                cell = cell == '1' ? s.c1 : cell == 'b' ? s.bg : cell == '2' ? s.c2 : cell;
        const int column = CALENDAR_GRID_COLUMN, row = CALENDAR_GRID_ROW;
        std::string bytes = grid_bytes(2026, 1, 4, column, row, 1);
        expect_block(render_text(bytes), column, row, text, '~');
        expect_block(render_attributes(bytes), column, row, expected, '.');
    }
}

TEST(MonthGrid, EveryEscapeSequenceIsResetAfterItsMark) {
    // The byte stream of one marked day: each coloured part closes with a reset.
    mark_holidays(2026);
    day_marks[31 + 10 - 1] = MARK_HOLIDAY | MARK_SCHEDULE | MARK_DAY_OFF;   // 10 February
    std::string bytes = grid_bytes(2026, 2, 1, 1, 1, 0);
    const std::string cell = std::string(" ") +
        "\x1b[31m\"\x1b[00m"     // lead: holiday
        "\x1b[41m拾\x1b[00m"     // label highlighted
        "\x1b[31m\xDE\x1b[00m";  // trail: day off
    EXPECT_NE(std::string::npos, bytes.find(" ８  九 " + cell.substr(1)));
    EXPECT_EQ(0u, bytes.find("\x1b[00m\x1b[01;01H" + std::string(28, ' ') +
                             "\x1b[01;01H2026-02-01\x1b[02;01H"));
}
