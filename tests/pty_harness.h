// Runs the real program in a pseudo-terminal, with the clock fixed by
// libfaketime, for end-to-end tests.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct PtyRun {
    pid_t pid = -1;
    int master = -1;
    std::string output;   // every byte the program wrote so far
};

// The libfaketime preload library, or "" when it is not installed.
std::string faketime_library();
// Environment entries that start the clock at the given local time ("2026-12-20 10:00:00").
std::vector<std::string> faketime_environment(const std::string& start);

// Starts arguments[0] with the rest as arguments in a new 80x25 terminal,
// working directory dir, the environment cleared down to environment + PATH.
PtyRun pty_start(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, const std::string& dir);
void pty_send(PtyRun& run, const std::string& bytes);
// Reads until needle appears in the output after position from; false on timeout.
bool pty_wait_for(PtyRun& run, const std::string& needle, int timeout_ms, size_t from = 0);
// Waits for the end; the exit code, 128 + the signal, or -1 after a timeout (killed).
int pty_finish(PtyRun& run, int timeout_ms);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
std::string make_temporary_directory();
void remove_tree(const std::string& path);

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

// The terminal's mode as text, comparable the way `stty -g` output is.
std::string terminal_mode(int master);
// The mode of a newly made pseudo-terminal, before any program changed it.
std::string fresh_terminal_mode();
