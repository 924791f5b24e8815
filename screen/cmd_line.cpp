// The launch line as cmd.exe reads it. On Windows the loop runs the launch
// file as a batch file line, once: '%' is expanded everywhere, and outside
// double quotes & | < > ( ) act and '^' escapes. The menu file then gets the
// name and the words as %0, %1, %2 ... only when each such character is
// escaped ('%' doubled, the others after a caret; inside quotes only '%'),
// so that what was typed is never run. Blanks inside the quotes typed stay
// in their word, as cmd splits words. '!' is left as it is: it acts only
// under delayed expansion, which cmd has off unless started with /V:ON.
#include <cstdlib>
#include <cstring>

#include "console/terminal_encoding.h"
#include "screen/screen.h"

namespace {

bool cmd_acts_on(char c) { return c != '\0' && strchr("&|<>^()", c) != nullptr; }

// Bytes of the character at text: 2 for a lead byte and its trail (a trail
// may be '|' or '^', and is then no character of its own), else 1.
int character_length(const char* text) {
    return is_sjis_lead(static_cast<unsigned char>(text[0])) &&
                   is_sjis_trail(static_cast<unsigned char>(text[1]))
               ? 2
               : 1;
}

// Copies the character at text to out; its length.
int copy_character(const char* text, char* out) {
    int length = character_length(text);
    memcpy(out, text, static_cast<size_t>(length));
    return length;
}

// A name that needs quotes: a blank or a character that splits the command
// word or acts, or a leading '@', which cmd would take off.
bool needs_quotes(const char* name) {
    if (name[0] == '@') return true;
    for (const char* p = name; *p != '\0'; p += character_length(p))
        if (strchr(" \t,;=", *p) != nullptr || cmd_acts_on(*p)) return true;
    return false;
}

}  // namespace

char* cmd_file_name(const char* name) {
    if (name == nullptr) return nullptr;
    char* out = static_cast<char*>(malloc(strlen(name) * 2 + 3));
    if (out == nullptr) return nullptr;
    bool quoted = needs_quotes(name);
    char* o = out;
    if (quoted) *o++ = '"';
    for (const char* p = name; *p != '\0';) {
        if (*p == '%') *o++ = '%';
        int length = copy_character(p, o);
        p += length;
        o += length;
    }
    if (quoted) *o++ = '"';
    *o = '\0';
    return out;
}

char* cmd_option_text(const char* text) {
    char* out = static_cast<char*>(malloc(strlen(text) * 2 + 1));
    if (out == nullptr) return nullptr;
    bool quoted = false;
    char* o = out;
    for (const char* p = text; *p != '\0';) {
        // A lead byte without its trail (only a redirected input brings one)
        // would take the next byte for its trail when cmd reads the line: a
        // caret, leaving the '&' after it bare. It goes as '?', as the screen
        // shows it; at the end of the text it can take nothing.
        if (is_sjis_lead(static_cast<unsigned char>(*p)) && character_length(p) == 1 && p[1] != '\0') {
            *o++ = '?';
            p++;
            continue;
        }
        if (*p == '"') quoted = !quoted;
        if (*p == '%') *o++ = '%';
        else if (!quoted && cmd_acts_on(*p)) *o++ = '^';
        int length = copy_character(p, o);
        p += length;
        o += length;
    }
    *o = '\0';
    return out;
}
