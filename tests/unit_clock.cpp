// The large clock: glyph rows, spacing, widths and the reverse mode.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "console/console.h"
#include "fake_platform.h"
#include "screen/screen.h"
#include "startup/process_state.h"
#include "unit_screen_model.h"

namespace {

// Draws the large clock through the fake platform and compares what comes out with expected
// pictures. The captured bytes are compared directly where the escape sequences matter, and
// replayed into a ScreenModel where the resulting cells matter. Both drawing helpers clear the
// captured output first, so each returns just its own drawing. The clock fills columns 2 to 41 of
// rows 13 to 19. The globals clock_character and clock_attribute_state steer the drawing, so a
// test that needs a particular value sets it before it draws.
constexpr int COLON = 11;

// One glyph row as the font draws it; whole times below check the pixels.
std::string pixels(int glyph, int y) {
    fake_clear_output();
    // COLON is a marker of these tests and not an index into large_clock_font: it selects the
    // separate colon_glyph table. Index 10 is a real font entry, the blank glyph.
    draw_glyph_row(glyph == COLON ? colon_glyph[y] : large_clock_font[glyph][y]);
    return fake_output();
}

// Uses whatever clock character and mode are set at the time of the call. The result is a copy, so
// a later call that clears the output leaves it intact.
std::string drawing_of(const char* text) {
    fake_clear_output();
    draw_large_clock(text, CLOCK_COLUMN, CLOCK_ROW);
    return fake_output();
}

// Everything after each cursor sequence up to the next one.
std::vector<std::string> rows_of(const std::string& out) {
    std::vector<std::string> rows;
    for (size_t p : find_all(out, "\x1b[")) {
        // A cursor sequence is eight bytes, as in ESC [ 1 3 ; 0 2 H, so its semicolon lies at p +
        // 4 and the text begins at p + 8. An attribute sequence such as ESC [ 0 0 m has its final
        // letter at p + 4 and is skipped here. It still ends the text before it, because the
        // search for the next sequence accepts either kind.
        if (out[p + 4] != ';') continue;
        size_t next = out.find("\x1b[", p + 8);
        rows.push_back(out.substr(p + 8, next == std::string::npos ? std::string::npos
                                                                   : next - (p + 8)));
    }
    return rows;
}

}  // namespace

// Whole times, row by row: every digit, the blank glyph that stands for a
// leading 0, the colon, and the clock character as TC= sets it or as it
// starts (the black square, two bytes for two columns).
TEST(LargeClock, TimesDrawnInTheClockCharacter) {
    struct Case {
        const char* character;   // null: as at start
        const char* time;
        const char* rows[GLYPH_ROWS];
    } cases[] = {
        {"##", "12:34", {"    ##     ####        ####       ##    ",
                         "  ####   ##    ## ## ##    ## ##  ##    ",
                         "    ##         ##          ## ##  ##    ",
                         "    ##       ##        ####   ##  ##    ",
                         "    ##     ##              ## ########  ",
                         "    ##   ##       ## ##    ##     ##    ",
                         "  ###### ########      ####       ##    "}},
        {"##", "19:56", {"    ##     ####      ########   ####    ",
                         "  ####   ##    ## ## ##       ##    ##  ",
                         "    ##   ##    ##    ##       ##        ",
                         "    ##     ######    ######   ######    ",
                         "    ##         ##          ## ##    ##  ",
                         "    ##   ##    ## ##       ## ##    ##  ",
                         "  ######   ####      ######     ####    "}},
        {"##", "07:08", {"      ########        ####     ####     ",
                         "      ##    ##  ##  ##    ## ##    ##   ",
                         "            ##      ##    ## ##    ##   ",
                         "            ##      ##    ##   ####     ",
                         "          ##        ##    ## ##    ##   ",
                         "          ##    ##  ##    ## ##    ##   ",
                         "          ##          ####     ####     "}},
        {nullptr, "12:34", {"    ■     ■■        ■■       ■    ",
                            "  ■■   ■    ■ ■ ■    ■ ■  ■    ",
                            "    ■         ■          ■ ■  ■    ",
                            "    ■       ■        ■■   ■  ■    ",
                            "    ■     ■              ■ ■■■■  ",
                            "    ■   ■       ■ ■    ■     ■    ",
                            "  ■■■ ■■■■      ■■       ■    "}},
        {"[]", "11:11", {"      []     []          []     []      ",
                         "    [][]   [][]    []  [][]   [][]      ",
                         "      []     []          []     []      ",
                         "      []     []          []     []      ",
                         "      []     []          []     []      ",
                         "      []     []    []    []     []      ",
                         "    [][][] [][][]      [][][] [][][]    "}},
    };
    for (const Case& c : cases) {
        // Puts the starting clock character back, which the null case needs because the cases
        // before it have stored "##" in the global.
        reset_process_state();
        if (c.character != nullptr) {
            clock_character[0] = static_cast<unsigned char>(c.character[0]);
            clock_character[1] = static_cast<unsigned char>(c.character[1]);
        }
        ScreenModel m = model_of(drawing_of(c.time));
        for (int y = 0; y < GLYPH_ROWS; ++y) {
            // Checks the expected picture itself before it is used. The black square fills two
            // columns with two bytes only when the literals are compiled as Shift-JIS; in UTF-8 it
            // would take three and the row would not be 40 bytes long.
            ASSERT_EQ(strlen(c.rows[y]), 40u) << c.time << " row " << y;
            // Reads one column more on either side than the clock occupies. The model shows "~"
            // for a cell that nothing was written to, so this also catches a row that starts too
            // early or runs too far.
            EXPECT_EQ(m.text(1, 13 + y, 42), "~" + std::string(c.rows[y]) + "~")
                << (c.character ? c.character : "default") << " " << c.time << " row " << y;
        }
    }
}

