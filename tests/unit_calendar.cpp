// The calendar screen: movement keys, the day listing, the dash line, the
// help dump, today's grid and the anniversary table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "fake_platform.h"
#include "unit_files.h"

// Replays output bytes onto a screen and returns one string per row, so screen row N is at index N
// - 1 and column C at offset C - 1. A ~ marks a cell that was never written.
std::vector<std::string> render_text(const std::string& bytes);
// Has the same layout as render_text, with a letter for each cell's attribute: r is a reversed
// cell and a dot a plain one.
std::vector<std::string> render_attributes(const std::string& bytes);

namespace {

// The date lives in globals that the screen and the day listing read and that key presses change,
// so a test sets them before a run and reads the result back from them.
void set_cursor(int year, int month, int day) {
    cursor_year = static_cast<int16_t>(year);
    cursor_month = static_cast<int16_t>(month);
    cursor_day = static_cast<int16_t>(day);
}

// The value 99 differs from the 0 the tests expect, so a run that ends before calendar_screen
// returns cannot pass for a success. Tests that check it in a loop put it back to 99 before each
// run.
int screen_result = 99;
void run_calendar_screen() { screen_result = calendar_screen(); }

// The text field of a listed line: cut to LIST_TEXT_WIDTH, then filled with spaces. The width
// counts bytes, and a two-byte character takes two. Cutting first also keeps the subtraction below
// from going under zero.
std::string padded(const std::string& text) {
    std::string cut = text.substr(0, LIST_TEXT_WIDTH);
    return cut + std::string(LIST_TEXT_WIDTH - cut.size(), ' ');
}

std::string at(int column, int row) { return locate_seq(column, row); }

// Counts matches that do not overlap, stepping over each one found. The needle must not be empty,
// or the position would stop advancing and the loop would not end.
size_t count_of(const std::string& haystack, const std::string& needle) {
    size_t count = 0;
    for (size_t p = 0; (p = haystack.find(needle, p)) != std::string::npos; p += needle.size()) ++count;
    return count;
}

class Calendar : public ScheduleFileTest {
protected:
    // Puts the bytes in the fixture's file and reads its marks in, so that the grid and the
    // listing agree on one schedule. The assertion leaves only this helper when loading fails.
    void load(const std::string& bytes) {
        use_file(bytes);
        ASSERT_EQ(0, load_schedule());
    }
};

}  // namespace

TEST_F(Calendar, MovementKeysAndNormalisation) {
    struct Case { int y, m, d; char key; int ey, em, ed; };
    // Any other key leaves at once; after a move the screen waits again.
    const Case cases[] = {
        {2026, 1, 3, '8', 2025, 12, 27},
        {2026, 12, 28, '2', 2027, 1, 4},
        {2024, 3, 1, '4', 2024, 2, 29},
        {2026, 3, 1, '4', 2026, 2, 28},
        {2026, 1, 1, '4', 2025, 12, 31},
        {2026, 12, 31, '6', 2027, 1, 1},
        {2024, 2, 28, '6', 2024, 2, 29},
        {2026, 12, 31, '-', 2026, 12, 1},   // 31 November runs on to 1 December
        {2026, 12, 31, '+', 2027, 1, 31},
        {2026, 1, 31, '+', 2026, 3, 3},
        {2024, 1, 31, '+', 2024, 3, 2},
        {2026, 3, 31, '-', 2026, 3, 3},
        {2026, 1, 15, '-', 2025, 12, 15},
        {2026, 5, 31, '+', 2026, 7, 1},
        {2026, 6, 15, 'x', 2026, 6, 15},             // any other key: unchanged
        {2026, 6, 15, 'a', 2026, 6, 15},
        {2026, 6, 15, 0x1B, 2026, 6, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.key) + " on " + std::to_string(c.y) + "/" +
                     std::to_string(c.m) + "/" + std::to_string(c.d));
        set_cursor(c.y, c.m, c.d);
        // A movement key needs a closing q, or the screen would wait for a key that is not there.
        // A movement key added to the table has to be added to this string as well.
        bool moves = std::string("8246-+").find(c.key) != std::string::npos;
        fake_keys(std::string(1, c.key) + (moves ? "q" : ""));
        screen_result = 99;
        EXPECT_EQ(-1, fake_run(run_calendar_screen));
        EXPECT_EQ(0, screen_result);
        EXPECT_EQ(c.ey, cursor_year);
        EXPECT_EQ(c.em, cursor_month);
        EXPECT_EQ(c.ed, cursor_day);
    }
}

