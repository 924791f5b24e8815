// The program as a job of an interactive dash and bash: started in the
// background, stopped and sent there, a key racing ^Z, killed while it
// waits, its parent killed under it, and the job's first process killed,
// which leaves it without the terminal. After each the shell's terminal has
// the mode (stty -g) and the file status flags it had before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <string>
#include <vector>

#include "e2e_directory.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string CLEAR = "\x1b[00m\x1b[2J";
const std::string PROBE = "\x1b[6n";
const std::string MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";   // the first bytes the program sends to a terminal
const int WAIT_MS = PTY_PATIENCE_MS;

struct ShellKind {
    const char* name;
    std::vector<std::string> command;
};
const ShellKind SHELLS[] = {
    {"dash", {"/bin/dash", "-i"}},
    {"bash", {"/bin/bash", "--norc", "--noprofile", "-i"}},
};

// "pid (name) state ppid ..." of /proc/pid/stat; false when there is none.
bool process_status(pid_t pid, std::string* name, char* state, pid_t* parent) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t open = stat.find('('), close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return false;
    *name = stat.substr(open + 1, close - open - 1);
    int parent_pid = 0;
    if (sscanf(stat.c_str() + close + 1, " %c %d", state, &parent_pid) != 2) return false;
    *parent = parent_pid;
    return true;
}

// A child of parent by its name, waited for; -1 when none came.
pid_t child_named(pid_t parent, const std::string& wanted) {
    for (long long until = pty_now_ms() + WAIT_MS; pty_now_ms() < until; usleep(10000)) {
        DIR* proc = opendir("/proc");
        if (proc == nullptr) return -1;
        pid_t found = -1;
        while (dirent* entry = readdir(proc)) {
            pid_t pid = atoi(entry->d_name);
            std::string name;
            char state;
            pid_t ppid;
            if (pid > 0 && process_status(pid, &name, &state, &ppid) && ppid == parent &&
                name == wanted)
                found = pid;
        }
        closedir(proc);
        if (found > 0) return found;
    }
    return -1;
}

bool gone(pid_t pid) {
    std::string name;
    char state = 0;
    pid_t parent;
    return !process_status(pid, &name, &state, &parent) || state == 'Z' || state == 'X';
}

bool ends_within(pid_t pid, int timeout_ms) {
    for (long long until = pty_now_ms() + timeout_ms; pty_now_ms() < until; usleep(10000))
        if (gone(pid)) return true;
    return gone(pid);
}

// O_NONBLOCK on the shell's own standard input, the terminal it shares.
bool nonblocking(pid_t shell) {
    std::string info = read_file("/proc/" + std::to_string(shell) + "/fdinfo/0");
    size_t at = info.find("flags:");
    if (at == std::string::npos) return true;
    return (strtol(info.c_str() + at + 6, nullptr, 8) & O_NONBLOCK) != 0;
}