// Margins and gaps by the glyph widths; the separator byte is never read and a
// byte that is not a digit draws '0' (the blank glyph in the first place).
TEST(LargeClock, SpacingCentresTheDigits) {
    // The glyphs are font indexes, the margin stands at both ends and the gap on both sides of the
    // colon. For 12:34 the digits take 6 + 8 + 8 + 8 = 30 columns, the colon 2, the single spaces
    // inside the pairs 2, the margins 4 and the gaps 2, which makes 40. For x1:11 the blank glyph
    // is 2 wide and the digits take 20, so margins of 6 and gaps of 2 fill the rest.
    struct Case {
        const char* text;
        int glyphs[4];
        int margin;
        int gap;
    } cases[] = {
        {"12:34", {1, 2, 3, 4}, 2, 1},  {"20:08", {2, 0, 0, 8}, 1, 1},
        {"09:59", {10, 9, 5, 9}, 3, 2}, {"11:11", {1, 1, 1, 1}, 4, 2},
        {"00:05", {10, 0, 0, 5}, 3, 2}, {"10:00", {1, 0, 0, 0}, 2, 1},
        {"?7:-z", {10, 7, 0, 0}, 3, 2}, {"12x34", {1, 2, 3, 4}, 2, 1},
        {"x1:11", {10, 1, 1, 1}, 6, 2},
    };
    clock_character[0] = clock_character[1] = '#';
    for (const Case& c : cases) {
        // The drawing has to be in the model before the loop starts, because every call of
        // pixels() clears the captured output.
        ScreenModel m = model_of(drawing_of(c.text));
        for (int y = 0; y < GLYPH_ROWS; ++y) {
            std::string want = std::string(c.margin, ' ') + pixels(c.glyphs[0], y) + " " +
                               pixels(c.glyphs[1], y) + std::string(c.gap, ' ') +
                               pixels(COLON, y) + std::string(c.gap, ' ') +
                               pixels(c.glyphs[2], y) + " " + pixels(c.glyphs[3], y) +
                               std::string(c.margin, ' ');
            ASSERT_EQ(want.size(), 40u) << c.text;
            EXPECT_EQ(m.text(2, 13 + y, 40), want) << c.text << " row " << y;
        }
        // The cells just left of the first row and just right of the last one must stay untouched.
        EXPECT_EQ(m.text(1, 13, 1), "~");
        EXPECT_EQ(m.text(42, 19, 1), "~");
    }
}

