// Our own messages in the user's language: the platform's catalog gives them,
// and a translation whose conversions are not the English text's is never used.
#include <cstring>

#include "console/console.h"

namespace {

constexpr size_t CONVERSION_SIZE = 8;

// The next conversion of a format from *at, as what decides the arguments it
// takes: its '*' and '$', its length modifier and its letter ("%-8.*ls" gives
// "*ls"; flags and widths, which take none, are left out). *at moves past it;
// false when no conversion is left. "%%" takes nothing and counts as none.
bool next_conversion(const char** at, char* conversion) {
    const char* p = *at;
    while ((p = strchr(p, '%')) != nullptr && p[1] == '%') p += 2;
    if (p == nullptr) return false;
    size_t n = 0;
    for (p++; *p != '\0' && strchr("-+ #0123456789.*$'", *p) != nullptr; p++)
        if ((*p == '*' || *p == '$') && n < CONVERSION_SIZE - 4) conversion[n++] = *p;
    for (; *p != '\0' && strchr("hlLqjzt", *p) != nullptr; p++)
        if (n < CONVERSION_SIZE - 2) conversion[n++] = *p;
    conversion[n++] = *p != '\0' ? *p++ : '?';   // a '%' at the end: no conversion any call matches
    conversion[n] = '\0';
    *at = p;
    return true;
}

// The translation, or english when the two would not take the same arguments.
const char* checked(const char* english, const char* translation) {
    return translation == english || same_conversions(english, translation) ? translation : english;
}

}  // namespace

bool same_conversions(const char* format, const char* other) {
    char a[CONVERSION_SIZE], b[CONVERSION_SIZE];
    for (;;) {
        bool more = next_conversion(&format, a);
        if (more != next_conversion(&other, b)) return false;
        if (!more) return true;
        if (strcmp(a, b) != 0) return false;
    }
}

const char* own_text(const char* english) {
    return checked(english, platform_translation(english, TEXT_FOR_SCREEN));
}

const char* own_text_in_locale(const char* english) {
    return checked(english, platform_translation(english, TEXT_FOR_STREAM));
}