struct JobControl : TemporaryDirectory {
    PtyRun shell;
    std::string before;   // the shell's terminal mode at its prompt
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is missing: install faketime";
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", ":0 zero\r\n:1 one\r\n");
    }
    void TearDown() override {
        end_shell();
        TemporaryDirectory::TearDown();
    }
    void end_shell() {
        if (shell.pid <= 0) return;
        pty_kill(shell.pid, SIGKILL);
        pty_finish(shell, 5000);
        shell.pid = -1;
    }
    bool start(const ShellKind& kind) {
        std::vector<std::string> environment = faketime_environment("2026-12-20 10:00:00");
        environment.insert(environment.end(), {"PS1=$ ", "ENV=", "HOME=" + dir, "LC_ALL=C"});
        shell = pty_start(kind.command, environment, dir);
        if (!pty_wait_for(shell, "$ ", WAIT_MS)) return false;
        usleep(100000);   // the prompt is out; the mode is the one the shell reads lines with
        before = terminal_mode(shell.master);
        return true;
    }
    // Sends a command line and waits for the next prompt.
    bool command(const std::string& line) {
        size_t mark = shell.output.size();
        pty_send(shell, line + "\r");
        return pty_wait_for(shell, "$ ", WAIT_MS, mark + line.size());
    }
    // Asks for the jobs until the program is listed as stopped.
    bool listed_stopped() {
        for (long long until = pty_now_ms() + WAIT_MS; pty_now_ms() < until;) {
            size_t mark = shell.output.size();
            if (!command("jobs")) return false;
            if (shell.output.find("Stopped", mark) != std::string::npos) return true;
            usleep(200000);
        }
        return false;
    }
    // The shell sets the mode it reads lines with only after its prompt is
    // out: a mode that differs is read again for up to a second, so that only
    // one that stays wrong fails.
    void expect_terminal_as_before(const std::string& what) {
        std::string mode = terminal_mode(shell.master);
        for (long long until = pty_now_ms() + 1000; mode != before && pty_now_ms() < until; usleep(20000))
            mode = terminal_mode(shell.master);
        EXPECT_EQ(mode, before) << what;
        EXPECT_FALSE(nonblocking(shell.pid)) << what;
    }
    // After fg the screen is drawn (drawn first) in raw mode, and entry 1
    // launches from it.
    void fg_then_choose(const std::string& what, const std::string& drawn) {
        size_t mark = shell.output.size();
        pty_send(shell, "fg\r");
        ASSERT_TRUE(pty_wait_for(shell, drawn, WAIT_MS, mark)) << what;
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, mark)) << what;
        EXPECT_NE(terminal_mode(shell.master), before) << what << ": raw in the foreground";
        usleep(100000);   // the frame is whole before the key
        mark = shell.output.size();
        pty_send(shell, "1");
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << what;
        EXPECT_EQ(read_file(dir + "/_T.BAT"), "m.bat 1 \r\n") << what;
        expect_terminal_as_before(what + ": after the launch");
    }
};

}  // namespace

TEST_F(JobControl, StartedInTheBackgroundItDrawsNothingUntilBroughtToTheForeground) {
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        size_t mark = shell.output.size();
        ASSERT_TRUE(command(PROGRAM + " m.bat &")) << kind.name;
        ASSERT_TRUE(listed_stopped()) << kind.name << ": waits, stopped by SIGTTOU";
        EXPECT_EQ(shell.output.find(PROBE, mark), std::string::npos) << kind.name;
        EXPECT_EQ(shell.output.find(SECONDS_CELL, mark), std::string::npos) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": in the background");
        fg_then_choose(kind.name, SECONDS_CELL);
        end_shell();
    }
}

// Started with the signals it relies on blocked, a mask inherited from
// whoever started it: they are unblocked, so in the background SIGTTOU stops
// it (it never spins there), and fg brings it back to work.
TEST_F(JobControl, StartedWithItsSignalsBlockedItStillWaitsStoppedInTheBackground) {
    std::string numbers;
    for (int s : {SIGTTOU, SIGTTIN, SIGTSTP, SIGCONT, SIGWINCH, SIGINT, SIGHUP, SIGTERM, SIGQUIT, SIGALRM})
        numbers += (numbers.empty() ? "" : ", ") + std::to_string(s);
    // perl, as a shell would unblock them again; a file, as a long line is
    // no line a shell without a terminal type echoes whole.
    write_file(dir + "/blocked", "#!/usr/bin/perl\nuse POSIX;\nsigprocmask(SIG_BLOCK, POSIX::SigSet->new(" +
                                     numbers + ")) or exit 126;\nexec @ARGV or exit 127;\n");
    ASSERT_EQ(chmod((dir + "/blocked").c_str(), 0700), 0);
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        size_t mark = shell.output.size();
        ASSERT_TRUE(command("./blocked " + PROGRAM + " m.bat &")) << kind.name;
        ASSERT_TRUE(listed_stopped()) << kind.name << ": waits, stopped by SIGTTOU";
        EXPECT_EQ(shell.output.find(SECONDS_CELL, mark), std::string::npos) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": in the background");
        fg_then_choose(kind.name, SECONDS_CELL);
        end_shell();
    }
}

