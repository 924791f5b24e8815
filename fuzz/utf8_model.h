// The bytes a reader must see of a file, worked out apart from the text-file
// layer: a UTF-8 file (a byte order mark, or a first 64 KiB of valid UTF-8
// that holds a multi-byte character) as CP932, character by character through
// iconv, with 〓 for a wide and '?' for a narrow character without a CP932
// form and '?' for every broken sequence; any other file as it is.
#pragma once

#include <iconv.h>

#include <string>

#include "console/terminal_encoding.h"

namespace utf8_model {

// Length of a well-formed character at s (n bytes left); 0 broken; -(valid
// bytes) when cut short by the end.
inline int character(const unsigned char* s, size_t n) {
    unsigned b = s[0];
    int length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3
               : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    for (int i = 1; i < length; i++) {
        if (static_cast<size_t>(i) == n) return -i;
        unsigned low = 0x80, high = 0xBF, c = s[i];
        if (i == 1 && b == 0xE0) low = 0xA0;
        if (i == 1 && b == 0xED) high = 0x9F;
        if (i == 1 && b == 0xF0) low = 0x90;
        if (i == 1 && b == 0xF4) high = 0x8F;
        if (c < low || c > high) return -i;
    }
    return length;
}

inline bool is_utf8(const unsigned char* s, size_t n) {
    if (n >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF) return true;
    if (n > 65536) n = 65536;
    bool multi = false;
    for (size_t i = 0; i < n;) {
        int length = character(s + i, n - i);
        // A character cut by the end of the bytes is no fault; a broken one is.
        if (length <= 0) return length < 0 && i + static_cast<size_t>(-length) == n && multi;
        multi = multi || length > 1;
        i += static_cast<size_t>(length);
    }
    return multi;
}

inline std::string cp932_of(const unsigned char* s, int n) {
    static iconv_t cd = iconv_open("CP932", "UTF-8");
    char in[4], out[8];
    for (int i = 0; i < n; i++) in[i] = static_cast<char>(s[i]);
    char* from = in;
    char* to = out;
    size_t left = static_cast<size_t>(n), room = sizeof out;
    size_t result = iconv(cd, &from, &left, &to, &room);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string converted(out, static_cast<size_t>(to - out));
    bool printable_one = converted.size() == 1 && ((converted[0] >= 0x20 && converted[0] < 0x7F) ||
                         (static_cast<unsigned char>(converted[0]) >= 0xA1 &&
                          static_cast<unsigned char>(converted[0]) <= 0xDF));
    if (result == static_cast<size_t>(-1) || left != 0 || !(printable_one || converted.size() == 2))
        return "";
    return converted;
}

inline std::string reader_bytes(const char* data, size_t size) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
    if (!is_utf8(s, size)) return std::string(data, size);
    size_t i = size >= 3 && s[0] == 0xEF && s[1] == 0xBB && s[2] == 0xBF ? 3 : 0;
    std::string out;
    while (i < size) {
        int length = character(s + i, size - i);
        if (length == 1) {
            out += data[i++];
            continue;
        }
        if (length <= 0) {
            out += '?';
            i += length == 0 ? 1 : static_cast<size_t>(-length);
            continue;
        }
        std::string converted = cp932_of(s + i, length);
        if (converted.empty())
            converted = is_wide_character(utf8_code_point(s + i, length)) ? "\x81\xAC" : "?";
        out += converted;
        i += static_cast<size_t>(length);
    }
    return out;
}

}  // namespace utf8_model
