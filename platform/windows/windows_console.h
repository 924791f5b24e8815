// What the pieces of the Windows platform share: the console as found at the
// start, so that every way out can give it back, and the CP932 conversions
// at the system's edge (the program's own bytes are always CP932).
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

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

// ---- files (files.cpp) ----
// An open file kept for platform_read_file: its handle number, or -1 (and
// the file closed) when the table is full.
int keep_open_file(HANDLE file);
// The file behind a handle number of platform_open_file; null for none.
HANDLE open_file_handle(int handle);
// UTF-16 to CP932 in newly allocated memory (free() it), '?' for a character
// without a CP932 form; null when memory is exhausted.
char* narrow_text(const wchar_t* text);

// ---- mouse events (input.cpp) ----
// A console's mouse event as the SGR report an xterm sends for it (ESC [ <
// button ; column ; row M or m, the position counted from the window's top
// left corner), so that the keyboard layer reads clicks and the wheel as on a
// terminal. *buttons: the buttons held before, updated. The report's length
// in out (room for 64 bytes), 0 for an event without one (a move).
size_t mouse_report(const MOUSE_EVENT_RECORD& event, const SMALL_RECT& window, DWORD* buttons, char* out);

// ---- message catalogs (catalog.cpp) ----
// A catalog as msgfmt writes it (a .mo file, either byte order), over bytes
// the caller keeps.
struct MessageCatalog {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    bool swapped = false;       // written in the other byte order
    uint32_t count = 0;         // messages
    uint32_t originals = 0;     // offsets of the two tables
    uint32_t translations = 0;
};
// False (and an empty catalog) for bytes that are no catalog or whose tables
// do not lie in them.
bool open_message_catalog(MessageCatalog* catalog, const unsigned char* bytes, size_t size);
// The place of the message english among the catalog's, or -1.
int catalog_index(const MessageCatalog* catalog, const char* english);
// The translation at index (its bytes as the catalog holds them), or null for
// none, an empty one, or one that runs out of the file.
const char* catalog_translation(const MessageCatalog* catalog, int index);
// The console's output code page as the program found it (the system's
// ANSI code page without a console).
UINT console_page_as_found();