// Stopped, then continued in the background: it waits again, stopped, and
// never takes the terminal; killed there it ends without a byte (dash's kill
// leaves it stopped until fg, bash's continues it).
TEST_F(JobControl, SentToTheBackgroundItWaitsAndAKillThereEndsItCleanly) {
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        pty_send(shell, PROGRAM + " m.bat\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << kind.name;
        pid_t program = child_named(shell.pid, "ruxmenu");
        ASSERT_GT(program, 0) << kind.name;
        ASSERT_TRUE(pty_suspend(shell, WAIT_MS)) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": stopped");
        size_t mark = shell.output.size();
        ASSERT_TRUE(command("bg")) << kind.name;
        ASSERT_TRUE(listed_stopped()) << kind.name;
        EXPECT_EQ(shell.output.find(SECONDS_CELL, mark), std::string::npos) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": continued in the background");
        ASSERT_TRUE(command("kill %1")) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": killed in the background");
        if (!ends_within(program, 2000)) command("fg");
        EXPECT_TRUE(ends_within(program, WAIT_MS)) << kind.name;
        EXPECT_EQ(shell.output.find(SECONDS_CELL, mark), std::string::npos) << kind.name;
        EXPECT_EQ(shell.output.find("\x1b[?25h", mark), std::string::npos)
            << kind.name << ": no exit bytes from the background";
        expect_terminal_as_before(std::string(kind.name) + ": ended");
        end_shell();
    }
}

// A key that poll has seen and ^Z flushes before the read: the read finds
// nothing and the loop goes back to its wait; after fg the screen is drawn
// again without a key.
TEST_F(JobControl, AKeyRacingCtrlZNeverHoldsTheProgramAfterFg) {
    // The terminal read through a description of the program's own, and
    // through standard input where it cannot be opened again.
    struct Path {
        const char* name;
        std::string prefix;
    } paths[] = {
        {"own description", ""},
        {"standard input", "LD_PRELOAD=" + faketime_library() + ":" + PRELOAD_KILL_LIBRARY +
                               " RUXMENU_NO_TTYNAME=1 "},
    };
    for (const Path& path : paths)
        for (const ShellKind& kind : SHELLS) {
            const std::string what = std::string(kind.name) + ", " + path.name;
            ASSERT_TRUE(start(kind)) << what;
            pty_send(shell, path.prefix + PROGRAM + " m.bat\r");
            ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << what;
            pty_send(shell, "*");
            ASSERT_TRUE(pty_wait_for(shell, "Calender system", WAIT_MS)) << what;
            for (int round = 0; round < 200; round++) {
                size_t mark = shell.output.size();
                if (round % 2 == 0) {
                    pty_send(shell, "6\x1a");
                } else {
                    pty_send(shell, "6");
                    pty_send(shell, "\x1a");
                }
                ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << what << " round " << round;
                EXPECT_EQ(terminal_mode(shell.master), before) << what << " round " << round;
                mark = shell.output.size();
                pty_send(shell, "fg\r");
                ASSERT_TRUE(pty_wait_for(shell, CLEAR, WAIT_MS, mark)) << what << " round " << round;
                ASSERT_TRUE(pty_wait_for(shell, "Calender system", WAIT_MS, mark))
                    << what << " round " << round;
            }
            size_t mark = shell.output.size();
            pty_send(shell, "q");
            ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, mark)) << what;
            usleep(200000);
            mark = shell.output.size();
            pty_send(shell, "0");
            ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << what;
            EXPECT_EQ(read_file(dir + "/_T.BAT"), "m.bat 0 \r\n") << what;
            expect_terminal_as_before(what + ": after the launch");
            end_shell();
        }
}