// Shift or Ctrl with PgUp and PgDn: twelve months, the day kept as a month
// step keeps it, so 29 February runs on to 1 March in a common year.
TEST_F(Calendar, YearKeysMoveTwelveMonths) {
    struct Case { const char* what; int y, m, d; std::string keys; int ey, em, ed; };
    // The fifth row goes from 28 February 2027 to 2028, then a plain PgDn and PgUp cancel out,
    // which shows that the unmodified keys still step by a month. The rxvt row goes back two years
    // to 2024 and forward one, ending in 2025.
    const Case cases[] = {
        {"Shift+PgUp twice", 2027, 11, 21, "\x1b[5;2~\x1b[5;2~", 2025, 11, 21},
        {"Ctrl+PgDn", 2026, 12, 31, "\x1b[6;5~", 2027, 12, 31},
        {"Ctrl+PgDn from 29 February", 2028, 2, 29, "\x1b[6;5~", 2029, 3, 1},
        {"Shift+PgUp from 29 February", 2028, 2, 29, "\x1b[5;2~", 2027, 3, 1},
        {"Shift+PgDn onto a leap year's 29 February", 2027, 2, 28, "\x1b[6;2~\x1b[6~\x1b[5~", 2028, 2, 28},
        {"rxvt Ctrl+PgUp and Shift+PgDn", 2026, 6, 15, "\x1b[5^\x1b[5^\x1b[6$", 2025, 6, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_cursor(c.y, c.m, c.d);
        fake_keys(c.keys + "q");
        screen_result = 99;
        EXPECT_EQ(-1, fake_run(run_calendar_screen));
        EXPECT_EQ(0, screen_result) << "every year key kept the screen open";
        EXPECT_EQ(c.ey, cursor_year);
        EXPECT_EQ(c.em, cursor_month);
        EXPECT_EQ(c.ed, cursor_day);
    }
}

// A list that ran below the main screen's 20 rows would outlive its redraw:
// such a calendar clears the screen as it ends; a shorter one does not.
TEST_F(Calendar, AListBelowTheMainScreenIsClearedAtTheEnd) {
    // With the list starting at row 15, six lines end on row 20, the last row the main screen
    // redraws, and seven reach row 21.
    for (int lines : {6, 7}) {
        SCOPED_TRACE(std::to_string(lines) + " lines from row 15");
        std::string bytes;
        for (int i = 0; i < lines; ++i) bytes += ":2026/06/20:entry " + std::to_string(i) + "\n";
        load(bytes);
        set_cursor(2026, 6, 21);
        // The 4 goes from 21 to 20 June and lists the long day, and the 6 leaves it again. The day
        // shown at the end has no entries, so the screen must remember how far down an earlier
        // list went.
        fake_keys("4" "6" "q");   // through the long day and away again
        fake_clear_output();
        ASSERT_EQ(-1, fake_run(run_calendar_screen));
        std::string output = fake_output();
        EXPECT_EQ(output.find("\x1b[2J") != std::string::npos, lines == 7);
        if (lines == 7) {
            // The clear has to follow the last write to row 21, or that write would still be left
            // on the screen.
            EXPECT_GT(output.find("\x1b[2J"), output.rfind(at(LIST_COLUMN, 21)));
        }
    }
}

TEST_F(Calendar, ScreenDrawsTheBoxAndTheGridAtColumn5Row4) {
    set_cursor(2026, 6, 15);
    fake_keys("q");
    fake_clear_output();
    ASSERT_EQ(-1, fake_run(run_calendar_screen));
    std::vector<std::string> text = render_text(fake_output());
    std::vector<std::string> attributes = render_attributes(fake_output());
    // Offsets here are one less than screen positions: index 2 is row 3, and substr(1, 34) takes
    // columns 2 to 35, the inside of the box. The ~ on each side shows that columns 1 and 36 are
    // left alone.
    EXPECT_EQ("~   Calender system                ~", text[2].substr(0, 36));
    EXPECT_EQ(".rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr.", attributes[2].substr(0, 36));
    for (int row = 4; row <= 11; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(".rr.", attributes[row - 1].substr(0, 4));    // columns 2 and 3 reversed
        EXPECT_EQ(".rr.", attributes[row - 1].substr(32, 4));   // columns 34 and 35
        EXPECT_EQ("~ ", text[row - 1].substr(0, 2));
        EXPECT_EQ(" ~", text[row - 1].substr(34, 2));
    }
    // Three blanks of border and margin come first, so the grid begins at column 5. Its 28 columns
    // are the ten of the date and 18 spaces, and three more blanks reach column 35.
    EXPECT_EQ("   2026-06-15" + std::string(18, ' ') + "   ", text[3].substr(1, 34));
    EXPECT_EQ("    日  月  火  水  木  金  土    ", text[4].substr(1, 34));
    EXPECT_EQ(std::string(34, ' '), text[10].substr(1, 34));   // row + 7 cleared
    EXPECT_EQ(std::string(34, ' '), text[11].substr(1, 34));
    EXPECT_EQ(std::string(34, 'r'), attributes[11].substr(1, 34));
}

TEST_F(Calendar, FirstOfJanuaryListsItsRowsAndTheKeyBlanksExactlyThose) {
    // The year's holiday first, then the anniversary rows in table order.
    set_cursor(2026, 1, 1);
    const int first = LIST_FIRST_ROW;
    fake_clear_output();
    // The listing returns the first row it did not use: three lines from first give first + 3.
    EXPECT_EQ(first + 3, list_day_entries(1, 1, first));
    EXPECT_EQ(std::string("\x1b[00m") + at(LIST_COLUMN, first) + " " + padded("元日") +
                  at(LIST_COLUMN, first + 1) + " " + padded(" HAPPY NEW YEAR ! ") +
                  at(LIST_COLUMN, first + 2) + " " + padded("１年の計は元旦にあり"),
              fake_output());

    // The - moves to 1 December 2025, which has nothing to list, so what stays on the rows
    // afterwards is the work of the blanking alone.
    fake_keys("-q");
    fake_clear_output();
    ASSERT_EQ(-1, fake_run(run_calendar_screen));
    std::vector<std::string> screen = render_text(fake_output());
    const std::string dashes = "  -  -  -  -  -  -  -  -  -  -  -  ";
    // Guards the column sums below: the dash line covers columns 2 to 36, eleven spaces remain of
    // the old line up to column 47, and column 48 is outside both.
    ASSERT_EQ(35u, dashes.size());
    for (int row = first; row < first + 3; ++row) {
        SCOPED_TRACE(row);
        // Columns 37 to 47 of the listed line stay; column 48 was never written.
        EXPECT_EQ("~" + dashes + std::string(11, ' ') + "~", screen[row - 1].substr(0, 48));
    }
    // The row after the last listed one is still untouched, so the blanking did not go one row too
    // far.
    EXPECT_EQ(std::string(48, '~'), screen[first + 2].substr(0, 48));
    EXPECT_EQ(1, cursor_day);
    EXPECT_EQ(12, cursor_month);
}

TEST_F(Calendar, EachDayListsTheHolidayOfTheCursorsYearAndItsAnniversaries) {
    struct Case { int year, month, day; std::vector<std::string> texts; };
    // The same date under different years shows that the year picks the holiday: 29 April has one
    // name in 1988, another in 1990 and a third in 2026. On 1 May 2019 the holiday comes before
    // the anniversary.
    const Case cases[] = {
        {2026, 7, 7, {"七夕 "}},          // separators other than a slash
        {2026, 8, 15, {"終戦記念日"}},
        {2026, 4, 29, {"昭和の日"}},
        {1988, 4, 29, {"天皇誕生日"}},
        {1990, 4, 29, {"みどりの日"}},
        {2026, 5, 1, {"メーデー"}},
        {2019, 5, 1, {"天皇の即位の日", "メーデー"}},
        {2026, 2, 14, {"St. VALENTINE'S DAY"}},
        {2018, 12, 23, {"天皇誕生日"}},
        {2019, 12, 23, {}},
        {2026, 12, 25, {"メリー・クリスマス！"}},
        {2026, 6, 20, {}},
        {1900, 1, 1, {" HAPPY NEW YEAR ! ", "１年の計は元旦にあり"}},   // before the Act
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month) + "/" + std::to_string(c.day));
        set_cursor(c.year, c.month, c.day);
        fake_clear_output();
        EXPECT_EQ(20 + static_cast<int>(c.texts.size()), list_day_entries(c.month, c.day, 20));
        // The colour sequence is written even for a day with no entries, as on 20 June 2026, where
        // it is the whole output and the returned row is still 20.
        std::string expected = "\x1b[00m";
        for (size_t i = 0; i < c.texts.size(); ++i)
            expected += at(LIST_COLUMN, 20 + static_cast<int>(i)) + " " + padded(c.texts[i]);
        EXPECT_EQ(expected, fake_output());
    }
}

