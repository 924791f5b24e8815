// Screen output on Windows. A console that interprets escape sequences itself
// (virtual-terminal processing, found by trying it) gets the bytes as they
// are; an older console gets them through a small interpreter of the
// sequences the program writes, onto the classic console functions:
//   ESC [ rr ; cc H   SetConsoleCursorPosition, row and column in the window
//   ESC [ nn m        SetConsoleTextAttribute: 0 reset, 7 reverse,
//                     30-37 foreground, 40-47 background (several with ';')
//   ESC [ ? 25 h / l  the cursor shown or hidden
//   ESC [ 2 J, ESC [ K  the window, or the line from the cursor, cleared
// Any other sequence is read whole and dropped. Text goes out as UTF-16
// converted from CP932, a two-byte character never split between writes.
// Anything that is not a console (a file, a pipe) gets the bytes untouched.
#include "console/console.h"
#include "console/terminal_encoding.h"
#include "platform/windows/windows_console.h"

namespace {

enum class Target { BYTES, TERMINAL, CLASSIC };
Target target = Target::BYTES;
HANDLE output = nullptr;
WORD original_attributes = 0x07;

// The interpreter's state between writes. The main thread has one; the exit
// path (the break key's, on the control handler's thread) starts one of its
// own, so that it neither goes on with a sequence or a character the main
// thread is in the middle of nor changes the state under it.
struct Sequence {
    int stage = 0;        // 0 text, 1 after ESC, 2 inside ESC [
    bool private_mode = false;
    int values[8] = {};
    int count = 0;        // values begun
};
struct Interpreter {
    Sequence sequence;
    int foreground = 7, background = 0;   // ANSI colour numbers
    bool reverse = false;
    unsigned char waiting_lead = 0;       // a lead byte whose trail is still to come
};
Interpreter screen;

[[noreturn]] void output_gone() { end_as_break(); }

void write_raw(const char* bytes, size_t count) {
    // --help and --version answer before start_output has chosen the handle.
    if (output == nullptr) output = GetStdHandle(STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD written = 0;
        DWORD part = count > 65536 ? 65536 : static_cast<DWORD>(count);
        if (!WriteFile(output, bytes, part, &written, nullptr) || written == 0) output_gone();
        bytes += written;
        count -= written;
    }
}

void write_wide(const wchar_t* text, int length) {
    while (length > 0) {
        DWORD written = 0;
        if (!WriteConsoleW(output, text, static_cast<DWORD>(length), &written, nullptr) ||
            written == 0)
            output_gone();
        text += written;
        length -= static_cast<int>(written);
    }
}

// A lead byte without its trail shows as '?', as on a UTF-8 terminal.
void write_lone_lead(Interpreter& s) {
    s.waiting_lead = 0;
    write_wide(L"?", 1);
}

// CP932 text to the console; a lead byte at the end waits for its trail.
void write_text(Interpreter& s, const char* bytes, size_t count) {
    wchar_t wide[2048];
    if (s.waiting_lead != 0 && count > 0) {
        if (!is_sjis_trail(static_cast<unsigned char>(bytes[0]))) {
            write_lone_lead(s);
        } else {
            char pair[2] = {static_cast<char>(s.waiting_lead), bytes[0]};
            s.waiting_lead = 0;
            write_wide(wide, MultiByteToWideChar(SHIFT_JIS, 0, pair, 2, wide, 2));
            bytes++;
            count--;
        }
    }
    while (count > 0) {
        size_t part = 0;
        bool lone = false;
        while (part < count && part < 2000 && !lone) {
            auto c = static_cast<unsigned char>(bytes[part]);
            if (!is_sjis_lead(c)) part++;
            else if (part + 1 < count && is_sjis_trail(static_cast<unsigned char>(bytes[part + 1]))) part += 2;
            else lone = true;
        }
        if (part > 0)
            write_wide(wide, MultiByteToWideChar(SHIFT_JIS, 0, bytes, static_cast<int>(part), wide, 2048));
        if (lone) {
            if (part + 1 == count) {   // the trail may come with the next write
                s.waiting_lead = static_cast<unsigned char>(bytes[part]);
                return;
            }
            write_wide(L"?", 1);
            part++;
        }
        bytes += part;
        count -= part;
    }
}

// ANSI colour numbers 0-7 (black red green yellow blue magenta cyan white)
// as the console's RGB bits.
WORD console_colour(int ansi) {
    return static_cast<WORD>(((ansi & 1) ? FOREGROUND_RED : 0) | ((ansi & 2) ? FOREGROUND_GREEN : 0) |
                             ((ansi & 4) ? FOREGROUND_BLUE : 0));
}

void apply_attributes(const Interpreter& s) {
    int front = s.reverse ? s.background : s.foreground;
    int back = s.reverse ? s.foreground : s.background;
    WORD intensity = original_attributes & (FOREGROUND_INTENSITY | BACKGROUND_INTENSITY);
    SetConsoleTextAttribute(output, static_cast<WORD>(console_colour(front) |
                                                      (console_colour(back) << 4) | intensity));
}

int ansi_from_console(WORD bits) {
    return ((bits & FOREGROUND_RED) ? 1 : 0) | ((bits & FOREGROUND_GREEN) ? 2 : 0) |
           ((bits & FOREGROUND_BLUE) ? 4 : 0);
}

void reset_attributes(Interpreter& s) {
    s.foreground = ansi_from_console(original_attributes);
    s.background = ansi_from_console(static_cast<WORD>(original_attributes >> 4));
    s.reverse = false;
}

void set_graphic_rendition(Interpreter& s) {
    const Sequence& q = s.sequence;
    for (int i = 0; i < (q.count > 0 ? q.count : 1); i++) {
        int v = q.values[i];
        if (v == 0) reset_attributes(s);
        else if (v == 7) s.reverse = true;
        else if (v == 27) s.reverse = false;
        else if (v >= 30 && v <= 37) s.foreground = v - 30;
        else if (v >= 40 && v <= 47) s.background = v - 40;
        else if (v == 39) s.foreground = ansi_from_console(original_attributes);
        else if (v == 49) s.background = ansi_from_console(static_cast<WORD>(original_attributes >> 4));
    }
    apply_attributes(s);
}

int value_or(const Sequence& q, int i, int fallback) {
    return i < q.count && q.values[i] > 0 ? q.values[i] : fallback;
}

// Cells from the cursor: the rest of its line, or the whole window.
void clear_cells(bool whole_window) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    COORD from = info.dwCursorPosition;
    DWORD cells = static_cast<DWORD>(info.dwSize.X - from.X);
    if (whole_window) {
        from = COORD{0, info.srWindow.Top};
        cells = static_cast<DWORD>(info.dwSize.X) * (info.srWindow.Bottom - info.srWindow.Top + 1);
    }
    DWORD done = 0;
    FillConsoleOutputCharacterW(output, L' ', cells, from, &done);
    FillConsoleOutputAttribute(output, info.wAttributes, cells, from, &done);
}

