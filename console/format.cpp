// Formatted text: the small printf subset the system uses, with the console's
// own rule that a null string prints "(NULL)".
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/console.h"

namespace {

struct Sink {
    char* out;
    size_t capacity;
    size_t length;  // full length, may exceed what fits
};

void emit(Sink* sink, char c) {
    if (sink->length + 1 < sink->capacity) sink->out[sink->length] = c;
    sink->length++;
}

void emit_padded(Sink* sink, const char* text, size_t length, int width, bool left,
                 char pad) {
    size_t fill = width > 0 && static_cast<size_t>(width) > length ? width - length : 0;
    if (!left) {
        // Zero padding goes after the sign.
        if (pad == '0' && length > 0 && text[0] == '-') {
            emit(sink, '-');
            text++;
            length--;
        }
        for (size_t i = 0; i < fill; i++) emit(sink, pad);
    }
    for (size_t i = 0; i < length; i++) emit(sink, text[i]);
    if (left)
        for (size_t i = 0; i < fill; i++) emit(sink, ' ');
}

size_t number_text(char* digits, long value, unsigned base) {
    char reversed[24];
    size_t count = 0;
    bool negative = value < 0;
    unsigned long magnitude = negative ? 0UL - static_cast<unsigned long>(value)
                                       : static_cast<unsigned long>(value);
    do {
        reversed[count++] = "0123456789abcdef"[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    size_t length = 0;
    if (negative) digits[length++] = '-';
    while (count > 0) digits[length++] = reversed[--count];
    return length;
}

}  // namespace

int format_text_v(char* out, size_t capacity, const char* format, va_list args) {
    Sink sink{out, capacity, 0};
    for (const char* p = format; *p != '\0'; p++) {
        if (*p != '%') {
            emit(&sink, *p);
            continue;
        }
        p++;
        bool left = false;
        char pad = ' ';
        for (; *p == '-' || *p == '0'; p++) {
            if (*p == '-') left = true;
            else pad = '0';
        }
        if (left) pad = ' ';
        int width = 0;
        for (; *p >= '0' && *p <= '9'; p++) width = width * 10 + (*p - '0');
        int precision = -1;
        if (*p == '.') {
            precision = 0;
            for (p++; *p >= '0' && *p <= '9'; p++) precision = precision * 10 + (*p - '0');
        }
        char digits[24];
        switch (*p) {
        case 's': {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) text = "(NULL)";
            size_t length = strlen(text);
            if (precision >= 0 && length > static_cast<size_t>(precision)) length = precision;
            emit_padded(&sink, text, length, width, left, ' ');
            break;
        }
        case 'c':
            digits[0] = static_cast<char>(va_arg(args, int));
            emit_padded(&sink, digits, 1, width, left, ' ');
            break;
        case 'd':
            emit_padded(&sink, digits, number_text(digits, va_arg(args, int), 10), width,
                        left, pad);
            break;
        case 'x':
            emit_padded(&sink, digits, number_text(digits, va_arg(args, unsigned), 16),
                        width, left, pad);
            break;
        case '%':
            emit(&sink, '%');
            break;
        case '\0':
            p--;
            break;
        default:
            emit(&sink, '%');
            emit(&sink, *p);
        }
    }
    if (capacity > 0) out[sink.length < capacity ? sink.length : capacity - 1] = '\0';
    return static_cast<int>(sink.length);
}

int format_text(char* out, size_t capacity, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int length = format_text_v(out, capacity, format, args);
    va_end(args);
    return length;
}

char* format_new_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char probe[1];
    int length = format_text_v(probe, sizeof probe, format, args);
    va_end(args);
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr) return nullptr;
    va_start(args, format);
    format_text_v(text, static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    return text;
}
