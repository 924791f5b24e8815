// The mouse in a real pseudo-terminal: reports asked for with the first frame
// on the terminals that take them, turned off on every way out and on again
// after fg, and clicks that choose as keys do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_directory.h"
#include "e2e_endings.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
const std::string MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";

size_t count_of(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
    return n;
}

struct MouseE2E : TemporaryDirectory {
    void SetUp() override {
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", ENDINGS_MENU);
    }
    std::string launch_file() {
        return access((dir + "/_T.BAT").c_str(), F_OK) == 0 ? read_file(dir + "/_T.BAT") : "none";
    }
};

}  // namespace

// Every ending, a key or a signal, turns the reports off in its last bytes,
// after a request that went out once, before the first frame's first byte.
TEST_F(MouseE2E, EveryWayOutTurnsTheReportsOff) {
    const std::string fresh = fresh_terminal_mode();
    for (const char* term : {"xterm-256color", "screen", "tmux-256color", "rxvt-unicode"}) {
        SCOPED_TRACE(term);
        for (Ending e : program_endings()) {
            e.last = MOUSE_OFF + e.last;
            expect_ending(e, {"TZ=UTC", std::string("TERM=") + term}, dir, fresh);
        }
    }
    PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TERM=xterm"}, dir);
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(count_of(run.output, MOUSE_ON), 1u);
    EXPECT_EQ(count_of(run.output, MOUSE_OFF), 1u);
    EXPECT_LT(run.output.find(MOUSE_ON), run.output.find(std::string(FRAME_INNER_WIDTH + 2, '=')))
        << "with the first frame, ahead of it";
}

// No request where it would show as text or mean nothing: MO=0 (the last one
// counts), the linux console, no TERM, output not a terminal (a dumb terminal
// gets no screen at all: TerminalE2E.ADumbTerminalGetsOneLineAndNoScreen).
TEST_F(MouseE2E, NoMouseBytesWhereTheyDoNotBelong) {
    struct Case {
        const char* what;
        std::vector<std::string> arguments, environment;
        bool mouse;
    } cases[] = {
        {"MO=0", {PROGRAM, "/MO=0", "m.bat"}, {"TERM=xterm"}, false},
        {"MO=0 in the header", {PROGRAM, "h.bat"}, {"TERM=xterm"}, false},
        {"MO=1 after the header's MO=0", {PROGRAM, "/MO=1", "h.bat"}, {"TERM=xterm"}, true},
        {"TERM=linux", {PROGRAM, "m.bat"}, {"TERM=linux"}, false},
        {"no TERM", {PROGRAM, "m.bat"}, {}, false},
    };
    write_file(dir + "/h.bat", std::string("REM MO=0\r\n") + ENDINGS_MENU);
    for (const Case& c : cases) {
        PtyRun run = pty_start(c.arguments, c.environment, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.what;
        pty_send(run, "\x03");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 1) << c.what;
        EXPECT_EQ(run.output.find("\x1b[?100") != std::string::npos, c.mouse) << c.what;
    }
    PipedRun piped = run_piped({PROGRAM, "m.bat"}, {"TERM=xterm"}, dir, "1");
    EXPECT_NE(piped.output.find(std::string(FRAME_INNER_WIDTH + 2, '=')), std::string::npos);
    EXPECT_EQ(piped.output.find("\x1b[?100"), std::string::npos) << "output not a terminal";
}

// ^Z turns the reports off before the shell's lines; fg turns them on again.
TEST_F(MouseE2E, SuspendTurnsThemOffAndFgOnAgain) {
    PtyRun shell = pty_start({"/bin/sh", "-i"}, {"TZ=UTC", "PS1=$ ", "ENV=", "TERM=xterm"}, dir);
    ASSERT_TRUE(pty_wait_for(shell, "$ ", PTY_PATIENCE_MS));
    pty_send(shell, PROGRAM + " m.bat\r");
    ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, PTY_PATIENCE_MS));
    for (int round = 0; round < 2; ++round) {
        size_t mark = shell.output.size();
        ASSERT_TRUE(pty_suspend(shell, PTY_PATIENCE_MS));
        size_t off = shell.output.find(MOUSE_OFF + EXIT_BELOW_FRAME, mark);
        EXPECT_NE(off, std::string::npos) << "off with the exit bytes, round " << round;
        EXPECT_EQ(shell.output.find(MOUSE_ON, mark), std::string::npos);
        mark = shell.output.size();
        pty_send(shell, "fg\r");
        ASSERT_TRUE(pty_wait_for(shell, MOUSE_ON, PTY_PATIENCE_MS, mark)) << "on after fg";
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, PTY_PATIENCE_MS, mark));
    }
    // A click works after fg: on entry 1, in the second row of the panel.
    pty_send(shell, "\x1b[<0;10;3M\x1b[<0;10;3m");
    ASSERT_TRUE(pty_wait_for(shell, "$ ", PTY_PATIENCE_MS, shell.output.size()));
    EXPECT_EQ(launch_file(), "m.bat 1 \r\n");
    pty_send(shell, "exit\r");
    EXPECT_EQ(pty_finish(shell, PTY_PATIENCE_MS), 0);
}

// A terminal that honours ESC [ ? 1000 h but not 1006 sends old-style
// reports, ESC [ M and three bytes: a click on an entry chooses it, and at
// the option input none of their bytes is text, not even those past column
// 95 (bytes above 0x7F, which are no UTF-8), on a UTF-8 terminal too.
TEST_F(MouseE2E, OldStyleReportsClickAndAreNoText) {
    write_file(dir + "/m.bat", ":1 one\r\nREM ?=\r\n:2 two\r\n");
    for (const char* locale : {"LC_ALL=C", "LC_ALL=C.UTF-8"}) {
        std::remove((dir + "/_T.BAT").c_str());
        PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TERM=xterm", locale}, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << locale;
        pty_send(run, "\x1b[M ,#\x1b[M#,#");   // entry 1: column 12, row 3
        ASSERT_TRUE(pty_wait_for(run, move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=", PTY_PATIENCE_MS)) << locale;
        for (const char* piece : {"a", "\x1b[M \x84#", "\x1b[M#\x84#", "\x1b[M`05", "b\r"}) {
            pty_send(run, piece);
            usleep(20000);
        }
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << locale;
        EXPECT_EQ(launch_file(), "m.bat 1 ab\r\n") << locale;
    }
}

// A report written in pieces (as a slow line delivers it) is one click, and
// none of its bytes reaches the option input.
TEST_F(MouseE2E, AReportInPiecesIsOneClickAndNoText) {
    write_file(dir + "/m.bat", ":1 one\r\nREM ?=\r\n:2 two\r\n");
    PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TERM=xterm"}, dir);
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
    for (const char* piece : {"\x1b", "[<0;", "12;3", "M\x1b[<0;1", "2;3m"}) {
        pty_send(run, piece);
        usleep(20000);
    }
    ASSERT_TRUE(pty_wait_for(run, move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=", PTY_PATIENCE_MS));
    for (const char* piece : {"a", "\x1b[<0;", "12;3M", "\x1b[<64;5;5M", "b\r"}) {
        pty_send(run, piece);
        usleep(20000);
    }
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "m.bat 1 ab\r\n");
}
