// Every way the real program ends from its main screen, a key or a signal,
// and all that each ending must leave: its exit code, the terminal's mode as
// it was, the launch file of a choice and of no other ending, and the last
// bytes on the screen.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "e2e_screen.h"
#include "pty_harness.h"

// The program's own mode: raw, no echo.
inline bool echo_is_on(int master) {
    struct termios mode;
    return tcgetattr(master, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
}

// The menu the endings run on: an entry that ends on row 2, one on row 24.
const char ENDINGS_MENU[] = ":1 one\r\n:2 two\r\nREM 24\r\n";

struct Ending {
    const char* name;
    const char* key;       // typed; null: the signal is sent
    int signal;
    int code;              // 128 + the signal when the process ended by it
    const char* launch;    // the launch file's line, or null for none
    std::string last;      // what the output ends with
};

inline const std::vector<Ending>& program_endings() {
    const std::string choice = attr_seq(ATTR_NORMAL) + "\r\n";
    static const std::vector<Ending> endings = {
        {"break key", "\x03", 0, 1, nullptr, EXIT_BELOW_FRAME},
        {"quit key", "\x1c", 0, 128 + SIGQUIT, nullptr, EXIT_BELOW_FRAME},
        {"SIGINT", nullptr, SIGINT, 1, nullptr, EXIT_BELOW_FRAME},
        {"SIGTERM", nullptr, SIGTERM, 128 + SIGTERM, nullptr, EXIT_BELOW_FRAME},
        {"SIGQUIT", nullptr, SIGQUIT, 128 + SIGQUIT, nullptr, EXIT_BELOW_FRAME},
        {"SIGHUP", nullptr, SIGHUP, 128 + SIGHUP, nullptr, EXIT_BELOW_FRAME},
        {"SIGSEGV", nullptr, SIGSEGV, 128 + SIGSEGV, nullptr, EXIT_BELOW_FRAME},
        {"SIGABRT", nullptr, SIGABRT, 128 + SIGABRT, nullptr, EXIT_BELOW_FRAME},
        {"entry 1", "1", 0, 0, "m.bat 1 \r\n", move_to(EXIT_COLUMN, EXIT_ROW_NORMAL) + choice},
        {"entry 2, marked 24", "2", 0, 0, "m.bat 2 \r\n", move_to(EXIT_COLUMN, EXIT_ROW_LOW) + choice},
    };
    return endings;
}

// Starts the program on m.bat (ENDINGS_MENU) in dir, ends it the given way
// once the main screen shows and checks all of it. The mode is read after
// the end while the terminal is still open, before its output is drained.
inline void expect_ending(const Ending& e, const std::vector<std::string>& environment,
                          const std::string& dir, const std::string& fresh_mode) {
    SCOPED_TRACE(e.name);
    unlink((dir + "/_T.BAT").c_str());
    PtyRun run = pty_start({RUXMENU_BINARY, "m.bat"}, environment, dir);
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "no main screen";
    EXPECT_FALSE(echo_is_on(run.master)) << "raw while running";
    if (e.key != nullptr) pty_send(run, e.key);
    else pty_kill(run.pid, e.signal);
    EXPECT_EQ(pty_wait_exit(run.pid, PTY_PATIENCE_MS), e.code);
    EXPECT_EQ(terminal_mode(run.master), fresh_mode);
    run.pid = -1;   // reaped: pty_finish only drains the terminal
    pty_finish(run, PTY_PATIENCE_MS);
    size_t tail = run.output.size() >= e.last.size() ? run.output.size() - e.last.size() : 0;
    EXPECT_EQ(first_difference(run.output.substr(tail), e.last), "");
    std::string launch = access((dir + "/_T.BAT").c_str(), F_OK) == 0 ? read_file(dir + "/_T.BAT")
                                                                       : "no launch file";
    EXPECT_EQ(launch, e.launch != nullptr ? e.launch : "no launch file");
}
