// The calendar of the real program under a fixed date: today's month and the
// schedule notice on the main screen, then a walk through the calendar screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "calendar/calendar.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string TODAY_HEADER = move_to(TODAY_GRID_COLUMN, TODAY_GRID_ROW);
const std::string CALENDAR_HEADER = move_to(CALENDAR_GRID_COLUMN, CALENDAR_GRID_ROW);
const std::string LIST_ROW = move_to(LIST_COLUMN, LIST_FIRST_ROW);   // the day's first entry

struct CalendarWalk : ::testing::Test {
    std::string dir;
    PtyRun run;
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is not installed";
        dir = make_temporary_directory();
        write_file(dir + "/m.bat", ":1 one\r\n");
        write_file(dir + "/date.dat", ":2026/12/20:今日の予定\r\n*2026/12/28:休み\r\n");
        run = pty_start({PROGRAM, "m.bat"}, faketime_environment("2026-12-20 10:00:00"), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
    }
    void TearDown() override {
        if (run.master >= 0) pty_finish(run, 2000);   // a test that failed half-way
        remove_tree(dir);
    }
    // Sends a key and waits for the grid header of the date it leads to.
    bool key_shows(const char* key, const std::string& header) {
        size_t mark = run.output.size();
        pty_send(run, key);
        return pty_wait_for(run, header, PTY_PATIENCE_MS, mark);
    }
};

}  // namespace

TEST_F(CalendarWalk, TodayOnTheMainScreenThenEveryMovementKey) {
    // Today's grid in the lower right box with the day in braces, the day off
    // marked after its label, and the notice on the divider.
    EXPECT_NE(run.output.find(TODAY_HEADER + "2026-12-20"), std::string::npos);
    EXPECT_NE(run.output.find("{20}"), std::string::npos);
    EXPECT_NE(run.output.find("\x1b[41m28\x1b[00m\x1b[31m\xde\x1b[00m"), std::string::npos);
    EXPECT_NE(run.output.find(move_to(NOTICE_COLUMN, NOTICE_ROW) + attr_seq(NOTICE_COLOUR) +
                              " ｽｹｼﾞｭｰﾙ!push[*]key." + attr_seq(ATTR_NORMAL)), std::string::npos);

    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, "Calender system", PTY_PATIENCE_MS, mark));
    ASSERT_TRUE(pty_wait_for(run, CALENDAR_HEADER + "2026-12-20", PTY_PATIENCE_MS, mark));
    EXPECT_TRUE(pty_wait_for(run, LIST_ROW + "*今日の予定", PTY_PATIENCE_MS, mark));

    struct Step { const char* key; const char* header; };
    const Step walk[] = {
        {"6", "2026-12-21"}, {"2", "2026-12-28"}, {"8", "2026-12-21"}, {"4", "2026-12-20"},
        {"+", "2027-01-20"}, {"+", "2027-02-20"}, {"-", "2027-01-20"}, {"2", "2027-01-27"},
        {"2", "2027-02-03"}, {"-", "2027-01-03"}, {"8", "2026-12-27"},
    };
    for (const Step& step : walk)
        EXPECT_TRUE(key_shows(step.key, CALENDAR_HEADER + step.header)) << step.key << " " << step.header;
    // A day with its schedule line listed, then blanked by the dash line.
    EXPECT_TRUE(key_shows("6", LIST_ROW + "*休み"));
    EXPECT_TRUE(key_shows("4", LIST_ROW + "  -  -  -  -  -  -  -  -  -  -  -  "));
    // Any other key: the main screen again, its grid back on today.
    EXPECT_TRUE(key_shows("x", TODAY_HEADER + "2026-12-20"));
    EXPECT_TRUE(pty_wait_for(run, "{20}", PTY_PATIENCE_MS));
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "m.bat 1 \r\n");
}

