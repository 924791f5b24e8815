// Byte-wise text helpers: nothing here knows about two-byte characters.
#include "console/console.h"

// Compares, searches and edits NUL-terminated strings in place, without allocating. Both
// comparisons read bytes as unsigned, so those from 0x80 up sort after ASCII, and return the
// difference of the first unequal pair.
int compare_text(const char* a, const char* b) {
    for (int i = 0;; i++) {
        int x = static_cast<unsigned char>(a[i]);
        int y = static_cast<unsigned char>(b[i]);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

int compare_text_n(const char* a, const char* b, int n) {
    for (int i = 0;; i++) {
        // Tested before any read, so a count of zero or less means equal.
        if (n <= 0) return 0;
        n--;
        int x = static_cast<unsigned char>(a[i]);
        int y = static_cast<unsigned char>(b[i]);
        if (x != y) return x - y;
        if (x == 0) return 0;
    }
}

int upper_byte(int c) {
    c &= 0xFF;
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

char* cut_at_newline(char* s) {
    for (char* p = s; *p != '\0'; p++) {
        if (*p == '\n') {
            *p = '\0';
            break;
        }
    }
    return s;
}

int digit_value(const char* p) { return *p >= '0' && *p <= '9' ? *p - '0' : -1; }

// The terminator is tested first, so looking for 0 gives nullptr, unlike strchr.
char* find_byte(char* s, int c) {
    char wanted = static_cast<char>(c & 0xFF);
    for (;; s++) {
        if (*s == '\0') return nullptr;
        if (*s == wanted) return s;
    }
}

char* store_byte(char* p, int c) {
    *p = static_cast<char>(c);
    return p;
}

// Stops at the first non-digit; no digits give 0. Larger values wrap at 16 bits: "40000" returns
// -25536.
int16_t decimal_value(const char* s) {
    while (*s == ' ' || *s == '\t') s++;
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') s++;
    uint16_t value = 0;
    for (; *s >= '0' && *s <= '9'; s++) value = static_cast<uint16_t>(value * 10 + (*s - '0'));
    return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value) : value);
}
