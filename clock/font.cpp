// The large clock's font: 4 x 7 pixel digits, a blank glyph and the colon,
// kept as a picture from which the row bytes and the widths are derived.
#include "clock/clock.h"

// The black square, two columns wide on the console.
unsigned char clock_character[2] = {0x81, 0xA1};
int16_t clock_attribute_state = CLOCK_PLAIN;

namespace {

constexpr int GLYPH_COUNT = 12;   // the digits, the blank glyph, the colon
constexpr int BLANK = BLANK_GLYPH;
constexpr int COLON = 11;
constexpr int FULL_WIDTH = 4;

// Top row first, the glyphs side by side and one blank apart: '#' a lit
// pixel, '.' an unlit one. A glyph is as wide as its rows; the narrow ones
// (the 1, the blank) leave room that the clock's margins take up.
constexpr const char* PICTURE[GLYPH_ROWS] = {
    //0   1    2    3    4    5    6    7    8    9  blank colon
    ".##. .#. .##. .##. ..#. #### .##. #### .##. .##. . .",
    "#..# ##. #..# #..# #.#. #... #..# #..# #..# #..# . #",
    "#..# .#. ...# ...# #.#. #... #... ...# #..# #..# . .",
    "#..# .#. ..#. .##. #.#. ###. ###. ...# .##. .### . .",
    "#..# .#. .#.. ...# #### ...# #..# ..#. #..# ...# . .",
    "#..# .#. #... #..# ..#. ...# #..# ..#. #..# #..# . #",
    ".##. ### #### .##. ..#. ###. .##. ..#. .##. .##. . .",
};

struct FontTables {
    unsigned char glyphs[BLANK + 1][GLYPH_ROWS];
    unsigned char colon[GLYPH_ROWS];
    unsigned char narrowing[BLANK + 1];
    bool well_formed;   // every glyph's rows as wide as its first, 1 to 4 pixels
};

// A row byte: bit 0 the leftmost pixel, and one more bit above the last pixel
// that marks where the row ends.
constexpr FontTables derive_font() {
    FontTables font{};
    font.well_formed = true;
    for (int y = 0; y < GLYPH_ROWS; ++y) {
        const char* p = PICTURE[y];
        for (int g = 0; g < GLYPH_COUNT; ++g) {
            unsigned bits = 0;
            int width = 0;
            for (; *p == '#' || *p == '.'; ++p, ++width)
                if (*p == '#') bits |= 1u << width;
            if (*p == ' ') ++p;
            unsigned char& row = g == COLON ? font.colon[y] : font.glyphs[g][y];
            row = static_cast<unsigned char>(bits | 1u << width);
            if (width < 1 || width > FULL_WIDTH) font.well_formed = false;
            if (g <= BLANK) {
                if (y > 0 && font.narrowing[g] != FULL_WIDTH - width) font.well_formed = false;
                font.narrowing[g] = static_cast<unsigned char>(FULL_WIDTH - width);
            }
        }
        if (*p != '\0') font.well_formed = false;
    }
    return font;
}

constexpr FontTables FONT = derive_font();
static_assert(FONT.well_formed, "every glyph of the picture has rows of one width, 1 to 4 pixels");
static_assert(FONT.narrowing[1] == 1 && FONT.narrowing[BLANK] == 3, "the narrow glyphs");

}  // namespace

const unsigned char (&large_clock_font)[BLANK_GLYPH + 1][GLYPH_ROWS] = FONT.glyphs;
const unsigned char (&colon_glyph)[GLYPH_ROWS] = FONT.colon;
const unsigned char (&glyph_narrowing)[BLANK_GLYPH + 1] = FONT.narrowing;
