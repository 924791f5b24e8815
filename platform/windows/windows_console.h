// What the pieces of the Windows platform share: the console as found at the
// start, so that every way out can give it back, and the CP932 conversions
// at the system's edge (the program's own bytes are always CP932).
#pragma once

#include <windows.h>

#include <cstddef>

constexpr UINT SHIFT_JIS = 932;

// The console's state before the program changed it; restore_console puts
// it back once, from any thread (the control handler runs on its own).
void save_console_input(HANDLE input);
void save_console_output(HANDLE output);
void restore_console();

// Output: chooses virtual-terminal processing or the small interpreter on
// a console; passes bytes straight through to anything else.
void start_output();
void finish_output();   // a lead byte still waiting goes out on its own
// The interpreter on a console, as start_output chooses it for one without
// virtual-terminal processing (and the tests choose it on any console).
void start_interpreter(HANDLE console);
// Bytes through an interpreter state of their own, not the screen's: the
// exit path's, which may run on the control handler's thread while the main
// thread is in the middle of a sequence or a two-byte character.
void write_apart(const char* bytes, size_t count);

// The console window's columns and rows; false when output is no console.
bool console_window_size(int* columns, int* rows);

// Input: key events of a console, or the bytes of a redirected input.
void start_input();

// The bytes the terminal layer asked to leave on the way out (terminal.cpp).
void write_exit_bytes();

// CP932 bytes to UTF-16 in newly allocated memory (free() it); null when
// memory is exhausted.
wchar_t* wide_text(const char* text);
// An errno value for the calling thread's last Win32 error.
int errno_from_last_error();
// Ends the process like the break key: console given back, exit code 1.
[[noreturn]] void end_as_break();