// The default clock character is two bytes for two columns, so every row of
// every time is exactly 40 bytes after its cursor sequence, and plain mode
// writes no attribute but the reset at the start.
TEST(LargeClock, EveryTimeIsFortyColumnsWide) {
    for (int h = 0; h < 24; ++h) {
        for (int mnt = 0; mnt < 60; ++mnt) {
            char text[32];
            snprintf(text, sizeof text, "%02d:%02d", h, mnt);
            std::string out = drawing_of(text);
            // The reset has to come first, so that an attribute left over from earlier output does
            // not colour the clock. With the single "m" counted below, it is also the one
            // attribute sequence in the drawing.
            ASSERT_EQ(out.substr(0, 5), attr_seq(ATTR_NORMAL)) << text;
            ASSERT_EQ(find_all(out, "m").size(), 1u) << text;
            // Counts bytes where the model would count cells. That works because the starting
            // character has as many bytes as columns and plain mode puts no sequence inside a row.
            std::vector<std::string> rows = rows_of(out);
            ASSERT_EQ(rows.size(), 7u) << text;
            for (int y = 0; y < GLYPH_ROWS; ++y) {
                EXPECT_NE(out.find(move_to(CLOCK_COLUMN, CLOCK_ROW + y)), std::string::npos) << text;
                EXPECT_EQ(rows[y].size(), 40u) << text << " row " << y;
            }
        }
    }
    EXPECT_EQ(clock_attribute_state, CLOCK_PLAIN);
}

// A row byte holds its cells below its highest set bit, which marks where they begin. 0x16 is 1
// 0110, so the cells are blank, lit, lit, blank, each two columns wide; 0x02 is 1 0, a single
// blank cell. The values 0 and 1 have no cell after the marker and draw nothing. In reverse mode
// the attribute changes only where lit and blank cells meet, so two lit neighbours share one pair
// of sequences, and a row that ends lit is still switched back.
TEST(LargeClock, GlyphRowsInBothModes) {
    const std::string sq = "\x81\xA1";
    const std::string on = attr_seq(ATTR_REVERSE);
    const std::string off = attr_seq(ATTR_NORMAL);
    struct Case {
        int16_t state;
        unsigned row_byte;
        std::string expected;
    } cases[] = {
        {CLOCK_REVERSE, 0x16, "  " + on + sq + sq + off + "  "},   // top row of '0'
        {CLOCK_REVERSE, 0x1F, on + sq + sq + sq + sq + off},     // lit to the end
        {CLOCK_REVERSE, 0x19, on + sq + off + "    " + on + sq + off},
        {CLOCK_REVERSE, 0x02, "  "},
        {CLOCK_PLAIN, 0x19, sq + "    " + sq},
        {CLOCK_PLAIN, 0x0F, sq + sq + sq},
        {CLOCK_PLAIN, 0, ""},
        {CLOCK_PLAIN, 1, ""},
        {CLOCK_REVERSE, 0, ""},
        {CLOCK_REVERSE, 1, ""},
    };
    for (const Case& c : cases) {
        clock_attribute_state = c.state;
        fake_clear_output();
        draw_glyph_row(c.row_byte);
        EXPECT_EQ(fake_output(), c.expected) << std::hex << c.row_byte;
        // clock_attribute_state is the chosen mode and not the attribute currently in force, so
        // drawing a row must leave it alone even though the row switches attributes.
        EXPECT_EQ(clock_attribute_state, c.state) << "the row ends with the normal attribute";
    }
}

TEST(LargeClock, ReverseModeKeepsWidthAndShowsLitCellsReversed) {
    clock_attribute_state = CLOCK_REVERSE;
    std::string out = drawing_of("20:08");
    EXPECT_EQ(clock_attribute_state, CLOCK_REVERSE);
    ScreenModel m = model_of(out);
    for (int y = 0; y < GLYPH_ROWS; ++y) {
        for (int c = 2; c <= 41; ++c) {
            // The assertion leaves the test at a cell that was not drawn, so the lookup below is
            // reached only for cells that hold something.
            ASSERT_NE(m.text(c, 13 + y, 1), "~") << c << "," << y;
            // Telling lit from blank by the byte works as long as neither byte of the clock
            // character is a space.
            bool lit = m.at(c, 13 + y)->byte != ' ';
            EXPECT_EQ(m.attribute_at(c, 13 + y), lit ? 7 : 0) << c << "," << y;
        }
        EXPECT_EQ(m.text(42, 13 + y, 1), "~");
    }
    // Text printed after the clock must not come out reversed.
    EXPECT_EQ(m.attribute, 0);
}
