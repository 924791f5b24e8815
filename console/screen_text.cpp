// Text from files on its way to the screen.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal_encoding.h"

namespace {

// Length of the colour (ESC [ n ; n m) or cursor (ESC [ n ; n H) sequence at
// text, the only ones the program itself writes; 0 for anything else.
int own_sequence_length(const char* text) {
    if (text[1] != '[') return 0;
    for (int i = 2; i < 16; i++) {
        char c = text[i];
        if (c == 'm' || c == 'H') return i + 1;
        if ((c < '0' || c > '9') && c != ';') return 0;
    }
    return 0;
}

}  // namespace

char* neutralise_controls(char* text) {
    for (char* p = text; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x20 || c == '\t' || c == '\n') continue;
        int kept = c == 0x1B ? own_sequence_length(p) : 0;
        if (kept > 0) p += kept - 1;
        else *p = '?';
    }
    return text;
}

const char* shown_text(const char* text) {
    static char* shown = nullptr;   // grows to the longest text shown, kept to the end
    static size_t room = 0;
    if (text == nullptr) return nullptr;   // printed as "(NULL)", as before
    size_t length = strlen(text);
    if (length + 1 > room) {
        char* larger = static_cast<char*>(realloc(shown, length + 1));
        if (larger == nullptr) return "";
        shown = larger;
        room = length + 1;
    }
    memcpy(shown, text, length + 1);
    return neutralise_controls(shown);
}

int fitting_length(const char* text, int columns) {
    int length = 0;
    int used = 0;   // columns; a colour or cursor sequence takes none and stays whole
    while (text[length] != '\0') {
        int sequence = text[length] == 0x1B ? own_sequence_length(text + length) : 0;
        if (sequence > 0) {
            length += sequence;
            continue;
        }
        bool pair = is_sjis_lead(static_cast<unsigned char>(text[length])) && text[length + 1] != '\0';
        int width = pair ? 2 : 1;
        if (used + width > columns) break;
        used += width;
        length += width;
    }
    return length;
}