// A clock beyond what the calendar functions can express (billions of years
// ahead) shows a defined date and time, the epoch, instead of stack contents.
TEST(ClockOutOfRange, ShowsTheEpoch) {
    ASSERT_NE(faketime_library(), "") << "libfaketime is not installed";
    std::string dir = make_temporary_directory();
    write_file(dir + "/m.bat", ":1 one\r\n");
    std::vector<std::string> environment = faketime_environment("2026-12-20 10:00:00");
    for (std::string& entry : environment)
        if (entry.rfind("FAKETIME=", 0) == 0) entry = "FAKETIME=+70000000000000000";
    PtyRun run = pty_start({PROGRAM, "m.bat"}, environment, dir);
    EXPECT_TRUE(pty_wait_for(run, SECONDS_CELL + "00", PTY_PATIENCE_MS));
    EXPECT_NE(run.output.find(TODAY_HEADER + "1970-01-01"), std::string::npos);
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    remove_tree(dir);
}

namespace {

const std::string FIRST_LISTED = move_to(LIST_COLUMN, LIST_FIRST_ROW);
const std::string HIGHLIGHT = attr_seq(41);   // a holiday's label: calendar colour 1's background
const std::string NOTICE = move_to(NOTICE_COLUMN, NOTICE_ROW) + attr_seq(NOTICE_COLOUR) + " ｽｹｼﾞｭｰﾙ!push[*]key.";

// The program on a menu without a schedule file, its clock started at start.
struct FixedDate : ::testing::Test {
    std::string dir;
    PtyRun run;
    void start(const std::string& at, const std::string& schedule = "") {
        ASSERT_NE(faketime_library(), "") << "libfaketime is not installed";
        dir = make_temporary_directory();
        write_file(dir + "/m.bat", ":1 one\r\n");
        if (!schedule.empty()) write_file(dir + "/date.dat", schedule);
        run = pty_start({PROGRAM, "m.bat"}, faketime_environment(at), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
    }
    void TearDown() override {
        if (run.master >= 0) pty_finish(run, 2000);   // a test that failed half-way
        if (!dir.empty()) remove_tree(dir);
    }
    // Sends a key; true when the grid header of date and then the list's
    // first row follow, or, for an empty list, the screen waits with none.
    bool key_lists(const char* key, const std::string& date, const std::string& first_row) {
        size_t mark = run.output.size();
        pty_send(run, key);
        if (!pty_wait_for(run, CALENDAR_HEADER + date, PTY_PATIENCE_MS, mark)) return false;
        size_t header = run.output.find(CALENDAR_HEADER + date, mark);
        if (!first_row.empty()) return pty_wait_for(run, FIRST_LISTED + " " + first_row, PTY_PATIENCE_MS, header);
        // Nothing comes after the grid's last cleared cell but the list.
        pty_wait_for(run, FIRST_LISTED, 300, header);
        return run.output.find(FIRST_LISTED, header) == std::string::npos;
    }
    // From the calendar screen (or the main screen) by an entry key.
    void leave(bool from_calendar = true) {
        if (from_calendar) {
            size_t mark = run.output.size();
            pty_send(run, "x");
            ASSERT_TRUE(pty_wait_for(run, move_to(FRAME_LEFT, FRAME_TOP_ROW), PTY_PATIENCE_MS, mark));
        }
        pty_send(run, "1");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    }
};

}  // namespace

TEST_F(FixedDate, CalendarWalkFromDecember2018ToFebruary2020ShowsEachYearsHolidays) {
    start("2018-12-23 10:00:00");
    // Today is the emperor's birthday of 2018: marked, highlighted and noticed.
    EXPECT_NE(run.output.find(HIGHLIGHT + "{23}"), std::string::npos);
    EXPECT_NE(run.output.find(NOTICE), std::string::npos);
    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, FIRST_LISTED + " 天皇誕生日", PTY_PATIENCE_MS, mark));

    struct Step { const char* key; const char* date; const char* listed; };
    const Step walk[] = {
        {"6", "2018-12-24", "振替休日"},
        {"4", "2018-12-23", "天皇誕生日"},
        {"+", "2019-01-23", ""},
        {"+", "2019-02-23", ""},        // no emperor's birthday in 2019
        {"+", "2019-03-23", ""},
        {"+", "2019-04-23", ""},
        {"2", "2019-04-30", "国民の休日"},
        {"6", "2019-05-01", "天皇の即位の日"},
        {"6", "2019-05-02", "国民の休日"},
        {"+", "2019-06-02", ""},
        {"+", "2019-07-02", ""},
        {"+", "2019-08-02", ""},
        {"+", "2019-09-02", ""},
        {"+", "2019-10-02", ""},
        {"2", "2019-10-09", ""},
        {"2", "2019-10-16", ""},
        {"2", "2019-10-23", ""},
        {"4", "2019-10-22", "即位礼正殿の儀"},
        {"+", "2019-11-22", ""},
        {"6", "2019-11-23", "勤労感謝の日"},
        {"+", "2019-12-23", ""},        // none in 2019
        {"+", "2020-01-23", ""},
        {"+", "2020-02-23", "天皇誕生日"},
        {"6", "2020-02-24", "振替休日"},
    };
    for (const Step& step : walk)
        EXPECT_TRUE(key_lists(step.key, step.date, step.listed)) << step.key << " to " << step.date;
    leave();
}