// A SIGTERM at the moment the way out has made the terminal non-blocking
// (where it cannot be opened again and standard output is used): the flags
// come back from the copy taken at the start.
TEST_F(JobControl, ASignalWhileTheExitBytesGoOutLeavesTheTerminalBlocking) {
    struct Case {
        const char* what;
        const char* key;
    } cases[] = {{"^Z", "\x1a"}, {"^C", "\x03"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(start(SHELLS[0])) << c.what;
        pty_send(shell, "LD_PRELOAD=" + faketime_library() + ":" + PRELOAD_KILL_LIBRARY +
                            " RUXMENU_NO_TTYNAME=1 RUXMENU_KILL_AT=nonblock RUXMENU_KILL_SIGNAL=15 " + PROGRAM +
                            " m.bat\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << c.what;
        pid_t program = child_named(shell.pid, "ruxmenu");
        ASSERT_GT(program, 0) << c.what;
        size_t mark = shell.output.size();
        pty_send(shell, c.key);
        EXPECT_TRUE(ends_within(program, WAIT_MS)) << c.what;
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << c.what;
        expect_terminal_as_before(c.what);
        end_shell();
    }
}

// The parent that started the program (a wrapper) dies of a signal it does
// not catch: the program ends too, the terminal given back, instead of
// drawing over the shell that has taken the terminal again.
TEST_F(JobControl, TheProgramEndsWhenItsParentIsKilled) {
    for (int signal_number : {SIGKILL, SIGUSR1}) {
        ASSERT_TRUE(start(SHELLS[0])) << signal_number;
        pty_send(shell, "sh -c '" + PROGRAM + " m.bat; echo after'\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << signal_number;
        pid_t parent = child_named(shell.pid, "sh");
        ASSERT_GT(parent, 0) << signal_number;
        pid_t program = child_named(parent, "ruxmenu");
        ASSERT_GT(program, 0) << signal_number;
        size_t mark = shell.output.size();
        pty_kill(parent, signal_number);
        EXPECT_TRUE(ends_within(program, WAIT_MS))
            << signal_number << ": " << read_file("/proc/" + std::to_string(program) + "/stat");
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << signal_number;
        EXPECT_EQ(shell.output.find("after", mark), std::string::npos) << signal_number;
        expect_terminal_as_before("parent killed by " + std::to_string(signal_number));
        end_shell();
    }
}

// The job's first process killed under the program's parent (as when a
// `su -l` is killed): the shell takes the terminal back while the program's
// process group, orphaned, goes on without being stopped. The program must
// not draw over the shell's prompt; it ends, the terminal given back. The
// `exit` after each command keeps sh from running its last command in place.
TEST_F(JobControl, AJobThatLostTheTerminalDrawsNothingMoreAndEnds) {
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        // An xterm: the program asks for mouse reports, and must turn them off.
        pty_send(shell, "sh -c 'sh -c \"TERM=xterm " + PROGRAM + " m.bat; exit 3\"; exit 4'\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << kind.name;
        pid_t outer = child_named(shell.pid, "sh");
        ASSERT_GT(outer, 0) << kind.name;
        pid_t inner = child_named(outer, "sh");
        ASSERT_GT(inner, 0) << kind.name << ": sh ran its last command in place";
        pid_t program = child_named(inner, "ruxmenu");
        ASSERT_GT(program, 0) << kind.name;
        size_t mark = shell.output.size();
        pty_kill(outer, SIGKILL);
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << kind.name;
        size_t prompt = shell.output.find("$ ", mark);
        pty_wait_for(shell, "\x01 never sent", 1500);   // a program left drawing shows its seconds
        EXPECT_EQ(shell.output.find(SECONDS_CELL, prompt), std::string::npos)
            << kind.name << ": drawn over the prompt";
        EXPECT_TRUE(ends_within(program, WAIT_MS)) << kind.name;
        EXPECT_NE(shell.output.find(MOUSE_OFF, mark), std::string::npos) << kind.name << ": mouse reports left on";
        EXPECT_EQ(shell.output.find("\x1b[00m", prompt), std::string::npos) << kind.name << ": a colour over the prompt";
        expect_terminal_as_before(std::string(kind.name) + ": after the job lost the terminal");
        end_shell();
    }
}

// The terminal handed to the shell behind the program's back, its process
// group kept (a background perl that ignores SIGTTOU does it): the program
// waits, stopped, as in the background, the mode given back, and fg brings
// the screen back as after ^Z.
TEST_F(JobControl, AJobThatLostTheTerminalWaitsStoppedUntilFg) {
    const std::string hand_over =
        "(sleep 1; perl -MPOSIX -e '$SIG{TTOU} = \"IGNORE\"; tcsetpgrp(0, $ARGV[0]) or exit 1' $$) & ";
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        pty_send(shell, hand_over + PROGRAM + " m.bat\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << kind.name;
        size_t mark = shell.output.size();
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << kind.name;
        ASSERT_TRUE(listed_stopped()) << kind.name;
        EXPECT_EQ(shell.output.find(SECONDS_CELL, shell.output.find("$ ", mark)), std::string::npos)
            << kind.name << ": drawn over the prompt";
        expect_terminal_as_before(std::string(kind.name) + ": stopped");
        fg_then_choose(kind.name, CLEAR);   // the whole screen again
        end_shell();
    }
}

// F1 names Ctrl-Z where it stops the program, and not where whoever started
// the program left SIGTSTP ignored (a confined login shell does).
TEST_F(JobControl, TheHelpNamesCtrlZOnlyWhereItStopsTheProgram) {
    struct Case {
        const char* what;
        std::string command;
        bool named;
    } cases[] = {
        {"SIGTSTP at its default", "exec " + PROGRAM + " m.bat", true},
        {"SIGTSTP ignored", "trap '' TSTP; exec " + PROGRAM + " m.bat", false},
    };
    for (const Case& c : cases) {
        shell = pty_start({"/bin/sh", "-c", c.command}, {"LC_ALL=C"}, dir);
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << c.what;
        size_t mark = shell.output.size();
        pty_send(shell, "\x1bOP");
        ASSERT_TRUE(pty_wait_for(shell, "Press any key", WAIT_MS, mark)) << c.what;
        EXPECT_EQ(shell.output.find("Ctrl-Z", mark) != std::string::npos, c.named) << c.what;
        pty_send(shell, "3\x03");
        EXPECT_EQ(pty_finish(shell, WAIT_MS), 1) << c.what;
        shell.pid = -1;
    }
}

// Through the wrapper, ^Z stops the wrapper's shell and the program at once,
// and the interactive shell may take the terminal back before the program has
// given back its mode: that stops the program on its way to stopping, and fg
// must bring it back for good, not leave it to stop again on its own.
TEST_F(JobControl, ThroughTheWrapperEveryFgBringsTheMenuBack) {
    const std::string wrapper = std::string(RUXMENU_RUN_BINARY) + " --program " + PROGRAM;
    for (const ShellKind& kind : SHELLS) {
        ASSERT_TRUE(start(kind)) << kind.name;
        pty_send(shell, wrapper + " m.bat\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS)) << kind.name;
        for (int round = 0; round < 40; round++) {
            size_t mark = shell.output.size();
            pty_send(shell, "\x1a");
            ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << kind.name << " round " << round;
            EXPECT_EQ(terminal_mode(shell.master), before) << kind.name << " round " << round;
            mark = shell.output.size();
            pty_send(shell, "fg\r");
            ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, mark)) << kind.name << " round " << round;
        }
        size_t mark = shell.output.size();
        pty_send(shell, "\x03");
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << kind.name;
        expect_terminal_as_before(std::string(kind.name) + ": after the wrapper");
        end_shell();
    }
}


// In a submenu the menus around it stop at once on ^Z, so the shell may
// continue the job before the submenu's wrapper has stopped, and the program
// may end while the wrapper's wait was cut short: every round must come back
// to the menu that opened the submenu, never hang nor end the stack.
TEST_F(JobControl, InASubmenuFgLeavesEveryMenuOfTheStackWorking) {
    write_file(dir + "/top.bat", "REM TITLE=TOPMENU\r\n:1 sub\r\n\"$RUXMENU_RUN\" --submenu sub.bat\r\n:9 quit\r\nexit 99\r\n");
    write_file(dir + "/sub.bat", "REM TITLE=SUBMENU\r\n:0 back\r\nexit 99\r\n");
    const std::string wrapper = std::string(RUXMENU_RUN_BINARY) + " --program " + PROGRAM;
    ASSERT_TRUE(start(SHELLS[1]));
    pty_send(shell, wrapper + " top.bat\r");
    ASSERT_TRUE(pty_wait_for(shell, "TOPMENU", WAIT_MS));
    for (int round = 0; round < 20; round++) {
        size_t mark = shell.output.size();
        pty_send(shell, "1");
        ASSERT_TRUE(pty_wait_for(shell, "SUBMENU", WAIT_MS, mark)) << "round " << round;
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, shell.output.find("SUBMENU", mark)))
            << "round " << round;
        mark = shell.output.size();
        pty_send(shell, "\x1a");
        ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark)) << "round " << round;
        mark = shell.output.size();
        pty_send(shell, "fg\r");
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, mark)) << "round " << round;
        usleep(100000);   // the fg's redraw is whole before the key
        mark = shell.output.size();
        pty_send(shell, "0");
        ASSERT_TRUE(pty_wait_for(shell, "TOPMENU", WAIT_MS, mark)) << "round " << round << ": the stack is gone or hangs";
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, WAIT_MS, shell.output.find("TOPMENU", mark)))
            << "round " << round;
    }
    size_t mark = shell.output.size();
    pty_send(shell, "\x03");
    ASSERT_TRUE(pty_wait_for(shell, "$ ", WAIT_MS, mark));
    expect_terminal_as_before("after the stack");
}
