// Keys on Windows. A console delivers key events (ReadConsoleInputW, the only
// reading that keeps every double-byte character): each typed character
// becomes its CP932 bytes, and the keys without one (arrows, function keys,
// Insert, Delete, Home, End, page keys) the sequences an xterm sends, which
// the keyboard layer reads as for a terminal; mouse events become the SGR
// reports an xterm sends. A redirected input is read as the bytes it holds.
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

enum class Source { NONE, CONSOLE, PIPE, FILE };
Source source = Source::NONE;
HANDLE input = nullptr;

bool window_resized = false;   // the console's window changed size since the last read
unsigned char queue[512];
size_t queue_next = 0, queue_end = 0;

void push_bytes(const char* bytes, size_t count) {
    if (queue_next == queue_end) queue_next = queue_end = 0;
    for (size_t i = 0; i < count && queue_end < sizeof queue; i++)
        queue[queue_end++] = static_cast<unsigned char>(bytes[i]);
}

struct KeySequence {
    WORD key;
    const char* bytes;
};
constexpr KeySequence KEY_SEQUENCES[] = {
    {VK_UP, "\x1b[A"},     {VK_DOWN, "\x1b[B"},   {VK_RIGHT, "\x1b[C"},  {VK_LEFT, "\x1b[D"},
    {VK_HOME, "\x1b[H"},   {VK_END, "\x1b[F"},    {VK_INSERT, "\x1b[2~"}, {VK_DELETE, "\x1b[3~"},
    {VK_PRIOR, "\x1b[5~"}, {VK_NEXT, "\x1b[6~"},  {VK_F1, "\x1bOP"},     {VK_F2, "\x1bOQ"},
    {VK_F3, "\x1bOR"},     {VK_F4, "\x1bOS"},     {VK_F5, "\x1b[15~"},   {VK_F6, "\x1b[17~"},
    {VK_F7, "\x1b[18~"},   {VK_F8, "\x1b[19~"},   {VK_F9, "\x1b[20~"},   {VK_F10, "\x1b[21~"},
    {VK_F11, "\x1b[23~"},  {VK_F12, "\x1b[24~"},
    // Keys a console may report without their character (wine's Esc).
    {VK_ESCAPE, "\x1b"},   {VK_RETURN, "\r"},    {VK_TAB, "\t"},       {VK_BACK, "\x08"},
};

const char* key_sequence(WORD key) {
    for (const KeySequence& k : KEY_SEQUENCES)
        if (k.key == key) return k.bytes;
    return nullptr;
}

// PgUp and PgDn with Shift or Ctrl as xterm sends them (the calendar's year
// keys); null for any other key.
const char* modified_page_sequence(const KEY_EVENT_RECORD& key) {
    const DWORD modifiers = SHIFT_PRESSED | LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;
    if ((key.dwControlKeyState & modifiers) == 0) return nullptr;
    if (key.wVirtualKeyCode == VK_PRIOR) return "\x1b[5;5~";
    if (key.wVirtualKeyCode == VK_NEXT) return "\x1b[6;5~";
    return nullptr;
}

// A character without a CP932 form (most emoji, many symbols) is dropped,
// as on a UTF-8 terminal; a surrogate half never has one.
void push_character(wchar_t character) {
    char bytes[4];
    BOOL defaulted = FALSE;
    int n = WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, &character, 1, bytes, sizeof bytes,
                                nullptr, &defaulted);
    if (n > 0 && !defaulted) push_bytes(bytes, static_cast<size_t>(n));
}

void take_key_event(const KEY_EVENT_RECORD& key) {
    wchar_t character = key.uChar.UnicodeChar;
    // Alt and a number on the keypad hand their character over when Alt is let go.
    if (!key.bKeyDown) {
        if (key.wVirtualKeyCode == VK_MENU && character != 0) push_character(character);
        return;
    }
    for (WORD i = 0; i < (key.wRepeatCount > 0 ? key.wRepeatCount : 1); i++) {
        const char* sequence = character != 0          ? nullptr
                               : modified_page_sequence(key) ? modified_page_sequence(key)
                                                             : key_sequence(key.wVirtualKeyCode);
        if (sequence != nullptr) {
            push_bytes(sequence, strlen(sequence));
        } else if (character != 0) {
            push_character(character);
        }
    }
}

DWORD mouse_buttons = 0;   // the buttons held at the last mouse event

// The console window's top left corner in the screen buffer.
SMALL_RECT console_window() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) return info.srWindow;
    return SMALL_RECT{0, 0, 0, 0};
}

void take_mouse_event(const MOUSE_EVENT_RECORD& event) {
    char report[64];
    size_t length = mouse_report(event, console_window(), &mouse_buttons, report);
    if (mouse_setting) push_bytes(report, length);   // MO=0: the mouse does nothing
}