void move_cursor(const Sequence& q) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(output, &info)) return;
    int row = info.srWindow.Top + value_or(q, 0, 1) - 1;
    int column = info.srWindow.Left + value_or(q, 1, 1) - 1;
    if (row >= info.dwSize.Y) row = info.dwSize.Y - 1;
    if (column >= info.dwSize.X) column = info.dwSize.X - 1;
    SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

void show_cursor(bool shown) {
    CONSOLE_CURSOR_INFO info;
    if (!GetConsoleCursorInfo(output, &info)) return;
    info.bVisible = shown;
    SetConsoleCursorInfo(output, &info);
}

void run_sequence(Interpreter& s, char final_byte) {
    const Sequence& q = s.sequence;
    if (q.private_mode) {
        if (value_or(q, 0, 0) == 25 && (final_byte == 'h' || final_byte == 'l')) show_cursor(final_byte == 'h');
        return;
    }
    switch (final_byte) {
    case 'H':
    case 'f': move_cursor(q); break;
    case 'm': set_graphic_rendition(s); break;
    case 'J': if (value_or(q, 0, 0) == 2) clear_cells(true); break;
    case 'K': if (value_or(q, 0, 0) == 0) clear_cells(false); break;
    default: break;
    }
}

// One byte inside a sequence.
void take_sequence_byte(Interpreter& s, char c) {
    Sequence& q = s.sequence;
    if (q.stage == 1) {
        q = Sequence{};
        q.stage = c == '[' ? 2 : 0;   // ESC and one other byte: dropped whole
        return;
    }
    if (c >= '0' && c <= '9') {
        if (q.count == 0) q.count = 1;
        int& v = q.values[q.count - 1];
        if (v < 10000) v = v * 10 + (c - '0');
    } else if (c == ';') {
        if (q.count == 0) q.count = 1;
        if (q.count < 8) q.count++;
    } else if (c == '?' && q.count == 0) {
        q.private_mode = true;
    } else if (c >= 0x40 && c <= 0x7E) {
        q.stage = 0;
        run_sequence(s, c);
    }
}

