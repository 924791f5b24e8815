// The operating system's side of the program: what platform/posix/ and
// platform/windows/ each provide, and the unit tests' scripted platform
// (tests/fake_platform.cpp) fakes. Nothing else meets the system.
#pragma once

#include <cstddef>

struct DateRecord;
struct TimeRecord;

// Records the argument vector, puts a terminal on standard input into raw mode
// and installs the handlers that restore it on every way out. A job in the
// background waits, stopped, until it is in the foreground before it takes
// the terminal (and again after every continue); where the system tells, the
// death of the process that started it ends the program as a hang-up does.
void platform_start(int argc, char** argv);
char** platform_arguments(int* count);
// Writes all n bytes to standard output, retrying short writes and EINTR; a
// terminal that has gone ends the program like the break key.
void platform_write(const char* bytes, size_t count);
// Next input byte 0..255 (PLATFORM_NO_FORM for a typed character that has no
// byte), or -1 when none arrived within timeout_ms or when a read brought no
// whole key (the caller waits again for the time it has left); a negative
// timeout waits for ever. End of input or a hang-up ends the program (code 1).
// A read never blocks past the wait; a stop (^Z) is handled here: the
// terminal is given back, the process stops, and after the continue the
// answer is PLATFORM_SCREEN_CHANGED. So is a terminal another process group
// took without stopping us, seen when a wait runs out: the process waits
// stopped until it is in the foreground again, or ends (code 1) where it
// never can be.
int platform_read_byte(int timeout_ms);
// Local date and time, and the milliseconds of the current second; the epoch
// (1970-01-01 00:00:00) for a clock beyond what local time can express.
void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds);
// find_file's answer for a name of the platform's own form: one holding '*',
// '?' or '[' is a shell pattern, '\\' escaping the byte after it.
int platform_probe(const char* name, int attributes);

// ---- files (platform) ----
// A regular file opened for reading without blocking on the open (a FIFO or
// device is refused); a handle >= 0, or -1.
int platform_open_file(const char* name);
// Up to count bytes into buffer; the number read, 0 at the end, -1 on an error.
int platform_read_file(int handle, char* buffer, int count);
void platform_close_file(int handle);
// Replaces path with exactly count bytes: a temporary file in the same
// directory, created mode 0600, is renamed (moved) over path, so a reader
// sees the old file or the new one whole. 0, or an errno value.
int platform_replace_file(const char* path, const char* bytes, size_t count);
int platform_remove_file(const char* path);   // 0, or an errno value

void platform_error(const char* text);                  // one line on standard error
// The system's words for an errno value, in the user's language and in the
// codeset of the user's locale, as standard error shows them.
const char* platform_error_reason(int error_number);
// ---- the program's own messages (platform) ----
// A message's forms: Shift-JIS for the screen (which converts it like any
// screen text), or the codeset of the user's locale for standard error and
// for text on standard output outside the screen.
constexpr int TEXT_FOR_SCREEN = 0;
constexpr int TEXT_FOR_STREAM = 1;
// The user's language's form of one of the program's own messages, english
// being its English text (ASCII, living as long as the program): english
// itself when the language is English, when no catalog holds the message,
// and when that form cannot show it. The text returned is never freed.
const char* platform_translation(const char* english, int form);
[[noreturn]] void platform_exit(int code);               // terminal restored first
// ---- the terminal (platform) ----
// platform_read_byte's answer when the terminal was resized or continued.
constexpr int PLATFORM_SCREEN_CHANGED = -2;
// Its answer for a typed character that has no Shift-JIS form (an emoji on
// a UTF-8 terminal): a key, but no byte of the screen's text.
constexpr int PLATFORM_NO_FORM = -3;
// Standard input and output are one terminal that can answer cursor reports.
bool platform_is_terminal();
// ^Z stops the program until fg: the terminal is its input and whoever
// started it left SIGTSTP to it (a confined login ignores it).
bool platform_can_stop();
bool platform_terminal_size(int* columns, int* rows);   // false when unknown
// How screen bytes reach the terminal.
constexpr int OUTPUT_SJIS = 0;         // unchanged (Shift-JIS, or not a terminal)
constexpr int OUTPUT_UTF8 = 1;         // converted, ambiguous-width characters narrow
constexpr int OUTPUT_UTF8_WIDE = 2;    // converted, ambiguous-width characters wide
int platform_output_form();            // the locale's guess until set
void platform_set_output_form(int form);
// Bytes that bypass the conversion (the probe's own UTF-8 test characters);
// they may wait to go out in one write with the next screen bytes.
void platform_write_raw(const char* bytes, size_t count);
// Bytes the break and signal handlers write to a terminal on the way out.
void platform_set_exit_bytes(const char* bytes);
long long platform_milliseconds();     // a monotonic clock
const char* platform_environment(const char* name);   // null when unset
