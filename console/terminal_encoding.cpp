// Shift-JIS <-> UTF-8 for the terminal. The C library's iconv knows CP932;
// each two-byte character and each typed code point is asked about once and
// the answer kept, so a full screen redraw costs table look-ups only.
#include "console/terminal_encoding.h"

#include <iconv.h>

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace {

constexpr char PLACEHOLDER = '?';
constexpr int TRAIL_SPAN = 0xFC - 0x40 + 1;   // trail bytes 0x40-0xFC, 0x7F unused
constexpr int LEAD_COUNT = 31 + 29;           // 0x81-0x9F, 0xE0-0xFC

bool is_kana(unsigned b) { return b >= 0xA1 && b <= 0xDF; }

// The terminal form of one two-byte character: its UTF-8 and padding blanks.
struct Glyph {
    unsigned char length;   // 0 until the character is first met
    char bytes[4];
};
Glyph glyphs[LEAD_COUNT * TRAIL_SPAN];
bool ambiguous_wide = false;

// Typed code points of the Basic Multilingual Plane: 0 not asked yet,
// NO_SJIS without a CP932 form, below 0x100 one byte, else lead << 8 | trail.
constexpr uint16_t NO_SJIS = 0xFFFF;
uint16_t sjis_codes[0x10000];

iconv_t to_utf8 = (iconv_t)-1;
iconv_t to_sjis = (iconv_t)-1;
bool to_utf8_tried = false;
bool to_sjis_tried = false;

// Opens the descriptor on first use only; a failed open stays failed.
iconv_t converter(iconv_t* cd, bool* tried, const char* to, const char* from) {
    if (!*tried) {
        *tried = true;
        *cd = iconv_open(to, from);
    }
    return *cd;
}

// Converts the whole of in; the output length, or -1 when iconv cannot.
int convert(iconv_t cd, const unsigned char* in, size_t n, unsigned char* out, size_t room) {
    if (cd == (iconv_t)-1) return -1;
    char* in_at = const_cast<char*>(reinterpret_cast<const char*>(in));
    char* out_at = reinterpret_cast<char*>(out);
    size_t result = iconv(cd, &in_at, &n, &out_at, &room);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (result == (size_t)-1 || n != 0) return -1;
    return (int)(out_at - reinterpret_cast<char*>(out));
}

// Length of the UTF-8 character that starts with b; 0 for a byte that starts none.
int sequence_length(unsigned b) {
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) return 2;
    if (b >= 0xE0 && b <= 0xEF) return 3;
    if (b >= 0xF0 && b <= 0xF4) return 4;
    return 0;
}

// Whether b may stand at position (1 to 3) of the character that starts with
// lead; the narrowed second-byte ranges shut out overlong forms, surrogates
// and code points past U+10FFFF.
bool continues(unsigned lead, int position, unsigned b) {
    unsigned low = 0x80, high = 0xBF;
    if (position == 1) {
        if (lead == 0xE0) low = 0xA0;
        else if (lead == 0xED) high = 0x9F;
        else if (lead == 0xF0) low = 0x90;
        else if (lead == 0xF4) high = 0x8F;
    }
    return b >= low && b <= high;
}