void interpret(Interpreter& s, const char* bytes, size_t count) {
    size_t i = 0, start = 0;
    if (s.waiting_lead != 0 && count > 0 && s.sequence.stage == 0 &&
        is_sjis_trail(static_cast<unsigned char>(bytes[0])))
        i = 1;   // completes the character that waits; write_text pairs them
    for (; i < count; i++) {
        auto c = static_cast<unsigned char>(bytes[i]);
        if (s.sequence.stage != 0) {
            take_sequence_byte(s, static_cast<char>(c));
            start = i + 1;
        } else if (c == 0x1B) {
            write_text(s, bytes + start, i - start);
            if (s.waiting_lead != 0) write_lone_lead(s);
            s.sequence.stage = 1;
            start = i + 1;
        } else if (is_sjis_lead(c) && i + 1 < count && is_sjis_trail(static_cast<unsigned char>(bytes[i + 1]))) {
            i++;
        }
    }
    if (start < count) write_text(s, bytes + start, count - start);
}

void write_through(Interpreter& s, const char* bytes, size_t count) {
    if (target == Target::BYTES) write_raw(bytes, count);
    else if (target == Target::TERMINAL) write_text(s, bytes, count);
    else interpret(s, bytes, count);
}

// Virtual-terminal processing is only believed when a sequence written with
// it leaves the cursor where it was; a console that printed the sequence as
// text gets those cells cleared again.
bool terminal_sequences_work() {
    CONSOLE_SCREEN_BUFFER_INFO before, after;
    if (!GetConsoleScreenBufferInfo(output, &before)) return false;
    const wchar_t probe[] = L"\x1b[?25h";   // show the cursor: harmless when it works
    DWORD written = 0;
    WriteConsoleW(output, probe, 6, &written, nullptr);
    if (!GetConsoleScreenBufferInfo(output, &after)) return false;
    COORD from = before.dwCursorPosition, to = after.dwCursorPosition;
    if (from.X == to.X && from.Y == to.Y) return true;
    DWORD cells = static_cast<DWORD>((to.Y - from.Y) * after.dwSize.X + (to.X - from.X));
    if (to.Y < from.Y || cells > 64) cells = 6;   // scrolled: the probe's own cells
    SetConsoleCursorPosition(output, from);
    FillConsoleOutputCharacterW(output, L' ', cells, from, &written);
    FillConsoleOutputAttribute(output, before.wAttributes, cells, from, &written);
    return false;
}

[[noreturn]] void no_shift_jis() {
    platform_error(own_text_in_locale("ruxmenu: the console cannot show Japanese text: code page 932 is not available"));
    restore_console();
    ExitProcess(EXIT_LAUNCH_FAILED);
}

// The console to draw on, its colours as found.
void take_console(HANDLE console) {
    output = console;
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (GetConsoleScreenBufferInfo(output, &info)) original_attributes = info.wAttributes;
    screen = Interpreter{};
    reset_attributes(screen);
}

}  // namespace

void start_output() {
    HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    output = handle;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) ExitProcess(EXIT_BREAK);   // nowhere to show the menu
    DWORD mode = 0;
    if (!GetConsoleMode(handle, &mode)) return;   // a file or a pipe: the bytes themselves
    save_console_output(handle);
    if (!IsValidCodePage(SHIFT_JIS) || !SetConsoleOutputCP(SHIFT_JIS)) no_shift_jis();
    take_console(handle);
    // Line feeds stay line feeds, as the program writes CR LF itself.
    const DWORD terminal = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT |
                           ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
    if (SetConsoleMode(handle, terminal) && terminal_sequences_work()) {
        target = Target::TERMINAL;
        return;
    }
    start_interpreter(handle);
}

void start_interpreter(HANDLE console) {
    take_console(console);
    SetConsoleMode(console, ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT);
    target = Target::CLASSIC;
}

void platform_write(const char* bytes, size_t count) { write_through(screen, bytes, count); }

void write_apart(const char* bytes, size_t count) {
    Interpreter own;
    reset_attributes(own);
    write_through(own, bytes, count);
}

bool console_window_size(int* columns, int* rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (target == Target::BYTES || !GetConsoleScreenBufferInfo(output, &info)) return false;
    *columns = info.srWindow.Right - info.srWindow.Left + 1;
    *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

void finish_output() {
    if (screen.waiting_lead == 0 || target == Target::BYTES) return;
    write_lone_lead(screen);
}