TEST_F(Calendar, WalkingIntoAnotherYearShowsThatYearsHolidays) {
    // Twelve months on from 23 December 2018, the emperor's birthday of 2018,
    // to the same day of 2019, which has none.
    set_cursor(2018, 12, 23);
    // Day 23 exists in all months, so none of the twelve steps runs on into the next month and the
    // walk ends exactly on 23 December 2019.
    fake_keys("++++++++++++q");
    fake_clear_output();
    ASSERT_EQ(-1, fake_run(run_calendar_screen));
    std::string bytes = fake_output();
    EXPECT_EQ(0u, bytes.find(std::string("\x1b[07m")));
    EXPECT_NE(std::string::npos, bytes.find(at(LIST_COLUMN, LIST_FIRST_ROW) + " " + padded("天皇誕生日")));
    // Found once, so the name was listed for the starting day and not again on arrival in 2019.
    EXPECT_EQ(1u, count_of(bytes, padded("天皇誕生日")));
    std::vector<std::string> screen = render_text(bytes);
    const int column = CALENDAR_GRID_COLUMN, row = CALENDAR_GRID_ROW;
    EXPECT_EQ("2019-12-23                  ", screen[row - 1].substr(column - 1, 28));
    // The date and the weekday names take the first two grid rows, so the week of the 22nd, the
    // fourth of December 2019, is at row + 5.
    EXPECT_EQ(" 22 {23}.24 .25  26  27  28 ", screen[row + 5 - 1].substr(column - 1, 28));
    // Crossing into the new year must reload the holidays and also drop the old marks; otherwise
    // 23 December would keep its mark from 2018.
    EXPECT_EQ(2019, holiday_year);
    EXPECT_EQ(0, day_mark(12, 23));
}

