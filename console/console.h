// Console services over the platform (platform/platform.h): output, keyboard,
// formatter, clock, files and the terminal conversion.
//
// Escape sequences the system emits (all reach the terminal byte for byte):
//   ESC [ rr ; cc H    cursor to row rr, column cc, base point added; two digits
//                      each up to 99, all the digits of a larger one
//   ESC [ nn m         attribute nn as two digits: 00 reset, 07 reverse,
//                      30-37 foreground, 40-47 background colour
//   ESC [ 7 m          reverse video on  (inside the fixed help texts)
//   ESC [ 0 m          attributes off    (inside the fixed help texts)
//   ESC [ 2 J          clear the screen, before a redraw after a resize or fg,
//                      and around a help screen or the "?" screens
//   ESC [ ? 25 h       cursor visible, on the way out
//   ESC [ 6 n          cursor position report, asked by the terminal probe;
//                      the answer ESC [ row ; column R is never a key
//   ESC [ ? 1000 h     mouse button reports on (xterm-like terminals, MO=0: never)
//   ESC [ ? 1006 h     ... in SGR form: ESC [ < b ; column ; row M or m
//   ESC [ ? 1006 l     both off again, on every way out and before a stop
//   ESC [ ? 1000 l
//   BEL (0x07)         the hourly chime
//   BS ' ' BS          erase one column of the option input
//   CR LF              every line end of formatted output
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <ctime>

#include "platform/platform.h"

struct DateRecord {
    uint16_t year;     // full year, such as 1980
    uint16_t month;    // 1 to 12
    uint16_t day;      // 1 to 31
    uint16_t weekday;  // 0 = Sunday to 6 = Saturday
};

struct TimeRecord {
    uint8_t hours;       // 0 to 23
    uint8_t minutes;     // 0 to 59
    uint8_t seconds;     // 0 to 59
    uint8_t hundredths;  // 0 to 99
};

// ---- process-wide values shared by every subsystem ----

constexpr int LINE_BUFFER_SIZE = 256;
extern char* line_buffer;     // allocated first at start-up, never freed
extern int16_t verbose_flag;  // 1 when the command tail holds " /V "
extern int16_t base_column;   // screen origin moved by the B= setting
extern int16_t base_row;

// ---- screen output (output.cpp) ----
// Every byte goes into one process-wide buffer in program order; the buffer
// reaches standard output when full, before any wait and at the end.

void put_char(int c);                      // the low byte of c
void put_str(const char* s);               // bytes up to the NUL, untranslated
const char* put_line(const char* s);       // s, then CR LF; returns s
void put_crlf();
void put_repeat(int count, int c);         // c count times; nothing for count <= 0
// Decimal digits of value right-aligned into field[0..width-1]; positions left
// of the highest digit written keep their bytes; a value of 0 writes nothing.
char* store_digits(uint16_t value, char* field, int width);
char* color_seq(int code);                 // shared buffer: ESC [ nn m
// Attribute codes for color_seq.
constexpr int ATTR_NORMAL = 0;        // all attributes off
constexpr int ATTR_REVERSE = 7;       // reverse video
constexpr int ATTR_YELLOW = 33;       // yellow foreground
constexpr int ATTR_BLUE = 34;         // blue foreground
constexpr int ATTR_ON_CYAN = 46;      // cyan background
char* locate_seq(int column, int row);     // shared buffer: ESC [ rr ; cc H (more digits past 99)
// Formatted output on standard output, a text stream: every "\n" goes out as CR LF.
void print_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush_output();
void discard_output();   // drops what the buffer holds

