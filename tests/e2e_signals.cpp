// Every way the program can be ended from outside: the terminal comes back as
// it was, no launch file is left, and the process ends by itself. How soon is
// the machine's business: a busy one may hold any process up for seconds, so
// the waits are long and only what happened is checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <string>
#include <vector>

#include "e2e_directory.h"
#include "e2e_endings.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;

// Long enough for any load; a program that hangs still fails the test.
const int ENDS_WITHIN_MS = 60000;
int wait_exit(pid_t pid) { return pty_wait_exit(pid, ENDS_WITHIN_MS); }

struct Signals : TemporaryDirectory {
    void SetUp() override {
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", ":1 one\r\n");
    }
    bool no_launch_file() { return access((dir + "/_T.BAT").c_str(), F_OK) != 0; }
};

}  // namespace

// Each ending with the output as the program writes it (C locale) and
// converted to UTF-8.
TEST_F(Signals, EachEndingGivesItsCodeAndLeavesTheTerminalAsItWas) {
    const std::string fresh = fresh_terminal_mode();
    write_file(dir + "/m.bat", ENDINGS_MENU);
    for (const char* locale : {"C", "C.UTF-8"}) {
        SCOPED_TRACE(locale);
        for (const Ending& e : program_endings())
            expect_ending(e, {"TZ=UTC", std::string("LC_ALL=") + locale}, dir, fresh);
    }
}

TEST_F(Signals, ClosedTerminalEndsTheProgramWithOrWithoutHangupSignal) {
    struct Case { const char* name; std::string command; int code; };
    const Case cases[] = {
        {"hang-up at its default", "exec " + PROGRAM + " m.bat", 128 + SIGHUP},
        {"hang-up ignored", "trap '' HUP; exec " + PROGRAM + " m.bat", 1},
    };
    for (const Case& c : cases) {
        PtyRun run = pty_start({"/bin/sh", "-c", c.command}, {"TZ=UTC"}, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.name;
        close(run.master);
        EXPECT_EQ(wait_exit(run.pid), c.code) << c.name;
        EXPECT_TRUE(no_launch_file()) << c.name;
    }
}

TEST_F(Signals, OutputThatGoesAwayEndsTheProgram) {
    // Standard output closed from the start, and a reader that stops reading.
    PipedRun closed = run_piped({"/bin/sh", "-c", "exec " + PROGRAM + " m.bat >&-"}, {}, dir,
                                std::string(1, '\0'), 5000);
    EXPECT_EQ(closed.code, 1);
    PtyRun run = pty_start({"/bin/sh", "-c", PROGRAM + " m.bat | head -c 100 >/dev/null; echo status=$?"},
                           {"TZ=UTC"}, dir);
    // The shell reports the status of head; the program must be gone, not spinning.
    EXPECT_TRUE(pty_wait_for(run, "status=0", PTY_PATIENCE_MS));
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_TRUE(no_launch_file());
}

TEST_F(Signals, InterruptedInTheMiddleOfAConvertedFrameTheTerminalComesBack) {
    const std::string fresh = fresh_terminal_mode();
    PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TZ=UTC", "LC_ALL=C.UTF-8"}, dir);
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
    // Nobody reads the terminal: redraws pile up until a write blocks.
    for (int i = 0; i < 100; i++) {
        pty_send(run, "@");
        usleep(3000);
    }
    pty_kill(run.pid, SIGINT);
    EXPECT_EQ(wait_exit(run.pid), 1);
    EXPECT_EQ(terminal_mode(run.master), fresh);
    close(run.master);
}

// Every signal whose default action ends the process: the terminal comes
// back, and the process still ends by that very signal.
TEST_F(Signals, EveryDefaultFatalSignalRestoresTheTerminalAndEndsByItself) {
    const std::string fresh = fresh_terminal_mode();
    std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                                SIGSYS,  SIGTRAP, SIGPWR,  SIGSTKFLT, SIGIO, SIGTERM, SIGHUP, SIGQUIT};
    for (int s = SIGRTMIN; s <= SIGRTMAX; s++) signals.push_back(s);
    for (int s : signals) {
        PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TZ=UTC", "ASAN_OPTIONS=handle_abort=0"}, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "signal " << s;
        kill(run.pid, s);
        EXPECT_EQ(wait_exit(run.pid), 128 + s) << "signal " << s;
        EXPECT_EQ(terminal_mode(run.master), fresh) << "signal " << s;
        close(run.master);
    }
}

// SIGINT or SIGTERM at any moment of the first milliseconds, while the
// program switches the terminal to raw mode: the mode always comes back.
TEST_F(Signals, SignalsAtRandomMomentsOfTheStartNeverLeaveTheTerminalRaw) {
    const std::string fresh = fresh_terminal_mode();
    const int runs = 2000;
    unsigned seed = 20261220;
    int raw_left = 0, before_raw = 0;
    for (int i = 0; i < runs; i++) {
        PtyRun run = pty_start({PROGRAM, "m.bat"}, {"TZ=UTC"}, dir);
        seed = seed * 1103515245u + 12345u;
        usleep((seed >> 8) % 3000);
        kill(run.pid, i % 2 == 0 ? SIGINT : SIGTERM);
        int code = wait_exit(run.pid);
        EXPECT_TRUE(code == 1 || code == 128 + SIGINT || code == 128 + SIGTERM) << "run " << i << ": " << code;
        if (code == 128 + SIGINT) ++before_raw;   // before the handlers were in place
        if (terminal_mode(run.master) != fresh) ++raw_left;
        close(run.master);
    }
    printf("signals 0-3 ms after the start, %d runs: %d ended before the handlers were in place, "
           "%d left the terminal changed\n", runs, before_raw, raw_left);
    EXPECT_EQ(raw_left, 0);
    EXPECT_TRUE(no_launch_file());
}

// A caught signal while the launch file is being written leaves neither the
// temporary file nor a launch file; nor does a run that fails after writing.
TEST_F(Signals, ARunThatEndsInFailureLeavesNoLaunchFileNorTemporaryFile) {
    struct Case { const char* name; const char* at; const char* extra; int code; };
    const Case cases[] = {
        {"SIGINT while writing", "write-before", "RUXMENU_KILL_SIGNAL=2", 1},
        {"SIGTERM while writing", "write-after", "RUXMENU_KILL_SIGNAL=15", 128 + SIGTERM},
        {"SIGHUP before the rename", "rename-before", "RUXMENU_KILL_SIGNAL=1", 128 + SIGHUP},
        {"SIGTERM after the rename", "rename-after", "RUXMENU_KILL_SIGNAL=15", 128 + SIGTERM},
        {"output gone at the last flush", "none", "RUXMENU_OUTPUT_GONE_AFTER_RENAME=1", 1},
    };
    for (const Case& c : cases) {
        PtyRun run = pty_start({PROGRAM, "m.bat"},
                               {"TZ=UTC", std::string("LD_PRELOAD=") + PRELOAD_KILL_LIBRARY,
                                std::string("RUXMENU_KILL_AT=") + c.at, c.extra,
                                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"},
                               dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.name;
        pty_send(run, "1");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), c.code) << c.name;
        EXPECT_TRUE(no_launch_file()) << c.name << ": \"" << read_file(dir + "/_T.BAT") << "\"";
        std::string listing;
        if (FILE* ls = popen(("ls -A '" + dir + "'").c_str(), "r")) {
            char line[512];
            while (fgets(line, sizeof line, ls) != nullptr) listing += line;
            pclose(ls);
        }
        EXPECT_EQ(listing, "m.bat\n") << c.name;
    }
}