TEST_F(Calendar, ScheduleLinesFollowTheAnniversariesCutAt45Bytes) {
    // 44 letters and two double-byte characters make 48 bytes, so a cut at 45 keeps the first byte
    // of 漢 and drops its second.
    const std::string long_text = std::string(44, 'a') + "漢字";   // 45th byte: half of 漢
    load(":2026/01/01:first\n"
         ":2026/01/02:another day\n"
         "*1999/01/01:" + long_text + "\n"
         ":2026/01/01\n"            // no text
         ":2026/13/01:rejected\n");
    fake_clear_output();
    // Two anniversaries and three schedule lines fill rows 15 to 19. The years 2026 and 1999 are
    // both listed, so a line matches by month and day alone; the line without text still takes a
    // row, and the one for month 13 does not.
    EXPECT_EQ(20, list_day_entries(1, 1, 15));
    std::string expected = std::string("\x1b[00m") + at(2, 15) + " " + padded(" HAPPY NEW YEAR ! ") +
                           at(2, 16) + " " + padded("１年の計は元旦にあり") +
                           at(2, 17) + "*" + padded("first") +
                           at(2, 18) + "*" + long_text.substr(0, 45) +
                           at(2, 19) + "*" + std::string(45, ' ');
    EXPECT_EQ(expected, fake_output());
    // Checks the premise of the case: byte 45 of the text really is the first half of a character
    // in the encoding this test is built with.
    EXPECT_EQ('\x8a', long_text[44]);

    // The file was removed after start-up: only the anniversaries remain.
    ASSERT_EQ(0, remove(path.c_str()));
    // The lines are read from the file at each listing and not kept from loading, so only the two
    // anniversaries are left and the next free row is 17.
    EXPECT_EQ(17, list_day_entries(1, 1, 15));
}