// Takes the events that are waiting, without blocking.
void read_console_events() {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input, &waiting)) end_as_break();
    while (waiting > 0) {
        INPUT_RECORD records[64];
        DWORD got = 0;
        if (!ReadConsoleInputW(input, records, waiting < 64 ? waiting : 64, &got) || got == 0) end_as_break();
        for (DWORD i = 0; i < got; i++) {
            if (records[i].EventType == KEY_EVENT) take_key_event(records[i].Event.KeyEvent);
            if (records[i].EventType == MOUSE_EVENT) take_mouse_event(records[i].Event.MouseEvent);
            if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) window_resized = true;
        }
        waiting -= got < waiting ? got : waiting;
    }
}

// The end of the input ends the program, as the break key does.
[[noreturn]] void input_ended() {
    flush_output();
    platform_exit(EXIT_BREAK);
}

// What a pipe holds now; its end (the writer gone) is the end of the input.
void read_pipe() {
    DWORD available = 0;
    if (!PeekNamedPipe(input, nullptr, 0, nullptr, &available, nullptr)) input_ended();
    if (available == 0) return;
    char bytes[256];
    DWORD got = 0;
    if (!ReadFile(input, bytes, available < sizeof bytes ? available : sizeof bytes, &got, nullptr) || got == 0)
        input_ended();
    push_bytes(bytes, got);
}

void read_file_bytes() {
    char bytes[256];
    DWORD got = 0;
    if (!ReadFile(input, bytes, sizeof bytes, &got, nullptr) || got == 0) input_ended();
    push_bytes(bytes, got);
}

// Waits at most timeout_ms (for ever when negative) for something to read.
void wait_for_input(int timeout_ms) {
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        if (source == Source::CONSOLE) read_console_events();
        else if (source == Source::PIPE) read_pipe();
        else input_ended();   // no input at all
        if (queue_next < queue_end || window_resized) return;
        ULONGLONG now = GetTickCount64();
        if (timeout_ms >= 0 && now >= deadline) return;
        DWORD left = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(deadline - now);
        // A console's handle is signalled while events wait; a pipe is looked at
        // again after a short sleep, having no such signal.
        if (source == Source::CONSOLE) WaitForSingleObject(input, left);
        else Sleep(left < 20 ? left : 20);
    }
}

}  // namespace

size_t mouse_report(const MOUSE_EVENT_RECORD& event, const SMALL_RECT& window, DWORD* buttons, char* out) {
    int column = event.dwMousePosition.X - window.Left + 1;
    int row = event.dwMousePosition.Y - window.Top + 1;
    DWORD keys = event.dwControlKeyState;
    int modifiers = ((keys & SHIFT_PRESSED) ? 4 : 0) | ((keys & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) ? 8 : 0) |
                    ((keys & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) ? 16 : 0);
    if (column < 1 || row < 1 || (event.dwEventFlags & (MOUSE_MOVED | MOUSE_HWHEELED)) != 0) return 0;
    if (event.dwEventFlags & MOUSE_WHEELED) {
        bool away = static_cast<SHORT>(HIWORD(event.dwButtonState)) > 0;   // away from the user: up
        return static_cast<size_t>(snprintf(out, 64, "\x1b[<%d;%d;%dM", (away ? MOUSE_WHEEL_UP : MOUSE_WHEEL_DOWN) | modifiers,
                                            column, row));
    }
    // A press or a release (a double click's second press too), each button
    // that changed as a report of its own.
    const struct {
        DWORD bit;
        int code;
    } kinds[] = {{FROM_LEFT_1ST_BUTTON_PRESSED, MOUSE_LEFT}, {FROM_LEFT_2ND_BUTTON_PRESSED, 1},
                 {RIGHTMOST_BUTTON_PRESSED, MOUSE_RIGHT}};
    size_t length = 0;
    for (const auto& kind : kinds) {
        bool now = (event.dwButtonState & kind.bit) != 0;
        if (now == ((*buttons & kind.bit) != 0)) continue;
        length += static_cast<size_t>(snprintf(out + length, 64 - length, "\x1b[<%d;%d;%d%c", kind.code | modifiers,
                                               column, row, now ? 'M' : 'm'));
    }
    *buttons = event.dwButtonState;
    return length;
}

void start_input() {
    input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) return;   // closed: input has ended
    DWORD mode = 0;
    if (GetConsoleMode(input, &mode)) {
        save_console_input(input);
        SetConsoleCP(SHIFT_JIS);
        // Keys one by one without echo, the window's size changes and the
        // mouse (quick edit off, which would take the clicks); Ctrl-C stays
        // the break key.
        SetConsoleMode(input, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_MOUSE_INPUT | ENABLE_EXTENDED_FLAGS);
        source = Source::CONSOLE;
        return;
    }
    source = GetFileType(input) == FILE_TYPE_PIPE ? Source::PIPE : Source::FILE;
}

int platform_read_byte(int timeout_ms) {
    if (queue_next == queue_end) {
        if (source == Source::FILE) read_file_bytes();
        else wait_for_input(timeout_ms);
    }
    if (queue_next == queue_end && window_resized) {
        window_resized = false;
        return PLATFORM_SCREEN_CHANGED;
    }
    if (queue_next == queue_end) return -1;
    return queue[queue_next++];
}
