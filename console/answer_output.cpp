// Answers to the wrapper's questions: text in the locale's codeset on a
// standard output whose every write is checked, since a shell script runs
// what it gets and must know when it did not get all of it; or kept in
// memory, for ruxmenu-run, which asks in its own process.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "console/console.h"
#include "console/terminal_encoding.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <clocale>
#include <iconv.h>
#include <langinfo.h>
#endif

namespace {

constexpr char PLACEHOLDER = '?';

char buffer[65536];
size_t buffered = 0;
int write_error = 0;
bool source_utf8 = false;
#ifndef _WIN32
iconv_t conversion = (iconv_t)-1;   // none: the bytes pass as they are
#endif
// An answer kept in memory for this process instead of written out.
bool in_memory = false;
char* kept = nullptr;
size_t kept_length = 0;

// Appends the buffer to what is kept; false without memory.
bool keep_buffer() {
    char* grown = static_cast<char*>(realloc(kept, kept_length + buffered + 1));
    if (grown == nullptr) {
        write_error = ENOMEM;
        return false;
    }
    kept = grown;
    memcpy(kept + kept_length, buffer, buffered);
    kept_length += buffered;
    return true;
}

bool flush_buffer() {
    if (in_memory && write_error == 0) keep_buffer();
    for (size_t done = 0; !in_memory && done < buffered && write_error == 0;) {
        ssize_t n = write(STDOUT_FILENO, buffer + done, buffered - done);
        if (n > 0) done += static_cast<size_t>(n);
        else if (n == 0) write_error = EIO;
        else if (errno != EINTR) write_error = errno;
    }
    buffered = 0;
    return write_error == 0;
}

bool room_for(size_t count) { return sizeof buffer - buffered >= count || flush_buffer(); }

#ifndef _WIN32
bool is_one_of(const char* name, const char* const* names) {
    for (; *names != nullptr; names++)
        if (strcmp(name, *names) == 0) return true;
    return false;
}

// Bytes of the character at the start of text that has no form in the
// codeset, is broken, or is cut by the end: skipped as one.
size_t unconvertible_length(const unsigned char* text, size_t count) {
    if (source_utf8) {
        int length = utf8_character_length(text, count);
        return length > 0 ? static_cast<size_t>(length) : length < 0 ? count : 1;
    }
    return count >= 2 && is_sjis_lead(text[0]) && is_sjis_trail(text[1]) ? 2 : 1;
}

// iconv writes what it converted before it stops: that output stays, and the
// character it stopped at becomes one placeholder.
bool convert_text(const char* text, size_t count) {
    char* in = const_cast<char*>(text);
    size_t left = count;
    while (left > 0) {
        if (!room_for(16)) return false;
        char* out = buffer + buffered;
        size_t room = sizeof buffer - buffered;
        size_t result = iconv(conversion, &in, &left, &out, &room);
        buffered = static_cast<size_t>(out - buffer);
        if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
        size_t skip = unconvertible_length(reinterpret_cast<unsigned char*>(in), left);
        in += skip;
        left -= skip;
        if (!room_for(1)) return false;
        buffer[buffered++] = PLACEHOLDER;
        iconv(conversion, nullptr, nullptr, nullptr, nullptr);
    }
    // A stateful codeset goes back to its initial state at the end of each text.
    if (!room_for(16)) return false;
    char* out = buffer + buffered;
    size_t room = sizeof buffer - buffered;
    iconv(conversion, nullptr, nullptr, &out, &room);
    buffered = static_cast<size_t>(out - buffer);
    return true;
}
#endif

}  // namespace

void begin_answer() {
#ifndef _WIN32
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
#else
    _setmode(STDOUT_FILENO, _O_BINARY);   // the bytes as they are: no CR before each line feed
#endif
}

void start_answer_text(bool from_utf8) {
    source_utf8 = from_utf8;
#ifndef _WIN32
    static const char* const plain[] = {"ANSI_X3.4-1968", "ASCII", "US-ASCII", "POSIX", "", nullptr};
    static const char* const utf8[] = {"UTF-8", "utf8", nullptr};
    static const char* const sjis[] = {"CP932", "SHIFT_JIS", "SHIFT-JIS", "SJIS", "WINDOWS-31J", nullptr};
    if (conversion != (iconv_t)-1) iconv_close(conversion);
    conversion = (iconv_t)-1;
    if (setlocale(LC_CTYPE, "") == nullptr) return;
    const char* codeset = nl_langinfo(CODESET);
    if (is_one_of(codeset, plain) || is_one_of(codeset, from_utf8 ? utf8 : sjis)) return;
    conversion = iconv_open(codeset, from_utf8 ? "UTF-8" : "CP932");
#endif
}

void start_typed_answer_text() {
    int form = handed_terminal_form();
    if (form < 0) {
        start_answer_text(false);
        return;
    }
    source_utf8 = false;
#ifndef _WIN32
    if (conversion != (iconv_t)-1) iconv_close(conversion);
    // A Shift-JIS terminal's words pass as they were typed.
    conversion = form == OUTPUT_SJIS ? (iconv_t)-1 : iconv_open("UTF-8", "CP932");
#endif
}

bool answer_text(const char* text, size_t count) {
#ifndef _WIN32
    if (conversion != (iconv_t)-1) return convert_text(text, count);
#endif
    return answer_bytes(text, count);
}

bool answer_bytes(const char* bytes, size_t count) {
    while (count > 0) {
        if (!room_for(1)) return false;
        size_t part = sizeof buffer - buffered < count ? sizeof buffer - buffered : count;
        memcpy(buffer + buffered, bytes, part);
        buffered += part;
        bytes += part;
        count -= part;
    }
    return true;
}

void begin_answer_in_memory() {
    in_memory = true;
    free(kept);
    kept = nullptr;
    kept_length = 0;
    buffered = 0;
    write_error = 0;
}

int take_answer_in_memory(char** text, size_t* length) {
    flush_buffer();
    in_memory = false;
    int error = write_error;
    write_error = 0;
    *text = kept;
    *length = kept_length;
    kept = nullptr;
    kept_length = 0;
    if (error != 0 || *text != nullptr) return error;
    *text = static_cast<char*>(malloc(1));   // an empty answer
    return *text != nullptr ? 0 : ENOMEM;
}

int finish_answer() {
    flush_buffer();
    if (in_memory) return write_error;
    if (close(STDOUT_FILENO) != 0 && write_error == 0) write_error = errno;
    return write_error;
}