// A day's lines fill the rows down to the screen's last; when more are left
// than that row holds, it counts them instead. Up to a full screen the bytes
// are those of a list without a limit.
TEST_F(Calendar, ScheduleLinesStopAtTheLastRowWhichCountsTheRest) {
    struct Case { int lines; int terminal_rows; int base_row; int last_row; const char* last_text; };
    // Twelve lines on rows 15 to 25 have eleven rows to go in: ten entries are shown and the last
    // row counts the other 2. Eleven lines just fit and need no count. The first character of
    // last_text is the mark column, * for an entry and a space for the count.
    const Case cases[] = {
        {11, 0, 0, 25, "*entry 10"},              // not a terminal: the console's 25 rows
        {12, 0, 0, 25, " ほか 2 件"},
        {400, 0, 0, 25, " ほか 390 件"},
        {10, 24, 0, 24, "*entry 9"},
        {40, 24, 0, 24, " ほか 31 件"},
        {26, 40, 0, 40, "*entry 25"},
        {40, 30, 5, 25, " ほか 30 件"},               // B= moved the screen 5 rows down
        {120, 120, 0, 120, " ほか 15 件"},            // rows past 99 too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines, " + std::to_string(c.terminal_rows) + " rows");
        std::string bytes;
        for (int i = 0; i < c.lines; ++i) bytes += ":2026/06/20:entry " + std::to_string(i) + "\n";
        load(bytes);
        // Zero rows in the table stands for output that is not a terminal.
        fake_set_terminal(c.terminal_rows > 0, 80, c.terminal_rows);
        base_row = static_cast<int16_t>(c.base_row);
        fake_clear_output();
        EXPECT_EQ(c.last_row + 1, list_day_entries(6, 20, LIST_FIRST_ROW));
        std::string output = fake_output();
        for (int row = LIST_FIRST_ROW; row < c.last_row; ++row)
            EXPECT_NE(output.find(at(LIST_COLUMN, row) + "*" + padded("entry " + std::to_string(row - LIST_FIRST_ROW))),
                      std::string::npos) << row;
        std::string last = c.last_text;
        EXPECT_NE(output.find(at(LIST_COLUMN, c.last_row) + last.substr(0, 1) + padded(last.substr(1))),
                  std::string::npos);
        EXPECT_EQ(output.find(at(LIST_COLUMN, c.last_row + 1)), std::string::npos);
        // One positioning sequence per listed row, with the single colour sequence taken off, so
        // no row is written twice or in pieces.
        EXPECT_EQ(static_cast<size_t>(c.last_row - LIST_FIRST_ROW + 1), count_of(output, "\x1b[") - 1);   // and the colour
        // base_row is a global and would shift the rows of whatever runs next.
        base_row = 0;
    }
    fake_set_terminal(false);

    // The screen blanks every row it listed after the key, and no more.
    set_cursor(2026, 6, 20);
    // The file of the last case, 120 lines, is still loaded. Without a terminal the limit is row
    // 25 again, so eleven rows are listed and eleven blanked.
    fake_keys("q");
    fake_clear_output();
    ASSERT_EQ(-1, fake_run(run_calendar_screen));
    EXPECT_EQ(11u, count_of(fake_output(), "  -  -  -  -  -  -  -  -  -  -  -  "));
    std::vector<std::string> screen = render_text(fake_output());
    EXPECT_EQ("~  -  -  -  -  -  -  -  -  -  -  -  " + std::string(11, ' ') + "~", screen[24].substr(0, 48));
}

