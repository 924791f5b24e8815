// The pseudo-terminal toolkit of the end-to-end tests, the reliability tests
// and the benchmark driver: the real program in a pseudo-terminal, with the
// clock fixed by libfaketime, and the children it starts kept on a leash.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PtyRun {
    pid_t pid = -1;       // -1 when the program could not be started
    int master = -1;
    std::string output;   // every byte the program wrote so far
};

// Where the clock of a started program begins when the test names none: a
// Sunday, so the calendar, the holidays and the schedule notice are the same
// on every run.
#define PTY_DEFAULT_CLOCK "2026-12-20 10:00:00"

// How long a test waits for what must happen: a wait ends as soon as it
// happens, and a busy machine may hold any process up for seconds.
constexpr int PTY_PATIENCE_MS = 60000;

// What LD_PRELOAD holds for a faked clock: libfaketime and its companion
// (scripts/faketime-preload). Ends the test binary when they are missing.
std::string faketime_library();
// Environment entries that start the clock at the given local time ("2026-12-20 10:00:00").
std::vector<std::string> faketime_environment(const std::string& start);

// Milliseconds of the monotonic clock (<chrono> does not build with the
// Shift-JIS execution character set).
long long pty_now_ms();

// Sends a signal to one child; never to a pid <= 0, which would reach a
// process group or, as root, every process on the machine. False when refused
// or failed.
bool pty_kill(pid_t pid, int signal_number);
// Waits for the end of a child without reading its terminal: the exit code,
// 128 + the signal, or -1 after timeout_ms (then killed) or for a pid <= 0.
int pty_wait_exit(pid_t pid, int timeout_ms);

// Starts argv[0] (looked up in PATH) in a new 80x25 terminal with this
// process's environment and directory; the pid (the master in *master), or -1.
pid_t pty_spawn(char** argv, int* master);

// Starts arguments[0] with the rest as arguments in a new 80x25 terminal,
// working directory dir, the environment cleared down to environment + PATH
// (+ the fixed clock of PTY_DEFAULT_CLOCK, unless environment names a clock).
// A failed start gives pid -1 and master -1, which every call below accepts.
PtyRun pty_start(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& dir);
void pty_send(PtyRun& run, const std::string& bytes);
// Reads until needle appears in the output after position from; false on timeout.
bool pty_wait_for(PtyRun& run, const std::string& needle, int timeout_ms, size_t from = 0);
// Sends ^Z to the job in the foreground of an interactive shell whose prompt
// is "$ "; whether the prompt came back within timeout_ms.
bool pty_suspend(PtyRun& shell, int timeout_ms);
// Waits for the end; the exit code, 128 + the signal, or -1 after a timeout (killed).
int pty_finish(PtyRun& run, int timeout_ms);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::string make_temporary_directory();
// What the command writes on standard output, run by the shell.
std::string shell_output(const std::string& command);
void remove_tree(const std::string& path);
// What tmux prints for the arguments, on the private socket and in UTF-8;
// tmux itself runs on the machine's clock, only the program in it on the test's.
std::string tmux_output(const std::string& socket, const std::string& arguments);

struct PipedRun {
    int code = -1;        // exit code, or 128 + signal, or -1 after a timeout
    std::string output;   // standard output
    std::string errors;   // standard error
};
// Runs the program with input as its whole standard input (a pipe) and
// standard output and error captured.
PipedRun run_piped(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& dir,
                   const std::string& input, int timeout_ms = 20000);

// Where two byte strings first differ and a short window of each around it,
// escaped for a test's message ("" when they are equal).
std::string first_difference(const std::string& got, const std::string& want);

// The terminal's mode as text, comparable the way `stty -g` output is.
std::string terminal_mode(int master);
// The mode of a newly made pseudo-terminal, before any program changed it.
std::string fresh_terminal_mode();