TEST_F(FixedDate, ChangeOfDayRedrawsTodaysMonthAndNotice) {
    // Started two seconds before the new year: the main screen shows December,
    // then, with no key pressed, January 2027 and its holiday's notice.
    start("2026-12-31 23:59:58");
    EXPECT_NE(run.output.find(TODAY_HEADER + "2026-12-31"), std::string::npos);
    size_t mark = run.output.size();
    ASSERT_TRUE(pty_wait_for(run, TODAY_HEADER + "2027-01-01", PTY_PATIENCE_MS, mark));
    EXPECT_TRUE(pty_wait_for(run, NOTICE, PTY_PATIENCE_MS, mark));
    EXPECT_TRUE(pty_wait_for(run, HIGHLIGHT + "{壱}", PTY_PATIENCE_MS, mark));
    leave(false);
}

TEST_F(FixedDate, YearsFarFromTheActWork) {
    // 1970: the holidays of the time; 9999 and the year after: none.
    start("1970-01-15 10:00:00");
    EXPECT_NE(run.output.find(TODAY_HEADER + "1970-01-15"), std::string::npos);
    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, FIRST_LISTED + " 成人の日", PTY_PATIENCE_MS, mark));
    leave();
    remove_tree(dir);
    dir.clear();

    start("9999-12-31 10:00:00");
    EXPECT_NE(run.output.find(TODAY_HEADER + "9999-12-31"), std::string::npos);
    pty_send(run, "*");
    EXPECT_TRUE(key_lists("6", "10000-01-01", " HAPPY NEW YEAR ! "));   // no 元日 first
    EXPECT_TRUE(key_lists("4", "9999-12-31", "大晦日 "));
    leave();
}

// The day's lines end on the terminal's last row (25 here), which counts
// those left; nothing is drawn below it or over the frame.
TEST_F(FixedDate, ADayOfManyLinesShowsWhatFitsAndHowManyMore) {
    std::string schedule;
    for (int i = 0; i < 1000; ++i) schedule += ":2026/12/20:line " + std::to_string(i) + "\r\n";
    start("2026-12-20 10:00:00", schedule);
    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, move_to(LIST_COLUMN, 25) + " ほか 990 件", 5000, mark));
    std::string calendar = run.output.substr(mark);
    EXPECT_NE(calendar.find(move_to(LIST_COLUMN, 24) + "*line 9 "), std::string::npos);
    EXPECT_EQ(calendar.find("*line 10 "), std::string::npos);
    for (int row : {26, 27, 99, 100, 101})
        EXPECT_EQ(calendar.find(move_to(LIST_COLUMN, row)), std::string::npos) << row;
    leave();
}

// Home is today when it is pressed: after midnight, the new day.
TEST_F(FixedDate, HomeInACalendarOpenedBeforeMidnightGoesToTheNewDay) {
    start("2026-12-20 23:59:58");
    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, CALENDAR_HEADER + "2026-12-20", 5000, mark));
    ASSERT_TRUE(key_lists("4", "2026-12-19", ""));
    // The fake clock runs at the real rate: past midnight after three seconds.
    sleep(3);
    mark = run.output.size();
    pty_send(run, "\x1b[H");
    EXPECT_TRUE(pty_wait_for(run, CALENDAR_HEADER + "2026-12-21", 5000, mark));
    leave();
}