// ---- formatted text (format.cpp) ----
// printf's conversions, flags, widths, precisions (bytes, so a precision can
// cut a two-byte character) and length modifiers, each taking its argument as
// the format check expects. A null %s prints "(NULL)". Writes at most
// capacity - 1 bytes and a NUL (capacity > 0); returns the full length the
// text would have.
int format_text_v(char* out, size_t capacity, const char* format, va_list args);
int format_text(char* out, size_t capacity, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
// The same into newly allocated memory (never freed by the caller's contract);
// null when memory is exhausted.
char* format_new_text(const char* format, ...) __attribute__((format(printf, 1, 2)));

// ---- keyboard (keyboard.cpp) ----
// Keys that terminals send as escape sequences arrive as one code above 255
// (0x100 + the DOS scan code), whatever the dialect (xterm, linux console,
// rxvt, tmux); a lone ESC stays 0x1B.
constexpr int KEY_F1 = 0x13B, KEY_F2 = 0x13C, KEY_F3 = 0x13D, KEY_F4 = 0x13E,
              KEY_F5 = 0x13F, KEY_F6 = 0x140, KEY_F7 = 0x141, KEY_F8 = 0x142,
              KEY_F9 = 0x143, KEY_F10 = 0x144;
constexpr int KEY_HOME = 0x147, KEY_UP = 0x148, KEY_PAGE_UP = 0x149,
              KEY_LEFT = 0x14B, KEY_RIGHT = 0x14D, KEY_END = 0x14F,
              KEY_DOWN = 0x150, KEY_PAGE_DOWN = 0x151, KEY_INSERT = 0x152,
              KEY_DELETE = 0x153, KEY_F11 = 0x185, KEY_F12 = 0x186;
// PgUp and PgDn with Ctrl or Shift (one code for both, as DOS gives Ctrl's).
constexpr int KEY_CTRL_PAGE_UP = 0x184, KEY_CTRL_PAGE_DOWN = 0x176;
constexpr int KEY_OTHER_SEQUENCE = 0x1FF;   // any other sequence, read whole
// Not a key: the terminal was resized, continued after ^Z, or turned out to
// want another output form. The screen has been cleared; the screen the user
// is on draws itself again in full.
constexpr int KEY_REDRAW = 0x200;

int read_key();                 // next key: a byte 0..255 or a code above; flushes and waits
int poll_key();                 // -1 when no key is waiting, else the key
// Flushes output and sleeps until a byte arrives or the wall clock leaves the
// second that read_time last saw (at once when it already has); the byte, if
// any, is kept for the next poll_key.
void wait_key_or_next_second();
// Forgets held bytes and a sequence cut off: a harness's next run starts clean.
void reset_keyboard();
// Ctrl-Z stops the program until fg here (not where SIGTSTP was left ignored).
bool stop_key_works();
// Whether the wrapper runs this menu confined (RUXMENU_CONFINED=1): there
// Ctrl-C ends the session, and the help says so.
bool confined_session();
// Mouse reports come as KEY_MOUSE only while a screen wants them (the main
// screen, the calendar); elsewhere (the option input, the help screens) they
// are dropped whole. Returns the previous choice.
bool take_mouse_reports(bool wanted);
// A typed character that has no Shift-JIS form (a UTF-8 terminal's emoji or
// euro sign) comes as KEY_NO_FORM only while a screen of typed text wants it
// (the option input, which takes it as '?'); elsewhere it is no key at all.
// Returns the previous choice.
constexpr int KEY_NO_FORM = 0x203;
bool take_unformed_characters(bool wanted);
struct MouseReport {
    int button;      // SGR button code: 0 left, 1 middle, 2 right, 64/65 the wheel; +4/8/16 modifiers, +32 motion
    int column;      // 1-based terminal position, base point included
    int row;
    bool pressed;    // false for a release
};
extern MouseReport last_mouse;   // the report of the latest KEY_MOUSE
constexpr int MOUSE_LEFT = 0, MOUSE_RIGHT = 2, MOUSE_WHEEL_UP = 64, MOUSE_WHEEL_DOWN = 65;
constexpr int MOUSE_MODIFIERS = 4 | 8 | 16;   // Shift, Alt, Ctrl
constexpr int MOUSE_MOTION = 32;

// ---- keys from input bytes (key_parser.cpp) ----
// A state machine fed with the input bytes and the idle time between them.
// A byte that follows ESC, or a byte of a sequence, within the sequence
// bound belongs to it; a sequence whose next byte does not come within it is
// cut off and discarded, and its tail arriving within the orphan bound after
// that is read and dropped too, never the keys of its letters and digits.
// Idle time that brings nothing is only more idle time, however it is cut up.
constexpr int KEY_SEQUENCE_BOUND_MS = 100;
constexpr int KEY_ORPHAN_BOUND_MS = 1000;
constexpr int KEY_PARSER_QUEUE = 4;
constexpr int KEY_PARSER_PARAMETERS = 4;
// Not a key: a cursor report ESC [ row ; column R, in report_row and report_column.
constexpr int KEY_CURSOR_REPORT = 0x201;
// Not a key: an SGR mouse report ESC [ < button ; column ; row M or m, its
// fields in mouse_button, mouse_column, mouse_row and mouse_pressed; or an
// old-style one, ESC [ M and three bytes (button, column, row, each + 32),
// given the same fields.
constexpr int KEY_MOUSE = 0x202;
struct KeyParser {
    int state = 0;
    int quiet_ms = 0;    // idle since the latest byte of an ESC or a sequence
    int tail_ms = 0;     // idle since a sequence was cut off
    int introducer = 0;  // '[' CSI, 'O' SS3, 'L' the linux console's ESC [ [
    int final = 0;
    int parameters[KEY_PARSER_PARAMETERS] = {};
    int count = 0;       // parameters seen
    int length = 0;      // bytes after the introducer
    bool marked = false;     // a private marker (< = > ?): a report, never a key
    bool mouse_marker = false;   // '<' right after ESC [: an SGR mouse report
    bool in_number = false;
    int keys[KEY_PARSER_QUEUE] = {};   // handed out, oldest first
    int key_count = 0;
    int report_row = 0, report_column = 0;
    int mouse_button = 0, mouse_column = 0, mouse_row = 0;
    bool mouse_pressed = false;   // M: pressed (or the wheel turned); m: released
    int payload[3] = {};     // the bytes of an old-style report ESC [ M b x y
    int payload_count = 0;
    int pressed_button = 0;  // of the latest old-style press: its release names none
};
void key_parser_reset(KeyParser* parser);
void key_parser_byte(KeyParser* parser, int byte);   // 0..255, or KEY_NO_FORM
void key_parser_idle(KeyParser* parser, long long milliseconds);
int key_parser_take(KeyParser* parser);   // the oldest key handed out, or -1
// Idle milliseconds after which an ESC or a sequence now waiting is settled
// (a lone ESC, or cut off); -1 when none waits.
int key_parser_wait_ms(const KeyParser* parser);

// ---- clock and date (clock_service.cpp) ----
void read_time(TimeRecord* record);
char* time_string(char* buffer);   // "hh:mm:ss.cc" into buffer[0..10], no terminator
void read_date(DateRecord* record);
// The records of a broken-down time; what every platform's clock hands back.
void fill_clock_records(const struct tm& t, int milliseconds, DateRecord* date,
                        TimeRecord* time);
extern int last_second_read;   // the second of the latest read_time, -1 before it
// Milliseconds until the wall clock leaves the second of the latest
// read_time (of this reading before any), just past the boundary; 0 when it
// has left it already.
int milliseconds_to_next_second();

// ---- files and the command line (files.cpp) ----
constexpr int FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr int DOS_FILE_NOT_FOUND = 2;
constexpr int DOS_PATH_NOT_FOUND = 3;
constexpr int DOS_NO_MORE_FILES = 18;
// 0 when an entry matches; otherwise 2 (no such file), 3 (no such directory)
// or 18 (a wildcard pattern that matches nothing). Mask 0 matches regular files
// only; FILE_ATTRIBUTE_DIRECTORY also matches directories.
int find_file(const char* name, int attributes);
// Windows paths also separate their directories with '\\'.
#ifdef _WIN32
constexpr bool BACKSLASH_SEPARATES_DIRECTORIES = true;
#else
constexpr bool BACKSLASH_SEPARATES_DIRECTORIES = false;
#endif
constexpr int COMMAND_TAIL_SIZE = 128;
constexpr int COMMAND_TAIL_TEXT_MAX = 126;
// The 128-byte command-tail area as DOS hands it over: length byte, each word
// after the program name preceded by one blank (at most 126 bytes), CR, zeros.
unsigned char* copy_command_tail(unsigned char* buffer);

// ---- text files (text_file.cpp) ----
// A file whose first 64 KiB are valid UTF-8 holding a multi-byte character,
// or that begins with a byte order mark, is read as UTF-8: every character
// reaches the reader as its CP932 bytes; one without a CP932 form as 〓 when
// it is wide, as '?' otherwise, and so is a broken sequence. Any other file
// is read byte for byte.
struct TextFile;
// Null when name is no regular file or cannot be opened; never blocks.
TextFile* open_text_file(const char* name);
// Reads no more than bytes of the file from its start, without verbose notes.
void bound_text_file(TextFile* file, long long bytes);
long long text_file_position(const TextFile* file);   // bytes of the file read so far
// What decided the encoding, for a check of the file; asked before the
// first line is read. foreign_offset: the first byte of the bytes that
// decide that is no part of a UTF-8 character (-1: none), on foreign_line.
struct TextEncoding {
    bool utf8;
    bool byte_order_mark;
    long long foreign_offset;
    int foreign_byte;
    int foreign_line;
    int utf8_characters;   // multi-byte characters valid as UTF-8
    int broken;            // bytes that break UTF-8
};
void describe_text_encoding(const TextFile* file, TextEncoding* encoding);
// The latest line of a UTF-8 file where a placeholder stands for a
// character without a CP932 form; 0 while there is none.
int text_file_placeholder_line(const TextFile* file);
// The file's own bytes of the latest line read from a UTF-8 file (a file name
// must keep them), or null for a file read byte for byte.
const char* text_file_source(TextFile* file);
// At most bound - 1 bytes up to and including the first "\n", then a NUL; CR
// bytes are dropped, 0x1A ends the file. Null at the end when nothing was read.
char* read_text_line(char* buffer, int bound, TextFile* file);
void close_text_file(TextFile* file);
// Replaces the file at path with text, every "\n" written as CR LF, through
// platform_replace_file (the old file or the new one whole). 0, or the errno value.
int replace_text_file(const char* path, const char* text);

// ---- answers to the wrapper (answer_output.cpp) ----
// Text for a shell script: the locale's codeset, and standard output whose
// every write and close is checked, for a one-shot answer outside the screen.
// Makes a full disk, a file size limit and a closed pipe failed writes that
// the answer reports, not signals that end the program unexplained.
void begin_answer();
// Chooses the conversion of Shift-JIS (from_utf8 false) or UTF-8 text into
// the codeset of the locale the environment names; the bytes pass unchanged
// when the two agree, under C or POSIX, or when iconv knows no conversion.
void start_answer_text(bool from_utf8);
// Writes text converted; a character with no form in the codeset, a broken
// one and one cut at the end of the text each become one '?', and what came
// before it is written once. False after a failed write.
// The same for the words typed at the option input (Shift-JIS), into the
// codeset the terminal was found to use when the finding is handed over
// (RUXMENU_TERMINAL), else the locale's.
void start_typed_answer_text();
bool answer_text(const char* text, size_t count);
bool answer_bytes(const char* bytes, size_t count);   // unconverted
// Flushes and closes standard output: 0, or the errno value of the first
// failed write or of the close.
int finish_answer();
// The same answer kept in this process's memory instead (standard output and
// the signals untouched), until take_answer_in_memory hands it over: 0 with
// the bytes in *text (malloc'd, *length of them), or the errno value.
void begin_answer_in_memory();
int take_answer_in_memory(char** text, size_t* length);

// ---- text helpers (text.cpp) ----
int compare_text(const char* a, const char* b);
int compare_text_n(const char* a, const char* b, int n);
int upper_byte(int c);
char* cut_at_newline(char* s);
int digit_value(const char* p);
char* find_byte(char* s, int c);
char* store_byte(char* p, int c);
// Standard decimal conversion: blanks and tabs skipped, one optional sign, then
// digits up to the first other byte; 16-bit result that wraps; 0 without digits.
int16_t decimal_value(const char* s);

// ---- the terminal as it is (terminal.cpp) ----
// Before the first frame: asks a terminal how it draws (the answer comes in
// as cursor reports, seen by the keyboard) and checks its size.
void start_terminal();
// A terminal that cannot place the cursor (TERM=dumb) cannot show the menu:
// true, after one plain line on it that says so. False (and nothing
// written) for any other terminal and for output that is no terminal.
bool refuse_dumb_terminal();
// A cursor report from the keyboard: ESC [ row ; column R.
void take_cursor_report(int row, int column);
// After a resize or a continue: true when the screen was cleared and must be
// drawn again; false while the terminal is too small (a notice shows instead
// and all other output is held back until it is large enough again).
bool screen_changed();
// True once, after a probe answer changed the output form: redraw.
bool take_probe_redraw();
// Waits (at most until the probe's bound) for cursor reports still to come,
// so that none reaches the next program as typed text.
void finish_probe();
// What an earlier start in this terminal found (RUXMENU_TERMINAL: "utf8",
// "utf8-wide", "sjis", or "none" when nothing answered): an output form,
// TERMINAL_SILENT, or TERMINAL_UNKNOWN when none is handed over. A start
// given it neither asks the terminal nor waits for its answers.
constexpr int TERMINAL_SILENT = -1;
constexpr int TERMINAL_UNKNOWN = -2;
int handed_terminal_form();
// Before anything is drawn: the output form of the finding handed over.
void use_terminal_finding();
// At the end, once the probe is settled: this start's finding into the file
// RUXMENU_TERMINAL_NOTE names, for the next starts; nothing when it did not ask.
void note_terminal_finding();
int probe_wait_ms();   // milliseconds the probe may still wait for reports; 0: none
bool output_muted();
// Colour reset and the whole screen cleared, for a screen drawn afresh.
void clear_screen();
// The lowest row a screen may use, base point taken off: the terminal's last
// (25 when its size is unknown).
int last_screen_row();
// The terminal-ready form of the exit position for the signal handlers: the
// row below what was drawn, or column 1 where text flowed.
void note_screen_row(int row);   // a cursor position was built for this row
void note_text_flow();           // a line end scrolled formatted text
void note_screen_cleared();
// A file's text shown on the screen: ESC that starts no colour or cursor
// sequence, and every other control byte but TAB and LF, becomes '?'.
char* neutralise_controls(char* text);
// A name or value from outside (the command line, a file name, a header
// value kept as the file holds it) as the screen may show it: a neutralised
// copy in a buffer that the next call reuses; "" when memory is exhausted.
const char* shown_text(const char* text);
// Bytes of text that fit in columns without cutting a two-byte character
// or a colour or cursor sequence (which takes no column) in half.
int fitting_length(const char* text, int columns);
// NO_COLOR set and not empty: colour codes 30-37 are left out and 40-47
// become reverse video, so what stood out still stands out.
extern bool no_colour;

// ---- help screens of our own (help_screen.cpp) ----
// The lines (a null one is left blank) from the top of a cleared screen,
// the first in reverse video, each cut to the smallest screen's width, until
// a key, which is consumed; a resize meanwhile draws them again. Leaves the
// screen cleared for the screen that comes back.
void show_help_screen(const char* const lines[], int count);

// ---- the mouse (mouse.cpp) ----
extern bool mouse_setting;   // MO=0: never ask for mouse reports
// With the first frame: asks a terminal of the xterm family (TERM xterm,
// screen, tmux, rxvt...) for button reports; nothing elsewhere.
void start_mouse();
void resume_mouse();   // asks again after the screen was retaken (fg)
void stop_mouse();     // reports off on the program's own way out
// What the exit bytes must hold to turn the reports off: "" when they are off.
const char* mouse_exit_bytes();
// The exit bytes made again after a mode changed.
void refresh_exit_bytes();

// ---- our own messages (messages.cpp) ----
// A message this program adds beyond its screens' texts (errors, notes, help,
// usage), written in English (ASCII) in the source: the user's language's
// form of it, from the catalog of the locale's LC_MESSAGES (po/*.po), or
// english itself. A format keeps its conversions in every language: a
// translation with others is not used.
// For the screen: Shift-JIS, which the screen's conversion carries to the terminal.
const char* own_text(const char* english) __attribute__((format_arg(1)));
// For standard error and for answers on standard output outside the screen:
// the codeset of the user's locale (english when that cannot show it).
const char* own_text_in_locale(const char* english) __attribute__((format_arg(1)));
// Whether two formats take the same arguments: the same conversions in the
// same order, their widths and flags aside. A translation that does not is
// never used, english is.
bool same_conversions(const char* format, const char* other);

// ---- the end of the program (output.cpp) ----
[[noreturn]] void end_program(int code);   // flushes output, restores the terminal
// A failure that must not pass for success: flushes the screen, resets the
// colour, prints "ruxmenu: <what>: <reason>" on standard error, ends. what is
// a message of our own (own_text_in_locale), its %s the path as shown.
[[noreturn]] void fail_program(const char* what, const char* path, int error_number);

constexpr int EXIT_LAUNCH_WRITTEN = 0;
constexpr int EXIT_BREAK = 1;
constexpr int EXIT_LAUNCH_FAILED = 2;
constexpr int EXIT_BACK = 5;   // Esc or a right click in a submenu: back to the menu that opened it
constexpr int EXIT_IDLE = 6;   // no key for the idle logout's minutes
