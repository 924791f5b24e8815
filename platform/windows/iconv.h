// The two pieces of the POSIX C library that the Shift-JIS <-> UTF-8
// converter (console/terminal_encoding.cpp) takes, in Windows terms, so that
// it compiles unchanged for the Windows build, which reads UTF-8 menu and
// schedule files through it: iconv between "UTF-8" and "CP932" (through
// UTF-16 with the system's conversions, refusing what has no exact form),
// and wcwidth from the converter's own table of wide characters.
#pragma once

#include <windows.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "console/terminal_encoding.h"

typedef UINT* iconv_t;

inline UINT iconv_code_page(const char* name) {
    if (strcmp(name, "UTF-8") == 0) return CP_UTF8;
    if (strcmp(name, "CP932") == 0) return 932;
    return 0;
}

inline iconv_t iconv_open(const char* to, const char* from) {
    static UINT pairs[4][2];
    static int used = 0;
    UINT to_page = iconv_code_page(to), from_page = iconv_code_page(from);
    if (to_page == 0 || from_page == 0 || used == 4) {
        errno = EINVAL;
        return reinterpret_cast<iconv_t>(-1);
    }
    pairs[used][0] = to_page;
    pairs[used][1] = from_page;
    return pairs[used++];
}

inline int iconv_close(iconv_t) { return 0; }

// Converts all of the input at once, as the converter always asks; a reset
// call (null input) does nothing.
inline size_t iconv(iconv_t cd, char** in, size_t* in_left, char** out, size_t* out_left) {
    if (in == nullptr || *in == nullptr) return 0;
    wchar_t wide[64];
    int n = MultiByteToWideChar(cd[1], MB_ERR_INVALID_CHARS, *in, static_cast<int>(*in_left), wide, 64);
    BOOL defaulted = FALSE;
    BOOL* check = cd[0] == CP_UTF8 ? nullptr : &defaulted;
    DWORD flags = cd[0] == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    int m = n > 0 ? WideCharToMultiByte(cd[0], flags, wide, n, *out, static_cast<int>(*out_left), nullptr, check) : 0;
    if (m <= 0 || defaulted) {
        errno = EILSEQ;
        return static_cast<size_t>(-1);
    }
    *in += *in_left;
    *in_left = 0;
    *out += m;
    *out_left -= static_cast<size_t>(m);
    return 0;
}

inline int wcwidth(wchar_t c) {
    if (c == 0) return 0;
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return -1;
    return is_wide_character(static_cast<unsigned long>(c)) ? 2 : 1;
}
