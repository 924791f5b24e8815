// Screen output: one process-wide buffer that both the byte-wise writes and
// formatted output fill in program order.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

// Gathers screen bytes in a fixed buffer and hands them to the platform when it fills, on
// flush_output, or before the program ends. The put_ functions pass their bytes on unchanged,
// while print_text formats first and turns line feeds into CR LF on the way. While output is
// muted, both append helpers drop what they get. color_seq and locate_seq only build a sequence;
// the caller must print or copy it before the next call overwrites the shared array.
char* line_buffer = nullptr;
int16_t verbose_flag = 0;
int16_t base_column = 0;
int16_t base_row = 0;

namespace {

// Large enough that a whole main screen, even converted for a UTF-8
// terminal, leaves in a single write.
constexpr size_t OUTPUT_CAPACITY = 32768;
char output_buffer[OUTPUT_CAPACITY];
size_t output_used = 0;

char cursor_sequence[16] = "\x1b[00;00H";   // room for two five-digit positions
char colour_sequence[6] = "\x1b[00m";

void append_byte(char c) {
    if (output_muted()) return;
    if (output_used == OUTPUT_CAPACITY) flush_output();
    output_buffer[output_used++] = c;
}

// Splits input that outgrows the free room: with 32760 bytes used, a count of 20 copies 8,
// flushes, then copies the other 12.
void append_bytes(const char* bytes, size_t count) {
    if (output_muted()) return;
    while (count > 0) {
        if (output_used == OUTPUT_CAPACITY) flush_output();
        size_t room = OUTPUT_CAPACITY - output_used;
        size_t part = count < room ? count : room;
        memcpy(output_buffer + output_used, bytes, part);
        output_used += part;
        bytes += part;
        count -= part;
    }
}

// Standard output is a text stream: each line feed leaves as CR LF.
void append_text(const char* text, size_t length) {
    const char* end = text + length;
    while (text < end) {
        const char* newline = static_cast<const char*>(memchr(text, '\n', end - text));
        if (newline == nullptr) {
            append_bytes(text, end - text);
            return;
        }
        append_bytes(text, newline - text);
        append_bytes("\r\n", 2);
        // Once a line feed has gone out, the last cursor row no longer tells where drawing ended,
        // so the exit bytes must change.
        note_text_flow();
        text = newline + 1;
    }
}

// A position of a cursor sequence: two digits up to 99, the bytes every
// screen has always sent; a larger one (a wide terminal, a far base point)
// with all its digits. Returns the end.
char* store_position(uint16_t value, char* out) {
    int width = 2;
    for (unsigned rest = value; rest > 99; rest /= 10) width++;
    memset(out, '0', static_cast<size_t>(width));
    store_digits(value, out, width);
    return out + width;
}

}  // namespace

void flush_output() {
    if (output_used == 0) return;
    size_t count = output_used;
    // Cleared before the write, so a flush reached while the write runs finds nothing to send
    // twice.
    output_used = 0;
    platform_write(output_buffer, count);
}

void discard_output() { output_used = 0; }

void put_char(int c) { append_byte(static_cast<char>(c & 0xFF)); }

void put_str(const char* s) { append_bytes(s, strlen(s)); }

const char* put_line(const char* s) {
    put_str(s);
    put_crlf();
    return s;
}

void put_crlf() {
    append_bytes("\r\n", 2);
    note_text_flow();
}

void put_repeat(int count, int c) {
    for (int i = 0; i < count; i++) append_byte(static_cast<char>(c & 0xFF));
}

// Fills the field from the right and stops at value 0, so callers preset it with zeros: 7 in "00"
// gives "07". Digits beyond the width are lost (123 gives "23"), and no terminator is written.
char* store_digits(uint16_t value, char* field, int width) {
    for (int position = width - 1; value != 0 && position >= 0; position--) {
        field[position] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    return field;
}

char* color_seq(int code) {
    // Restores the whole template, since an earlier call may have emptied the string or left other
    // digits.
    memcpy(colour_sequence, "\x1b[00m", sizeof colour_sequence);
    if (no_colour && code >= 30 && code <= 37) {
        colour_sequence[0] = '\0';
        return colour_sequence;
    }
    // Without colour a background becomes reverse video (7), so highlighted areas still stand out.
    if (no_colour && code >= 40 && code <= 47) code = 7;
    store_digits(static_cast<uint16_t>(code), colour_sequence + 2, 2);
    return colour_sequence;
}

char* locate_seq(int column, int row) {
    // 16-bit sums that wrap, as the console positions always did.
    char* end = store_position(static_cast<uint16_t>(row + base_row), cursor_sequence + 2);
    *end++ = ';';
    end = store_position(static_cast<uint16_t>(column + base_column), end);
    *end++ = 'H';
    *end = '\0';
    note_screen_row(row + base_row);
    return cursor_sequence;
}

void print_text(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int length = format_text_v(small, sizeof small, format, args);
    va_end(args);
    if (static_cast<size_t>(length) < sizeof small) {
        append_text(small, length);
        return;
    }
    // Long texts (a title of a thousand bytes) are formatted in two passes.
    char* large = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (large == nullptr) {
        append_text(small, sizeof small - 1);
        return;
    }
    // The first pass used up the argument list, so it is started again.
    va_start(args, format);
    format_text_v(large, length + 1, format, args);
    va_end(args);
    append_text(large, length);
    free(large);
}

void end_program(int code) {
    finish_probe();   // its answers must not reach the next program as keys
    note_terminal_finding();
    flush_output();
    platform_exit(code);
}

void fail_program(const char* what, const char* path, int error_number) {
    put_str(color_seq(0));
    put_crlf();
    flush_output();
    char shown_what[768];
    // what is itself a format that receives the path, with control bytes already replaced.
    format_text(shown_what, sizeof shown_what, what, path != nullptr ? shown_text(path) : "");
    char message[1024];
    format_text(message, sizeof message, "ruxmenu: %s: %s", shown_what, platform_error_reason(error_number));
    platform_error(message);
    platform_exit(EXIT_LAUNCH_FAILED);
}
