// The whole menu cycle of the real program in a pseudo-terminal, the clock
// fixed by libfaketime: choices, the option input, ESC, the screen saver and
// a launch file that cannot be written (the other endings: e2e_endings.h).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>

#include "e2e_directory.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

// Runs the built binary in a pseudo-terminal inside a temporary directory, presses keys, and
// compares three results: the exit code, the launch file and the bytes sent to the terminal. The
// fixture writes the menu before each test, and its start helper waits for the seconds cell, so
// keys go out once the main screen is up. Later waits search from a saved output offset, so bytes
// of an earlier screen cannot satisfy them.
const std::string PROGRAM = RUXMENU_BINARY;
// The REM line after an entry belongs to it: entry 2 prompts for text, entry 3 ends on the low
// exit row. The last line sets one idle minute.
const std::string MENU =
    "REM TITLE=E2E\r\n"
    ":1 plain entry\r\n"
    ":2 with option\r\n"
    "REM ?=Option text:\r\n"
    ":3 row 24\r\n"
    "REM 24\r\n"
    ":_SLEEP 1\r\n";

struct MenuCycle : TemporaryDirectory {
    // The library check comes first, so a failure returns before any directory or menu is made.
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is not installed: the test command installs faketime";
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", MENU);
    }
    // The given words replace the default, so a caller adding an option must repeat m.bat. A
    // missing main screen is recorded without ending the test, because ASSERT cannot be used in a
    // function that returns a value.
    PtyRun start(const std::vector<std::string>& words = {"m.bat"},
                 const std::string& clock = "2026-12-20 10:00:00") {
        std::vector<std::string> arguments = {PROGRAM};
        arguments.insert(arguments.end(), words.begin(), words.end());
        PtyRun run = pty_start(arguments, faketime_environment(clock), dir);
        EXPECT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "no main screen";
        return run;
    }
    std::string launch_file() { return read_file(dir + "/_T.BAT"); }
};

// Sizes are compared first because the unsigned subtraction would wrap for a text shorter than the
// tail.
bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST_F(MenuCycle, ChoiceWithoutOptionWritesTheLineAndEndsOnRowTwo) {
    PtyRun run = start();
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "m.bat 1 \r\n");
    EXPECT_TRUE(ends_with(run.output, move_to(EXIT_COLUMN, EXIT_ROW_NORMAL) + attr_seq(ATTR_NORMAL) + "\r\n"));
    EXPECT_NE(run.output.find(attr_seq(BOX_COLOUR) + move_to(BOX_COLUMN, BOX_TOP_ROW) + std::string(16, '*')), std::string::npos);
}

TEST_F(MenuCycle, OptionTextIsEditedAndWrittenAsTyped) {
    PtyRun run = start();
    size_t mark = run.output.size();
    pty_send(run, "2");
    ASSERT_TRUE(pty_wait_for(run, "Option text: ", PTY_PATIENCE_MS, mark));
    ASSERT_TRUE(pty_wait_for(run, move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=", PTY_PATIENCE_MS, mark));
    // Backspace removes b and DEL removes c, leaving axy. The literal is split after \x08 because
    // a following c would be read as another hex digit.
    pty_send(run, std::string("ab\x08") + "c\x7f" + "xy\r");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "m.bat 2 axy\r\n");
    EXPECT_NE(run.output.find("ab\x08 \x08" "c\x08 \x08xy", mark), std::string::npos);
}

TEST_F(MenuCycle, EscapeKeepsTheOldLaunchFileThenAnotherChoiceCounts) {
    write_file(dir + "/_T.BAT", "old line\r\n");
    PtyRun run = start();
    size_t mark = run.output.size();
    pty_send(run, "2");
    ASSERT_TRUE(pty_wait_for(run, "Option text: ", PTY_PATIENCE_MS, mark));
    // Moved past the prompt, so only a frame drawn after ESC counts.
    mark = run.output.size();
    pty_send(run, "\x1b");
    ASSERT_TRUE(pty_wait_for(run, std::string(71, '='), PTY_PATIENCE_MS, mark));   // redrawn
    // Read while the program still runs, before the next choice replaces the file.
    EXPECT_EQ(launch_file(), "old line\r\n");
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS, mark));
    pty_send(run, "3");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "m.bat 3 \r\n");
    EXPECT_TRUE(ends_with(run.output, move_to(EXIT_COLUMN, EXIT_ROW_LOW) + attr_seq(ATTR_NORMAL) + "\r\n"));
}

TEST_F(MenuCycle, OneIdleMinuteLaunchesTheScreenSaver) {
    // Sixty times as fast: the minute passes in about a second.
    std::vector<std::string> environment = faketime_environment("2026-12-20 10:00:30 x60");
    PtyRun run = pty_start({PROGRAM, "m.bat"}, environment, dir);
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "\r\nm.bat _SLEEP\r\n");
    EXPECT_TRUE(ends_with(run.output, move_to(EXIT_COLUMN, 1) + attr_seq(ATTR_NORMAL) + "\r\n"));
    EXPECT_NE(run.output.find(attr_seq(DEFAULT_FRAME_COLOUR) + move_to(COUNTDOWN_COLUMN, COUNTDOWN_ROW) + "==####="), std::string::npos);   // 60 left
}

TEST_F(MenuCycle, LaunchFileThatCannotBeWrittenIsAnErrorNotASuccess) {
    // The missing directory makes the write fail, and the program appends the file name _t.bat to
    // this path.
    PtyRun run = start({"m.bat", "/G=" + dir + "/no/such/dir/"});
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 2);
    EXPECT_NE(run.output.find("ruxmenu: cannot write the launch file " + dir +
                              "/no/such/dir/_t.bat: No such file or directory"),
              std::string::npos);
}
