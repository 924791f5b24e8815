// What the POSIX platform's sources share: the terminal's modes, the notes
// the signal handlers leave for the loop, and the ways out.
#pragma once

#include <signal.h>
#include <termios.h>

#include <cstddef>

#include "console/terminal_encoding.h"

namespace posix {

// ---- signals and job control (signals.cpp) ----
extern struct termios original_mode;
extern struct termios raw_mode;
extern bool terminal_input;              // standard input is a terminal whose mode we take
extern volatile sig_atomic_t raw_mode_on;
extern volatile sig_atomic_t screen_ours;
extern int output_flags;
extern int exit_fd;
extern volatile sig_atomic_t screen_change;
extern volatile sig_atomic_t stop_asked;
extern volatile sig_atomic_t continued;
extern int change_pipe[2];

void note_screen_change(int);
void note_stop(int);
void note_continue(int);
void drain_wakeups();
int write_all(int fd, const char* bytes, size_t count);   // 0, or an errno value
void hold_signals(sigset_t* saved);
void write_exit_bytes_held();
void restore_terminal(int when);
void enter_raw_mode();
bool wait_for_foreground();
void install(int signal_number, void (*handler)(int));
bool install_unless_ignored(int signal_number, void (*handler)(int));
void on_break(int);
void unblock_the_signals_we_rely_on();
void install_fatal_handlers();
void stop_here();
void take_terminal_again();
bool terminal_lost();
void wait_after_losing_the_terminal();
void end_with_the_parent();
[[noreturn]] void output_gone();

// ---- the terminal's bytes (terminal_io.cpp) ----
extern bool utf8_terminal;
extern int output_form;
extern bool output_terminal;
extern SjisStream outgoing;

bool locale_is_utf8();
void watch_the_terminal();
void open_input_of_our_own();
void make_raw_mode();
void write_bytes(const char* bytes, size_t count);

// ---- files (files.cpp) ----
void take_back_written_files();   // safe in a signal handler

}  // namespace posix
