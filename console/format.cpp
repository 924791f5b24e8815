// Formatted text: printf's conversions, with the console's own rule that a
// null string prints "(NULL)". Every conversion the compiler's format check
// admits takes its argument of the matching size, so a format the check lets
// through can never read the wrong argument.
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <type_traits>

#include "console/console.h"

namespace {

// Bounded output that keeps counting past its end. What is stored stays below capacity, while
// length grows with every character, so one pass yields both the cut text and the size a full copy
// needs.
struct Sink {
    char* out;
    size_t capacity;
    size_t length;  // full length, may exceed what fits
};

// One conversion as written: %[flags][width][.precision][length]conversion.
struct Directive {
    // The flags may come in any order and repeat without effect. read_directive clears zero when
    // left is set, so the emitters do not meet both at once.
    bool left = false, plus = false, space = false, alternate = false, zero = false;
    int width = 0;
    int precision = -1;   // -1: none given
    char length = ' ';    // ' ' none, 'H' hh, 'h', 'l', 'q' ll, 'j', 'z', 't', 'L'
    char conversion = '\0';
};

// The test holds back one byte for the terminating NUL: with capacity 4, characters 0 to 2 are
// stored and later ones only counted. Written as length + 1 < capacity, it also stores nothing for
// capacity 0, where capacity - 1 would wrap around.
void emit(Sink* sink, char c) {
    if (sink->length + 1 < sink->capacity) sink->out[sink->length] = c;
    sink->length++;
}

void emit_run(Sink* sink, const char* text, size_t length) {
    for (size_t i = 0; i < length; i++) emit(sink, text[i]);
}

void emit_fill(Sink* sink, size_t count, char c) {
    for (size_t i = 0; i < count; i++) emit(sink, c);
}

// Padding still missing for text of this length: width 8 and length 5 give 3, width 3 and length 5
// give 0. The comparison comes before the subtraction because an unsigned difference would wrap to
// a huge count.
size_t fill_for(const Directive& directive, size_t length) {
    return directive.width > 0 && static_cast<size_t>(directive.width) > length ? directive.width - length : 0;
}

// Pads with blanks on one side only. The '0' flag has no effect here; zero filling belongs to
// emit_number, which must put the zeros after the sign.
void emit_padded(Sink* sink, const char* text, size_t length, const Directive& directive) {
    size_t fill = fill_for(directive, length);
    if (!directive.left) emit_fill(sink, fill, ' ');
    emit_run(sink, text, length);
    if (directive.left) emit_fill(sink, fill, ' ');
}

// Works through a pointer to the caller's va_list, so the argument taken here stays taken. A '*'
// width is read before a '*' precision, and both before the value itself, which is the order
// printf's callers pass them in.
int star_value(va_list* args) { return va_arg(*args, int); }

// Reads the flags, width, precision and length of the conversion at *p,
// leaving *p on the conversion byte.
Directive read_directive(const char** p, va_list* args) {
    Directive directive;
    for (;; ++*p) {
        char c = **p;
        if (c == '-') directive.left = true;
        else if (c == '0') directive.zero = true;
        else if (c == '+') directive.plus = true;
        else if (c == ' ') directive.space = true;
        else if (c == '#') directive.alternate = true;
        else break;
    }
    // A negative width from an argument means the '-' flag plus its absolute value: "%*d" with -6
    // and 42 prints 42 and four blanks.
    if (**p == '*') {
        directive.width = star_value(args);
        if (directive.width < 0) {
            directive.left = true;
            directive.width = -directive.width;
        }
        ++*p;
    }
    for (; **p >= '0' && **p <= '9'; ++*p) directive.width = directive.width * 10 + (**p - '0');
    // A point with no digits after it means precision 0, not a missing precision; only a negative
    // '*' argument returns to -1.
    if (**p == '.') {
        ++*p;
        directive.precision = 0;
        if (**p == '*') {
            directive.precision = star_value(args);
            if (directive.precision < 0) directive.precision = -1;
            ++*p;
        }
        for (; **p >= '0' && **p <= '9'; ++*p) directive.precision = directive.precision * 10 + (**p - '0');
    }
    const char* lengths = "hljztLq";
    // strchr also finds the terminating NUL of its string, so the end of the format must be ruled
    // out first. Otherwise a format ending in "%5" would match, and *p would step past its end.
    if (**p != '\0' && strchr(lengths, **p) != nullptr) {
        directive.length = **p;
        ++*p;
        // Only 'h' and 'l' may be doubled. The pair folds into one letter, so "ll" and a plain 'q'
        // take the same path from here on.
        if ((directive.length == 'h' || directive.length == 'l') && **p == directive.length) {
            directive.length = directive.length == 'h' ? 'H' : 'q';
            ++*p;
        }
    }
    // Must follow the width, since a negative '*' width can set left as well. Left-justified
    // numbers are filled with blanks on the right; zeros there would change the value shown.
    if (directive.left) directive.zero = false;
    directive.conversion = **p;
    return directive;
}

// Types shorter than int arrive promoted to int, so they are fetched as int and then narrowed:
// "%hhd" with 300 prints 44. The other lengths must be fetched in their own type, or the arguments
// after them would be read from the wrong place.
long long signed_argument(char length, va_list* args) {
    switch (length) {
    case 'H': return static_cast<signed char>(va_arg(*args, int));
    case 'h': return static_cast<short>(va_arg(*args, int));
    case 'l': return va_arg(*args, long);
    case 'q': case 'L': return va_arg(*args, long long);
    case 'j': return va_arg(*args, intmax_t);
    case 'z': return va_arg(*args, ptrdiff_t);   // the signed type of size_t's width
    case 't': return va_arg(*args, ptrdiff_t);
    default: return va_arg(*args, int);
    }
}

// The unsigned twin of signed_argument, narrowing the same way: "%hhu" with -1 prints 255.
unsigned long long unsigned_argument(char length, va_list* args) {
    switch (length) {
    case 'H': return static_cast<unsigned char>(va_arg(*args, unsigned));
    case 'h': return static_cast<unsigned short>(va_arg(*args, unsigned));
    case 'l': return va_arg(*args, unsigned long);
    case 'q': case 'L': return va_arg(*args, unsigned long long);
    case 'j': return va_arg(*args, uintmax_t);
    case 'z': return va_arg(*args, size_t);
    case 't': return static_cast<unsigned long long>(va_arg(*args, ptrdiff_t));
    default: return va_arg(*args, unsigned);
    }
}

// Digits of magnitude in base, at least precision of them (none for a zero
// value with precision 0); returns their count.
size_t digits_of(char* digits, unsigned long long magnitude, unsigned base, bool upper,
                 int precision) {
    const char* symbols = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    // Digits come out lowest first and are turned round below. Octal needs the most room, 22
    // digits for a 64-bit value.
    char reversed[24];
    size_t count = 0;
    for (; magnitude != 0; magnitude /= base) reversed[count++] = symbols[magnitude % base];
    // Without a precision at least one digit is asked for, so zero prints as "0". Precision 0 asks
    // for none and leaves zero empty, as the loop above produces no digit for it. Precision 5 with
    // 42 puts three zeros in front, "00042".
    size_t minimum = precision < 0 ? 1 : static_cast<size_t>(precision);
    size_t length = 0;
    for (size_t i = count; i < minimum; i++) digits[length++] = '0';
    while (count > 0) digits[length++] = reversed[--count];
    return length;
}

// Sign or base prefix, then zeros (the '0' flag without a precision) or
// blanks up to the width, then the digits.
void emit_number(Sink* sink, const Directive& directive, const char* prefix, const char* digits,
                 size_t length) {
    // The prefix counts towards the width: "%+06d" with 42 has two digits and a sign, so three
    // zeros go between them, "+00042". With "%+6d" the three blanks go before the sign instead.
    size_t prefix_length = strlen(prefix);
    size_t fill = fill_for(directive, prefix_length + length);
    // A given precision already sets the number of digits, so it turns the '0' flag off and the
    // fill becomes blanks.
    bool zeros = directive.zero && directive.precision < 0;
    if (!directive.left && !zeros) emit_fill(sink, fill, ' ');
    emit_run(sink, prefix, prefix_length);
    if (zeros) emit_fill(sink, fill, '0');
    emit_run(sink, digits, length);
    if (directive.left) emit_fill(sink, fill, ' ');
}

void emit_integer(Sink* sink, const Directive& directive, va_list* args) {
    char digits[96];   // a precision beyond this is cut
    Directive shown = directive;
    // Keeps digits_of inside the buffer: it writes the larger of the precision and the digit
    // count, hence at most 64 characters here. The prefix is emitted separately and needs no room
    // in it.
    if (shown.precision > 64) shown.precision = 64;
    char c = directive.conversion;
    const char* prefix = "";
    unsigned long long magnitude;
    if (c == 'd' || c == 'i') {
        long long value = signed_argument(directive.length, args);
        // Negated as unsigned, because the most negative long long has no positive counterpart and
        // negating it as signed would overflow. For -5 the result is 5, and the sign travels in
        // the prefix.
        magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                              : static_cast<unsigned long long>(value);
        prefix = value < 0 ? "-" : directive.plus ? "+" : directive.space ? " " : "";
    } else {
        magnitude = unsigned_argument(directive.length, args);
    }
    unsigned base = c == 'o' ? 8 : (c == 'x' || c == 'X') ? 16 : 10;
    size_t length = digits_of(digits, magnitude, base, c == 'X', shown.precision);
    // Zero gets no "0x", so "%#x" with 0 prints "0".
    if (directive.alternate && base == 16 && magnitude != 0) prefix = c == 'X' ? "0X" : "0x";
    // The '#' flag promises a leading zero in octal, added only where the digits lack one: 8 gives
    // "010", but "%#.3o" with 8 already has it. "%#.0o" with 0 has no digits at all and still
    // prints "0".
    if (directive.alternate && base == 8 && (length == 0 || digits[0] != '0')) prefix = "0";
    emit_number(sink, shown, prefix, digits, length);
}

void emit_pointer(Sink* sink, const Directive& directive, va_list* args) {
    void* pointer = va_arg(*args, void*);
    if (pointer == nullptr) {
        // Goes through the text padding, so a null pointer is filled with blanks even under the
        // '0' flag.
        emit_padded(sink, "(nil)", 5, directive);
        return;
    }
    char digits[24];
    size_t length = digits_of(digits, reinterpret_cast<uintptr_t>(pointer), 16, false, -1);
    emit_number(sink, directive, "0x", digits, length);
}

// One floating-point or wide-character value, fetched once.
struct LibraryValue {
    // Only one of these members is set for a conversion. emit_by_library and library_text choose
    // it by the same tests in the same order; a change to one must be made in the other.
    long double long_real;
    double real;
    wint_t wide_char;
    const wchar_t* wide_text;
};

// Separate calls because a variadic argument must have exactly the type the format names. Returns
// the full length snprintf reports even when room is too small, which lets the caller measure and
// then repeat.
int library_text(char* out, size_t room, const char* format, const Directive& directive,
                 const LibraryValue& value) {
    int width = directive.width, precision = directive.precision;
    if (directive.conversion == 'c') return snprintf(out, room, format, width, precision, value.wide_char);
    if (directive.conversion == 's') return snprintf(out, room, format, width, precision, value.wide_text);
    if (directive.length == 'L') return snprintf(out, room, format, width, precision, value.long_real);
    return snprintf(out, room, format, width, precision, value.real);
}

// Floating point and wide characters: the C library formats the one value.
void emit_by_library(Sink* sink, const Directive& directive, va_list* args) {
    // The argument is fetched into a variable because the text may be formatted twice, and a
    // second va_arg would take the next argument instead.
    LibraryValue value{};
    // wint_t is narrower than int on Windows, so it arrives promoted.
    using PromotedWint = std::conditional_t<(sizeof(wint_t) < sizeof(int)), int, wint_t>;
    if (directive.conversion == 'c') value.wide_char = static_cast<wint_t>(va_arg(*args, PromotedWint));
    else if (directive.conversion == 's') value.wide_text = va_arg(*args, const wchar_t*);
    else if (directive.length == 'L') value.long_real = va_arg(*args, long double);
    else value.real = va_arg(*args, double);
    // Holds at most ten characters and the NUL, since '-' and '0' exclude each other. Width and
    // precision are passed through "*.*" rather than written as digits, so their size cannot
    // matter here; a precision of -1 counts as not given.
    char format[16];
    snprintf(format, sizeof format, "%%%s%s%s%s%s*.*%s%c", directive.left ? "-" : "",
             directive.plus ? "+" : "", directive.space ? " " : "", directive.alternate ? "#" : "",
             directive.zero ? "0" : "", directive.length == 'L' ? "L" : directive.length == 'l' ? "l" : "",
             directive.conversion);
    // Most values fit here and need no allocation. A longer one, such as "%f" with 1e200 at 208
    // characters, is measured by this first call and formatted again in a block of its exact size.
    char small[128];
    int length = library_text(small, sizeof small, format, directive, value);
    if (length <= 0) return;   // a wide character without a form here prints nothing
    if (static_cast<size_t>(length) < sizeof small) {
        emit_run(sink, small, static_cast<size_t>(length));
        return;
    }
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    // Without memory the conversion prints nothing and adds nothing to the length, but its
    // argument is consumed, so later conversions still line up.
    if (text == nullptr) return;
    library_text(text, static_cast<size_t>(length) + 1, format, directive, value);
    emit_run(sink, text, static_cast<size_t>(length));
    free(text);
}

// %n: the count of bytes so far, into an object of the length's size.
void store_count(char length, va_list* args, size_t count) {
    switch (length) {
    case 'H': *va_arg(*args, signed char*) = static_cast<signed char>(count); break;
    case 'h': *va_arg(*args, short*) = static_cast<short>(count); break;
    case 'l': *va_arg(*args, long*) = static_cast<long>(count); break;
    case 'q': *va_arg(*args, long long*) = static_cast<long long>(count); break;
    case 'j': *va_arg(*args, intmax_t*) = static_cast<intmax_t>(count); break;
    case 'z': *va_arg(*args, size_t*) = count; break;
    case 't': *va_arg(*args, ptrdiff_t*) = static_cast<ptrdiff_t>(count); break;
    default: *va_arg(*args, int*) = static_cast<int>(count);
    }
}

void emit_text(Sink* sink, const Directive& directive, va_list* args) {
    const char* text = va_arg(*args, const char*);
    if (text == nullptr) text = "(NULL)";
    size_t length = strlen(text);
    if (directive.precision >= 0 && length > static_cast<size_t>(directive.precision)) length = directive.precision;
    emit_padded(sink, text, length, directive);
}

// One conversion; false for a byte that is none, printed as written.
bool emit_conversion(Sink* sink, Directive directive, va_list* args, int error_number) {
    // Rewritten in the by-value copy before the switch, so both names share the wide path below.
    if (directive.conversion == 'C' || directive.conversion == 'S') {   // old names of %lc and %ls
        directive.conversion = directive.conversion == 'C' ? 'c' : 's';
        directive.length = 'l';
    }
    switch (directive.conversion) {
    case 'm': {   // the text of errno, no argument
        const char* text = strerror(error_number);
        emit_padded(sink, text, strlen(text), directive);
        return true;
    }
    case 's':
        if (directive.length == 'l') emit_by_library(sink, directive, args);
        else emit_text(sink, directive, args);
        return true;
    case 'c': {
        if (directive.length == 'l') {
            emit_by_library(sink, directive, args);
            return true;
        }
        // A char arrives promoted to int. Its length is given as 1 rather than measured, so a zero
        // byte is emitted and counted like any other.
        char byte = static_cast<char>(va_arg(*args, int));
        emit_padded(sink, &byte, 1, directive);
        return true;
    }
    case 'd': case 'i': case 'u': case 'o': case 'x': case 'X':
        emit_integer(sink, directive, args);
        return true;
    case 'p':
        emit_pointer(sink, directive, args);
        return true;
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A':
        emit_by_library(sink, directive, args);
        return true;
    case 'n':
        // Counts the characters produced so far, including those that did not fit in the buffer.
        store_count(directive.length, args, sink->length);
        return true;
    case '%':
        emit(sink, '%');
        return true;
    default:
        return false;
    }
}

}  // namespace

