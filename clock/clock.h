// Large clock: hh:mm in big digits, 7 rows high and always 40 columns wide,
// two screen columns per font pixel.
#pragma once

#include <cstdint>

constexpr int GLYPH_ROWS = 7;
constexpr int BLANK_GLYPH = 10;
constexpr int16_t CLOCK_PLAIN = 3;        // no attribute sequence while drawing glyphs
constexpr int16_t CLOCK_REVERSE = 0;      // lit runs in reverse video
constexpr int16_t CLOCK_REVERSE_ON = 7;   // inside a lit run

extern unsigned char clock_character[2];  // TC= setting; default the black square
extern int16_t clock_attribute_state;     // CLOCK_PLAIN, CLOCK_REVERSE or CLOCK_REVERSE_ON

// Derived from the font's picture (font.cpp). Row bytes, top row first; bit 0
// the leftmost pixel, the highest set bit ends the row.
extern const unsigned char (&large_clock_font)[BLANK_GLYPH + 1][GLYPH_ROWS];
extern const unsigned char (&colon_glyph)[GLYPH_ROWS];
extern const unsigned char (&glyph_narrowing)[BLANK_GLYPH + 1];   // 4 minus the glyph's width

// Draws text[0..1] and text[3..4] as hh:mm with its top-left corner at column,
// row (base point added); leaves the cursor after row 7 with attributes reset.
void draw_large_clock(const char* text, int column, int row);
void draw_glyph_row(unsigned row_byte);
void put_blanks(int count);
