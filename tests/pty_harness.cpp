#include "pty_harness.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <termios.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

long long pty_now_ms() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    // The LL makes the product 64-bit whatever the width of time_t. Nanoseconds are cut, not
    // rounded: 3 s and 1999999 ns give 3001.
    return t.tv_sec * 1000LL + t.tv_nsec / 1000000;
}

bool pty_kill(pid_t pid, int signal_number) {
    return pid > 0 && kill(pid, signal_number) == 0;
}

namespace {

long long now_ms() { return pty_now_ms(); }

// Folds a wait status into one number the way a shell does: exit(3) gives 3, death by SIGKILL (9)
// gives 137.
int exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits up to timeout_ms for the end; kills and reaps after it. False then.
bool reap_within(pid_t pid, int* status, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    // With WNOHANG, 0 means the child is still running; its pid or an error ends the loop.
    while (waitpid(pid, status, WNOHANG) == 0) {
        if (now_ms() > deadline) {
            pty_kill(pid, SIGKILL);
            // SIGKILL cannot be caught, so this blocking wait ends soon; without it the child
            // would remain a zombie.
            waitpid(pid, status, 0);
            return false;
        }
        usleep(1000);
    }
    return true;
}

// Returns twice, like fork: 0 in the child, whose standard streams are then the new terminal, and
// the pid in the parent. Callers must send the child into an exec or _exit.
pid_t fork_in_terminal(int* master) {
    struct winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    *master = -1;
    pid_t pid = forkpty(master, nullptr, nullptr, &size);
    if (pid < 0) *master = -1;
    return pid;
}

// Reads what is there within timeout_ms; false at end of output.
bool read_some(PtyRun& run, int timeout_ms) {
    struct pollfd in{run.master, POLLIN, 0};
    // A quiet terminal or an interrupted poll counts as still open; only the read below can report
    // the end.
    if (poll(&in, 1, timeout_ms) <= 0) return true;
    char buffer[65536];
    ssize_t got = read(run.master, buffer, sizeof buffer);
    // On Linux a master whose other side has been closed by every process fails with EIO instead
    // of returning 0, so both count as the end.
    if (got <= 0) return false;
    run.output.append(buffer, static_cast<size_t>(got));
    return true;
}

// The prefix must include the equals sign, or FAKETIME would also match FAKETIME_NO_CACHE. The
// pointer refers into the vector and is invalid once a push_back reallocates it.
std::string* entry_named(std::vector<std::string>& environment, const std::string& prefix) {
    for (std::string& entry : environment)
        if (entry.rfind(prefix, 0) == 0) return &entry;
    return nullptr;
}

// The program shows the date and the time: a test means the same on any day
// only if every process it starts runs on a clock it chose. Where the test
// named none (FAKETIME, or the Windows test program's RUXMENU_FIXED_CLOCK),
// the clock starts at a fixed moment and runs at the machine's pace.
std::vector<std::string> with_fixed_clock(std::vector<std::string> environment) {
    if (entry_named(environment, "FAKETIME=") != nullptr ||
        entry_named(environment, "RUXMENU_FIXED_CLOCK=") != nullptr)
        return environment;
    environment.push_back("FAKETIME=@" + std::string(PTY_DEFAULT_CLOCK));
    environment.push_back("FAKETIME_NO_CACHE=1");
    if (std::string* preload = entry_named(environment, "LD_PRELOAD="))
        *preload = "LD_PRELOAD=" + faketime_library() + ":" + preload->substr(11);
    else
        environment.push_back("LD_PRELOAD=" + faketime_library());
    // A sanitizer build would refuse a preload ahead of its own runtime.
    if (std::string* asan = entry_named(environment, "ASAN_OPTIONS="))
        *asan += ":verify_asan_link_order=0";
    else
        environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0");
    if (entry_named(environment, "TZ=") == nullptr) environment.push_back("TZ=UTC");
    return environment;
}

// The environment a started program gets: the given one with its clock,
// and PATH. Made before the fork, so that a missing libfaketime ends the
// test itself.
std::vector<std::string> started_environment(const std::vector<std::string>& environment) {
    std::vector<std::string> env = with_fixed_clock(environment);
    env.push_back("PATH=/usr/bin:/bin");
    return env;
}

// In the child: the program in dir, with only the given environment.
[[noreturn]] void exec_in(const std::vector<std::string>& arguments, const std::vector<std::string>& env,
                          const std::string& dir) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

}  // namespace