// Returns the full length without the NUL, as snprintf does; a result of capacity or more means
// the text was cut.
int format_text_v(char* out, size_t capacity, const char* format, va_list args) {
    Sink sink{out, capacity, 0};
    // Saved before any conversion runs, since the library calls made on the way may change errno
    // and "%m" must show the caller's value.
    int error_number = errno;
    va_list rest;
    // The helpers advance the list through a pointer. A va_list parameter may have decayed from an
    // array type, so its address would not be a va_list pointer; the local copy's is, and the
    // caller's list stays where it was.
    va_copy(rest, args);
    for (const char* p = format; *p != '\0'; p++) {
        if (*p != '%') {
            emit(&sink, *p);
            continue;
        }
        p++;
        Directive directive = read_directive(&p, &rest);
        if (directive.conversion == '\0') {
            // The format ended inside a conversion. p stands on the NUL, and one step back lets
            // the loop's own increment land on it again instead of beyond it. The unfinished
            // conversion prints nothing.
            p--;
        } else if (!emit_conversion(&sink, directive, &rest, error_number)) {
            emit(&sink, '%');
            emit(&sink, *p);
        }
    }
    va_end(rest);
    // The NUL goes after the text or, when the text was cut, into the last byte: with capacity 10,
    // length 4 ends at index 4 and length 15 at index 9. Capacity 0 leaves out untouched.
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

// Formats twice: once into a single byte, which only measures, then into a block of exactly that
// length plus the NUL. The caller owns the result and releases it with free; it is null when
// memory runs out.
char* format_new_text(const char* format, ...) {
    va_list args;
    va_start(args, format);
    char probe[1];
    int length = format_text_v(probe, sizeof probe, format, args);
    va_end(args);
    char* text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
    if (text == nullptr) return nullptr;
    // The list was ended after the measuring pass, so it must be started again to read the same
    // arguments from the first one.
    va_start(args, format);
    format_text_v(text, static_cast<size_t>(length) + 1, format, args);
    va_end(args);
    return text;
}
