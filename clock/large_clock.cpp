// Draws hh:mm in big digits, two screen columns per font pixel.
#include "clock/clock.h"
#include "console/console.h"

// Writes count blanks; nothing when count is 0 or less.
void put_blanks(int count) {
    put_repeat(count, ' ');
}

// Draws one glyph row at the cursor. In reverse mode each run of lit pixels is
// wrapped in reverse video, and the row always ends with the normal attribute.
void draw_glyph_row(unsigned row_byte) {
    while (row_byte > 1) {
        if (row_byte & 1) {
            if (clock_attribute_state == CLOCK_REVERSE) {
                put_str(color_seq(ATTR_REVERSE));
                clock_attribute_state = CLOCK_REVERSE_ON;
            }
            put_char(clock_character[0]);
            put_char(clock_character[1]);
        } else {
            if (clock_attribute_state == CLOCK_REVERSE_ON) {
                put_str(color_seq(ATTR_NORMAL));
                clock_attribute_state = CLOCK_REVERSE;
            }
            put_blanks(2);
        }
        row_byte >>= 1;
    }
    if (clock_attribute_state == CLOCK_REVERSE_ON) {
        put_str(color_seq(ATTR_NORMAL));
        clock_attribute_state = CLOCK_REVERSE;
    }
}

static int clock_glyph(const char* p) {
    int value = digit_value(p);
    return value < 0 ? 0 : value;
}

// Draws text[0..1] and text[3..4] as hh:mm at column, row (base point added).
// Margins and gaps absorb the narrow glyphs, so every row is 40 columns wide.
void draw_large_clock(const char* text, int column, int row) {
    int glyphs[4] = {clock_glyph(text), clock_glyph(text + 1), clock_glyph(text + 3),
                     clock_glyph(text + 4)};
    if (glyphs[0] == 0) glyphs[0] = BLANK_GLYPH;
    int spare = 1;
    for (int g : glyphs) spare += glyph_narrowing[g];
    int gap = spare > 2 ? 2 : 1;
    int margin = spare > 2 ? spare - 1 : spare;
    put_str(color_seq(ATTR_NORMAL));
    for (int y = 0; y < GLYPH_ROWS; ++y) {
        put_str(locate_seq(column, row + y));
        put_blanks(margin);
        draw_glyph_row(large_clock_font[glyphs[0]][y]);
        put_blanks(1);
        draw_glyph_row(large_clock_font[glyphs[1]][y]);
        put_blanks(gap);
        draw_glyph_row(colon_glyph[y]);
        put_blanks(gap);
        draw_glyph_row(large_clock_font[glyphs[2]][y]);
        put_blanks(1);
        draw_glyph_row(large_clock_font[glyphs[3]][y]);
        put_blanks(margin);
    }
}