// Asked once of scripts/faketime-preload, which the shell tests use too. A
// test that starts a program without it would run on the real clock: the
// test binary ends here instead, with the script's reason.
std::string faketime_library() {
    static const std::string preload = [] {
        std::string command = "sh '" RUXMENU_SOURCE_DIR "/scripts/faketime-preload' '" RUXMENU_BUILD_DIR "'";
        std::string found = shell_output(command);
        if (!found.empty() && found.back() == '\n') found.pop_back();
        if (found.empty()) {
            fprintf(stderr, "pty harness: no libfaketime preload (%s failed)\n", command.c_str());
            exit(1);
        }
        return found;
    }();
    return preload;
}

// The result names FAKETIME, so with_fixed_clock passes it through without adding its default
// clock.
std::vector<std::string> faketime_environment(const std::string& start) {
    // A sanitizer build would refuse a preload ahead of its own runtime.
    return {"LD_PRELOAD=" + faketime_library(), "FAKETIME=@" + start, "TZ=UTC",
            "FAKETIME_NO_CACHE=1", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

PtyRun pty_start(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& dir) {
    PtyRun run;
    std::vector<std::string> env = started_environment(environment);
    pid_t pid = fork_in_terminal(&run.master);
    if (pid == 0) exec_in(arguments, env, dir);
    run.pid = pid < 0 ? -1 : pid;
    return run;
}

pid_t pty_spawn(char** argv, int* master) {
    pid_t pid = fork_in_terminal(master);
    if (pid == 0) {
        execvp(argv[0], argv);
        _exit(127);
    }
    return pid < 0 ? -1 : pid;
}

int pty_wait_exit(pid_t pid, int timeout_ms) {
    if (pid <= 0) return -1;
    int status = 0;
    if (!reap_within(pid, &status, timeout_ms)) return -1;
    return exit_code_of(status);
}

void pty_send(PtyRun& run, const std::string& bytes) {
    // A terminal may accept only part of the bytes, so the rest is offered again. An error, such
    // as a master of -1, drops what is left without a report.
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(run.master, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
}

bool pty_wait_for(PtyRun& run, const std::string& needle, int timeout_ms, size_t from) {
    long long deadline = now_ms() + timeout_ms;
    // The whole output from that position is searched after each read, so a needle split across
    // two reads is still found, and one already there returns at once.
    while (run.output.find(needle, from) == std::string::npos) {
        long long left = deadline - now_ms();
        if (left <= 0) return false;
        if (!read_some(run, static_cast<int>(left > 50 ? 50 : left))) {
            return run.output.find(needle, from) != std::string::npos;
        }
    }
    return true;
}

int pty_finish(PtyRun& run, int timeout_ms) {
    long long deadline = now_ms() + timeout_ms;
    int status = -1;
    while (run.pid > 0) {
        // Reading goes on while waiting, because a program that fills the terminal's buffer would
        // block in write and never exit.
        bool open = run.master >= 0 && read_some(run, 20);
        pid_t reaped = waitpid(run.pid, &status, WNOHANG);
        if (reaped == run.pid) break;
        if (reaped < 0) {   // finished before: nothing left to wait for
            status = -1;
            break;
        }
        // At the end of output read_some returns without waiting; the pause keeps the loop from
        // spinning until the child is reaped.
        if (!open && run.master >= 0) usleep(5000);
        if (now_ms() > deadline) {
            pty_kill(run.pid, SIGKILL);
            waitpid(run.pid, &status, 0);
            status = -1;
            break;
        }
    }
    // Collect what is still buffered in the terminal.
    for (int i = 0; i < 20 && run.master >= 0; i++) {
        struct pollfd in{run.master, POLLIN, 0};
        if (poll(&in, 1, 0) <= 0 || !read_some(run, 0)) break;
    }
    if (run.master >= 0) close(run.master);
    run.master = -1;
    if (status == -1) return -1;
    return exit_code_of(status);
}

bool pty_suspend(PtyRun& shell, int timeout_ms) {
    // The mark is taken before the key is sent, so a prompt already in the output does not count
    // as the shell's return.
    size_t mark = shell.output.size();
    pty_send(shell, "\x1a");
    return pty_wait_for(shell, "$ ", timeout_ms, mark);
}

namespace {

std::string escaped_window(const std::string& bytes, size_t from, size_t count) {
    std::string text;
    for (size_t i = from; i < bytes.size() && i < from + count; i++) {
        // Unsigned, because a negative char would be sign-extended and byte 8A would print as
        // FFFFFF8A.
        auto c = static_cast<unsigned char>(bytes[i]);
        char hex[8];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        text += c >= 0x20 && c < 0x7F && c != '\\' ? std::string(1, static_cast<char>(c)) : std::string(hex);
    }
    return text;
}

}  // namespace

std::string first_difference(const std::string& got, const std::string& want) {
    if (got == want) return "";
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) at++;
    // Up to 24 equal bytes lead in: a difference at 30 shows offsets 6 to 85, one at 10 starts
    // from 0. When one string begins the other, the offset is the shorter one's length.
    size_t from = at > 24 ? at - 24 : 0;
    return "the bytes differ at offset " + std::to_string(at) + " (" + std::to_string(got.size()) +
           " bytes, " + std::to_string(want.size()) + " expected); from offset " + std::to_string(from) +
           ":\n  got:      " + escaped_window(got, from, 80) + "\n  expected: " + escaped_window(want, from, 80);
}

std::string tmux_output(const std::string& socket, const std::string& arguments) {
    // The server's socket in a directory of its own (TMUX_TMPDIR), removed
    // with the server: tmux leaves the socket behind when it ends.
    const std::string directory = "/tmp/ruxmenu-tmux-" + socket;
    mkdir(directory.c_str(), 0700);
    // SHELL: the shell tmux runs a session's command with, the same on every machine.
    std::string output = shell_output("exec env -u LD_PRELOAD -u FAKETIME -u FAKETIME_SHARED LC_ALL=C.UTF-8 SHELL=/bin/sh "
                                      "TMUX_TMPDIR=" + directory + " tmux -u -L " + socket + " " + arguments + " 2>&1");
    if (arguments == "kill-server") remove_tree(directory);
    return output;
}

// A file that cannot be opened reads as an empty string.
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string shell_output(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    pclose(pipe);
    return output;
}

std::string make_temporary_directory() {
    // An array, not a pointer to a literal, because mkdtemp writes the name into it.
    char name[] = "/tmp/ruxmenu-e2e-XXXXXX";
    char* made = mkdtemp(name);
    return made != nullptr ? made : "/tmp";
}

void remove_tree(const std::string& path) {
    // Only paths under this prefix are deleted; the "/tmp" that make_temporary_directory falls
    // back to does not match and stays.
    if (path.rfind("/tmp/ruxmenu-", 0) != 0) return;
    std::string command = "rm -rf '" + path + "'";
    if (system(command.c_str()) != 0) return;
}

PipedRun run_piped(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& dir,
                   const std::string& input, int timeout_ms) {
    PipedRun result;
    std::vector<std::string> env = started_environment(environment);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0) return result;
    // No input: the pipe is at its end before the program starts. Closed
    // after the fork instead, a program that polls first would sometimes
    // find it still open and draw more before it saw the end.
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    }
    pid_t pid = fork();
    if (pid < 0) {
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        return result;
    }
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            if (fd >= 0) close(fd);
        exec_in(arguments, env, dir);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    signal(SIGPIPE, SIG_IGN);
    if (in[1] >= 0) fcntl(in[1], F_SETFL, O_NONBLOCK);
    size_t sent = 0;
    long long deadline = now_ms() + timeout_ms;
    bool out_open = true, err_open = true;
    while (out_open || err_open || in[1] >= 0) {
        struct pollfd fds[3] = {{out_open ? out[0] : -1, POLLIN, 0},
                                {err_open ? err[0] : -1, POLLIN, 0},
                                {in[1], POLLOUT, 0}};
        long long left = deadline - now_ms();
        if (left <= 0) break;
        poll(fds, 3, static_cast<int>(left > 100 ? 100 : left));
        char buffer[65536];
        if (fds[0].revents) {
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n > 0) result.output.append(buffer, n);
            else out_open = false;
        }
        if (fds[1].revents) {
            ssize_t n = read(err[0], buffer, sizeof buffer);
            if (n > 0) result.errors.append(buffer, n);
            else err_open = false;
        }
        if (in[1] >= 0 && fds[2].revents) {
            ssize_t n = write(in[1], input.data() + sent, input.size() - sent);
            if (n > 0) sent += static_cast<size_t>(n);
            if (n < 0 || sent == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
    }
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    long long left = deadline - now_ms();
    if (!reap_within(pid, &status, static_cast<int>(left > 0 ? left : 0))) return result;
    result.code = exit_code_of(status);
    return result;
}

// Four flag words in hex, then each control character in decimal, joined by colons; equal strings
// mean these settings are equal. Line speeds are not included.
std::string terminal_mode(int master) {
    struct termios mode;
    if (tcgetattr(master, &mode) != 0) return "unreadable";
    char text[256];
    snprintf(text, sizeof text, "%x:%x:%x:%x", mode.c_iflag, mode.c_oflag, mode.c_cflag,
             mode.c_lflag);
    std::string result = text;
    for (int i = 0; i < NCCS; i++) result += ":" + std::to_string(mode.c_cc[i]);
    return result;
}

std::string fresh_terminal_mode() {
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "none";
    std::string mode = terminal_mode(master);
    close(slave);
    close(master);
    return mode;
}
