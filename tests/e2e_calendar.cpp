// The calendar of the real program under a fixed date: today's month and the
// schedule notice on the main screen, then a walk through the calendar screen.
#include <gtest/gtest.h>

#include <string>

#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;

struct CalendarWalk : ::testing::Test {
    std::string dir;
    PtyRun run;
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is not installed";
        dir = make_temporary_directory();
        write_file(dir + "/m.bat", ":1 one\r\n");
        write_file(dir + "/date.dat", ":2026/12/20:今日の予定\r\n*2026/12/28:休み\r\n");
        run = pty_start({PROGRAM, "m.bat"}, faketime_environment("2026-12-20 10:00:00"), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, 10000));
    }
    void TearDown() override {
        if (run.master >= 0) pty_finish(run, 2000);
        remove_tree(dir);
    }
    // Sends a key and waits for the grid header of the date it leads to.
    bool key_shows(const char* key, const std::string& header) {
        size_t mark = run.output.size();
        pty_send(run, key);
        return pty_wait_for(run, header, 5000, mark);
    }
};

}  // namespace

TEST_F(CalendarWalk, TodayOnTheMainScreenThenEveryMovementKey) {
    // Today's grid in the lower right box with the day in braces, the day off
    // marked after its label, and the notice on the divider.
    EXPECT_NE(run.output.find("\x1b[13;43H2026-12-20"), std::string::npos);
    EXPECT_NE(run.output.find("{20}"), std::string::npos);
    EXPECT_NE(run.output.find("\x1b[41m28\x1b[00m\x1b[31m\xde\x1b[00m"), std::string::npos);
    EXPECT_NE(run.output.find(move_to(NOTICE_COLUMN, NOTICE_ROW) + attr_seq(NOTICE_COLOUR) +
                              " ｽｹｼﾞｭｰﾙ!push[*]key." + attr_seq(ATTR_NORMAL)), std::string::npos);

    size_t mark = run.output.size();
    pty_send(run, "*");
    ASSERT_TRUE(pty_wait_for(run, "Calender system", 5000, mark));
    ASSERT_TRUE(pty_wait_for(run, "\x1b[04;05H2026-12-20", 5000, mark));
    EXPECT_TRUE(pty_wait_for(run, "\x1b[15;02H*今日の予定", 5000, mark));

    struct Step { const char* key; const char* header; };
    const Step walk[] = {
        {"6", "2026-12-21"}, {"2", "2026-12-28"}, {"8", "2026-12-21"}, {"4", "2026-12-20"},
        {"+", "2027-01-20"}, {"+", "2027-02-20"}, {"-", "2027-01-20"}, {"2", "2027-01-27"},
        {"2", "2027-02-03"}, {"-", "2027-01-03"}, {"8", "2026-12-27"},
    };
    for (const Step& step : walk)
        EXPECT_TRUE(key_shows(step.key, std::string("\x1b[04;05H") + step.header)) << step.key << " " << step.header;
    // A day with its schedule line listed, then blanked by the dash line.
    EXPECT_TRUE(key_shows("6", "\x1b[15;02H*休み"));
    EXPECT_TRUE(key_shows("4", "\x1b[15;02H  -  -  -  -  -  -  -  -  -  -  -  "));
    // Any other key: the main screen again, its grid back on today.
    EXPECT_TRUE(key_shows("x", "\x1b[13;43H2026-12-20"));
    EXPECT_TRUE(pty_wait_for(run, "{20}", 5000));
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, 5000), 0);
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
    EXPECT_TRUE(pty_wait_for(run, SECONDS_CELL + "00", 10000));
    EXPECT_NE(run.output.find("\x1b[13;43H1970-01-01"), std::string::npos);
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, 5000), 0);
    remove_tree(dir);
}