uint32_t code_point(const unsigned char* s, int n) {
    static const unsigned char lead_bits[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t c = s[0] & lead_bits[n];
    for (int i = 1; i < n; i++) c = c << 6 | (s[i] & 0x3F);
    return c;
}

// Columns the terminal gives s, which must be exactly one well-formed
// character; -1 otherwise or for a character wcwidth cannot measure.
int terminal_width(const unsigned char* s, int n) {
    if (n < 1 || sequence_length(s[0]) != n) return -1;
    for (int i = 1; i < n; i++)
        if (!continues(s[0], i, s[i])) return -1;
    return wcwidth((wchar_t)code_point(s, n));
}

void fill_glyph(Glyph* g, unsigned lead, unsigned trail) {
    const unsigned char pair[2] = {(unsigned char)lead, (unsigned char)trail};
    unsigned char utf8[8];
    int n = convert(converter(&to_utf8, &to_utf8_tried, "UTF-8", "CP932"), pair, 2, utf8,
                    sizeof utf8);
    int width = n > 0 ? terminal_width(utf8, n) : -1;
    if (width < 1 || width > 2 || n + 2 - width > (int)sizeof g->bytes) {
        g->bytes[0] = g->bytes[1] = PLACEHOLDER;
        g->length = 2;
        return;
    }
    memcpy(g->bytes, utf8, n);
    // The second column the Shift-JIS layout counts, unless the terminal draws it.
    if (width == 1 && !ambiguous_wide) g->bytes[n++] = ' ';
    g->length = (unsigned char)n;
}

char* put_pair(char* out, unsigned lead, unsigned trail) {
    int row = lead < 0xA0 ? lead - 0x81 : lead - 0xE0 + 31;
    Glyph* g = &glyphs[row * TRAIL_SPAN + (int)trail - 0x40];
    if (g->length == 0) fill_glyph(g, lead, trail);
    // All four bytes, whatever the length: the room for two input bytes holds them.
    memcpy(out, g->bytes, sizeof g->bytes);
    return out + g->length;
}

// Half-width katakana 0xA1-0xDF are U+FF61-U+FF9F, always three UTF-8 bytes.
char* put_kana(char* out, unsigned b) {
    unsigned c = 0xFF61 + b - 0xA1;
    out[0] = (char)0xEF;
    out[1] = (char)(0x80 | (c >> 6 & 0x3F));
    out[2] = (char)(0x80 | (c & 0x3F));
    return out + 3;
}

// The CP932 form of a typed code point whose UTF-8 is utf8[0..n-1], if it is
// a printable one- or two-byte Shift-JIS character.
uint16_t look_up_sjis(const unsigned char* utf8, int n) {
    unsigned char sjis[4];
    int length = convert(converter(&to_sjis, &to_sjis_tried, "CP932", "UTF-8"), utf8, n, sjis,
                         sizeof sjis);
    if (length == 1 && ((sjis[0] >= 0x20 && sjis[0] < 0x7F) || is_kana(sjis[0])))
        return sjis[0];
    if (length == 2 && is_sjis_lead(sjis[0]) && is_sjis_trail(sjis[1])) return (uint16_t)(sjis[0] << 8 | sjis[1]);
    return NO_SJIS;
}

int put_sjis(const unsigned char* utf8, int n, unsigned char out[2]) {
    uint32_t c = code_point(utf8, n);
    if (c > 0xFFFF) return 0;   // CP932 has nothing beyond the Basic Multilingual Plane
    if (sjis_codes[c] == 0) sjis_codes[c] = look_up_sjis(utf8, n);
    uint16_t code = sjis_codes[c];
    if (code == NO_SJIS) return 0;
    if (code < 0x100) {
        out[0] = (unsigned char)code;
        return 1;
    }
    out[0] = (unsigned char)(code >> 8);
    out[1] = (unsigned char)code;
    return 2;
}

// Copies the ASCII run at the start of in, eight bytes at a time (escape
// sequences and blanks make up most of a screen); returns its length.
size_t copy_ascii(const unsigned char* in, size_t n, char* out) {
    size_t i = 0;
    for (uint64_t word; i + 8 <= n; i += 8) {
        memcpy(&word, in + i, 8);
        if (word & 0x8080808080808080u) break;
        memcpy(out + i, &word, 8);
    }
    for (; i < n && in[i] < 0x80; i++) out[i] = (char)in[i];
    return i;
}

}  // namespace

size_t sjis_to_utf8(SjisStream* s, const unsigned char* in, size_t n, char* out) {
    char* o = out;
    size_t i = 0;
    if (s->lead != 0 && n > 0) {
        if (is_sjis_trail(in[0])) {
            o = put_pair(o, s->lead, in[0]);
            i = 1;
        } else {
            *o++ = PLACEHOLDER;   // in[0] is read on its own below
        }
        s->lead = 0;
    }
    while (i < n) {
        unsigned b = in[i];
        if (b < 0x80) {
            size_t run = copy_ascii(in + i, n - i, o);
            o += run;
            i += run;
            continue;
        }
        if (is_kana(b)) o = put_kana(o, b);
        else if (!is_sjis_lead(b)) *o++ = PLACEHOLDER;
        else if (i + 1 == n) s->lead = (unsigned char)b;
        else if (is_sjis_trail(in[i + 1])) o = put_pair(o, b, in[++i]);
        else *o++ = PLACEHOLDER;
        i++;
    }
    return (size_t)(o - out);
}

void sjis_set_ambiguous_wide(bool wide) {
    ambiguous_wide = wide;
    memset(glyphs, 0, sizeof glyphs);
}

size_t sjis_to_utf8_finish(SjisStream* s, char* out) {
    if (s->lead == 0) return 0;
    s->lead = 0;
    out[0] = PLACEHOLDER;
    return 1;
}

int utf8_to_sjis(Utf8Stream* s, unsigned char byte, unsigned char out[2]) {
    if (s->need > 0 && !continues(s->bytes[0], s->have, byte)) s->need = s->have = 0;
    if (s->need == 0) {
        int length = sequence_length(byte);
        if (length == 1) {
            out[0] = byte;
            return 1;
        }
        if (length > 1) {
            s->bytes[0] = byte;
            s->have = 1;
            s->need = length;
        }
        return 0;
    }
    s->bytes[s->have++] = byte;
    if (s->have < s->need) return 0;
    int n = s->need;
    s->need = s->have = 0;
    int length = put_sjis(s->bytes, n, out);
    // A C1 control is no character typed; anything else that Shift-JIS
    // lacks (an emoji, the euro sign) is one, and must not vanish.
    if (length == 0 && code_point(s->bytes, n) >= 0xA0) return TYPED_NO_FORM;
    return length;
}

int utf8_character_length(const unsigned char* s, size_t n) {
    int length = sequence_length(s[0]);
    if (length <= 1) return length;
    for (int i = 1; i < length; i++) {
        if ((size_t)i == n) return -1;
        if (!continues(s[0], i, s[i])) return 0;
    }
    return length;
}

int utf8_character_to_cp932(const unsigned char* s, int n, unsigned char out[2]) {
    if (n == 1) {
        out[0] = s[0];
        return 1;
    }
    return put_sjis(s, n, out);
}

unsigned long utf8_code_point(const unsigned char* s, int n) { return code_point(s, n); }

bool is_wide_character(unsigned long c) {
    static const unsigned long wide[][2] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& range : wide)
        if (c >= range[0] && c <= range[1]) return true;
    return false;
}
