// libFuzzer target for the terminal converter. Build and run from the source root:
//   clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -fno-exceptions -I. fuzz/fuzz_terminal_encoding.cpp console/terminal_encoding.cpp -o /tmp/fuzz_terminal_encoding
//   /tmp/fuzz_terminal_encoding -max_total_time=60 -max_len=4096
// (clang knows no CP932 execution charset; nothing here needs one.)
//
// The input is a Shift-JIS stream, cut into chunks by its own first byte, and
// the same bytes typed on a UTF-8 keyboard. Any broken rule aborts.
#include "console/terminal_encoding.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <vector>

namespace {

void require(bool ok, const char* rule) {
    if (ok) return;
    fprintf(stderr, "broken: %s\n", rule);
    abort();
}

int sjis_columns(const unsigned char* s, size_t n) {
    int columns = 0;
    for (size_t i = 0; i < n; i++) columns += s[i] >= 0x20 && s[i] != 0x7F;
    return columns;
}

// Terminal columns of s by the C library's own decoder; -1 for invalid UTF-8
// or a printable character without a width. Counts the characters in *count.
int terminal_columns(const char* s, size_t n, size_t* count) {
    mbstate_t state{};
    int columns = 0;
    *count = 0;
    for (size_t at = 0; at < n; (*count)++) {
        wchar_t c;
        size_t k = mbrtowc(&c, s + at, n - at, &state);
        if (k == (size_t)-1 || k == (size_t)-2 || c > 0x10FFFF) return -1;
        if (k == 0) k = 1;
        int width = wcwidth(c);
        if (width < 0 && c >= 0x20 && c != 0x7F) return -1;
        if (width > 0) columns += width;
        at += k;
    }
    return columns;
}

// Converts in chunks, each into a buffer of exactly the stated room so that
// the sanitizer sees any write past it.
std::vector<char> convert_in_chunks(const unsigned char* data, size_t n, uint32_t seed) {
    std::vector<char> out;
    SjisStream stream{};
    for (size_t at = 0; at < n;) {
        seed = seed * 1103515245u + 12345u;
        size_t chunk = seed >> 16 & 7 ? (seed >> 20) % 17 : (seed >> 20) % 600;
        if (chunk > n - at) chunk = n - at;
        std::vector<char> room(sjis_utf8_capacity(chunk));
        size_t written = sjis_to_utf8(&stream, data + at, chunk, room.data());
        require(written <= room.size(), "output within the stated room");
        out.insert(out.end(), room.begin(), room.begin() + written);
        at += chunk;
    }
    char tail[1];
    size_t last = sjis_to_utf8_finish(&stream, tail);
    out.insert(out.end(), tail, tail + last);
    return out;
}

void check_output(const unsigned char* data, size_t n) {
    std::vector<char> whole(sjis_utf8_capacity(n) + 1);
    SjisStream stream{};
    size_t length = sjis_to_utf8(&stream, data, n, whole.data());
    length += sjis_to_utf8_finish(&stream, whole.data() + length);
    std::vector<char> chunked = convert_in_chunks(data, n, n > 0 ? data[0] : 0);
    require(chunked.size() == length && std::equal(chunked.begin(), chunked.end(), whole.begin()),
            "the same output however the stream is cut");
    size_t characters;
    int columns = terminal_columns(whole.data(), length, &characters);
    require(columns >= 0, "valid UTF-8");
    require(columns == sjis_columns(data, n), "Shift-JIS column count kept");

    // Everything shown can be typed back: one Shift-JIS character per character.
    Utf8Stream typed{};
    size_t back = 0;
    for (size_t i = 0; i < length; i++) {
        unsigned char sjis[2];
        back += utf8_to_sjis(&typed, (unsigned char)whole[i], sjis) > 0;
    }
    require(back == characters, "every shown character has its Shift-JIS form");
}

void check_input(const unsigned char* data, size_t n) {
    Utf8Stream stream{};
    std::vector<unsigned char> typed_controls, got_controls;
    for (size_t i = 0; i < n; i++) {
        unsigned char out[2];
        int k = utf8_to_sjis(&stream, data[i], out);
        require(k >= TYPED_NO_FORM && k <= 2, "0 to 2 bytes per key, or a character without a form");
        if (data[i] < 0x20 || data[i] == 0x7F) typed_controls.push_back(data[i]);
        if (k == 2) {
            require((out[0] >= 0x81 && out[0] <= 0x9F) || (out[0] >= 0xE0 && out[0] <= 0xFC),
                    "a lead byte first");
            require(out[1] >= 0x40 && out[1] <= 0xFC && out[1] != 0x7F, "a trail byte second");
        } else if (k == 1) {
            require(out[0] < 0x80 || (out[0] >= 0xA1 && out[0] <= 0xDF), "a whole one-byte code");
            if (out[0] < 0x20 || out[0] == 0x7F) got_controls.push_back(out[0]);
        }
    }
    require(typed_controls == got_controls, "every control byte arrives, none made up");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    require(setlocale(LC_CTYPE, "C.UTF-8") != nullptr, "a C.UTF-8 locale");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_output(data, size);
    check_input(data, size);
    return 0;
}