// A million lines for one day once sent 54 MB at one '*': now a screenful.
TEST_F(Calendar, AHugeDayWritesOneScreenful) {
    std::string bytes;
    for (int i = 0; i < 200000; ++i) bytes += ":2026/06/20:a line of a day with far too many of them\n";
    load(bytes);
    set_cursor(2026, 6, 20);
    fake_keys("q");
    fake_clear_output();
    ASSERT_EQ(-1, fake_run(run_calendar_screen));
    // The bound covers the whole run, with the grid, the list and the blanking, so the output
    // depends on the rows of the screen and not on the 200000 lines.
    EXPECT_LT(fake_output().size(), 4096u);
    EXPECT_NE(fake_output().find(at(LIST_COLUMN, 25) + " " + padded("ほか 199990 件")), std::string::npos);
}

TEST_F(Calendar, HelpShowsTheScheduleFileAndTheLowBitsOfEveryDay) {
    const std::string heading =
        "Calender system\r\n";
    const std::string dump =
        "Raduze\r\n"
        "   : 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1\r\n"
        "  1: 8 0 0 0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  2: 0 0 4 4 0 0 4 0 0 0 8 0 0 4 0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0\r\n"
        "  3: 0 0 4 0 0 0 0 0 0 0 0 0 0 4 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  4: 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8 0 0\r\n"
        "  5: 4 0 8 8 8 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  6: 0 0 0 4 0 0 0 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  7: 0 0 0 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  8: 0 0 0 0 0 0 0 0 0 0 8 0 0 0 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        "  9: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8 8 8 0 0 0 0 0 0 0 0\r\n"
        " 10: 0 0 0 0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"
        " 11: 0 0 8 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 8 0 0 0 0 0 0 0 0\r\n"
        " 12: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 4 4 0 0 0 0 0 4\r\n";
    // The holidays shown are those of the cursor's year, 2026 here.
    set_cursor(2026, 12, 20);
    fake_clear_output();
    calendar_help();
    EXPECT_EQ(heading + "     \x97\x5C\x92\xE8\x95\x5C\x82\xCC\x83\x66\x81\x5B\x83\x5E\x82\xCD"
                        "\x97\x4C\x82\xE8\x82\xDC\x82\xB9\x82\xF1\r\n" + dump,
              fake_output());

    // Marks from the file: 9 on 1 January, 1 on 30 February, 2 on 29 December;
    // the schedule bit does not show.
    load(":2026/01/01:x\n:2026/02/30:y\n*2026/12/29:z\n");
    // Each row starts with five characters, then comes a digit and a space per day, so day N is at
    // 5 + 2 * (N - 1). On 1 January the file's 1 joins the holiday's 8 to make 9. Each month has
    // 31 cells, which leaves room for 30 February.
    std::string marked = dump;
    marked.replace(marked.find("  1: 8") + 5, 1, "9");
    marked.replace(marked.find("  2: ") + 5 + 2 * 29, 1, "1");
    marked.replace(marked.find(" 12: ") + 5 + 2 * 28, 1, "2");
    fake_clear_output();
    calendar_help();
    EXPECT_EQ(heading + " \x97\x5C\x92\xE8\x95\x5C = " + path + "\r\n" + marked, fake_output());
}

TEST_F(Calendar, TodayGridPutsTheCursorOnTheTextsDate) {
    // The grid takes its date from the text and moves the global cursor there, so the cursor needs
    // no setting first.
    fake_clear_output();
    today_grid("1980-01-15(火)");   // 1 and 15 January are holidays of 1980
    EXPECT_EQ(1980, cursor_year);
    EXPECT_EQ(1, cursor_month);
    EXPECT_EQ(15, cursor_day);
    std::string bytes = fake_output();
    std::vector<std::string> text = render_text(bytes);
    std::vector<std::string> attributes = render_attributes(bytes);
    // 1 January 1980 was a Tuesday, so two empty cells of four columns come before it. The month
    // takes five week rows, and the closing row of ~ shows that nothing is written below them.
    const std::vector<std::string> rows = {
        "1980-01-15                  ",
        " 日  月  火  水  木  金  土 ",
        "        \"壱  弐  参  四  五 ",
        " 六  七  ８  九  拾  11  12 ",
        " 13  14 {15} 16  17  18  19 ",
        " 20  21  22  23  24  25  26 ",
        " 27  28  29  30  31         ",
        std::string(28, '~'),
    };
    const int column = TODAY_GRID_COLUMN, row = TODAY_GRID_ROW;
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i], text[row - 1 + i].substr(column - 1, 28)) << "row " << row + i;
    // Index row + 3 is screen row row + 4, the week of the 15th; the four marked columns are the
    // braces and the number between them.
    EXPECT_EQ("........bbbb................", attributes[row + 3].substr(column - 1, 28));
    EXPECT_EQ("........1bb.................", attributes[row + 1].substr(column - 1, 28));
}

TEST(AnniversaryTable, RowsHaveTheirFixedColumnsAndAgreeWithTheBuiltInMarks) {
    int rows = 0;
    for (; anniversary_table[rows] != nullptr; ++rows) {
        const char* row = anniversary_table[rows];
        SCOPED_TRACE(row);
        // The length is asserted before the fixed columns are read. It also keeps the terminator
        // out of the strchr below, which would count it as found.
        ASSERT_GT(strlen(row), 7u);
        EXPECT_EQ('#', row[0]);
        EXPECT_NE(nullptr, strchr("/-.", row[3]));
        int month = decimal_value(row + 1), day = decimal_value(row + 4);
        // Checked against 2024, a leap year, so that a row for 29 February would be accepted.
        ASSERT_TRUE(month >= 1 && month <= 12 && day >= 1 && day <= days_in_month(2024, month));
        // Holidays come from the rules alone; only anniversaries carry a mark.
        if (row[6] == '#') EXPECT_EQ(MARK_ANNIVERSARY, day_mark(month, day));
        else EXPECT_EQ(':', row[6]);
    }
    EXPECT_EQ(17, rows);
    EXPECT_STREQ("#07-07#七夕 ", anniversary_table[8]);
    EXPECT_STREQ("#08.15#終戦記念日", anniversary_table[9]);

    // Every built-in bit is an anniversary with its row; no day carries a note,
    // a holiday or a day off before the schedule file and the year are read.
    for (int month = 1; month <= 12; ++month) {
        // Runs to 31 in all months, so marks on days that do not exist, such as 30 February, would
        // be caught too.
        for (int day = 1; day <= 31; ++day) {
            int mark = day_mark(month, day);
            SCOPED_TRACE(std::to_string(month) + "/" + std::to_string(day));
            EXPECT_EQ(0, mark & ~MARK_ANNIVERSARY);
            if (mark == 0) continue;
            // The loop above went from rows to marks; this one goes from marks to rows, so neither
            // side can hold a day the other lacks. Rows with a : do not count as a match.
            bool found = false;
            for (int i = 0; anniversary_table[i] != nullptr; ++i) {
                const char* row = anniversary_table[i];
                found |= row[6] == '#' && decimal_value(row + 1) == month && decimal_value(row + 4) == day;
            }
            EXPECT_TRUE(found);
        }
    }
}
