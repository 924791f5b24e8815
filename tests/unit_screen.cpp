// The main screen: menu panel pages, frame and header, schedule notice and
// the countdown bar.
#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "unit_screen_model.h"

namespace {

// Static storage keeps line_buffer pointing at valid memory after the test that set it has
// returned.
char buffer[LINE_BUFFER_SIZE];

// Returns just the bytes of this one drawing. The page it leaves in current_page carries over to
// the next call, so the order of calls within a test counts.
std::string panel_output(int mode) {
    fake_clear_output();
    draw_menu_panel(mode, 2);
    return fake_output();
}

std::string main_screen_output() {
    line_buffer = buffer;
    fake_clear_output();
    draw_main_screen();
    return fake_output();
}

std::string blanks(int n) { return std::string(n, ' '); }

// 10 + 3 + 10 = 23 cells, a third of the 69 cells between the frame's sides.
std::string narrow_default(int slot) {
    return blanks(10) + "-" + static_cast<char>(index_to_key(slot)) + "-" + blanks(10);
}

// These take the place of slots 36 to 39 in the third column, so each text must be exactly 23
// cells wide.
const char* const FIXED_FIELDS[4] = {
    "   [tab] change menu   ",
    "       [?] HELP!       ",
    "  [*] CALENDER SYSTEM  ",
    "         (^_^)         ",
};

}  // namespace

TEST(MenuPanel, DefaultKeysPage) {
    std::string out = panel_output(PANEL_RESET);
    EXPECT_EQ(current_page, 0);
    // The first 19 bytes hold the opening attribute, the cursor move, the colour of an empty slot
    // and its first blank.
    EXPECT_EQ(out.substr(0, 19), attr_seq(ATTR_NORMAL) + move_to(PANEL_COLUMN, PANEL_TOP_ROW) + attr_seq(EMPTY_SLOT_COLOUR) + blanks(1));
    ScreenModel m = model_of(out);
    for (int r = 0; r < 10; ++r) {
        std::string label = std::string("-") + static_cast<char>('0' + r) + "-";
        // Labels alternate between left and right: 14 + 3 + 52 = 69 cells on even rows, mirrored
        // on odd ones.
        std::string row = r % 2 == 0 ? blanks(14) + label + blanks(52) : blanks(52) + label + blanks(14);
        // A '~' stands for a cell that was not drawn, so reading columns 1 to 71 also shows that
        // the panel stays off both frame sides.
        EXPECT_EQ(m.text(1, 2 + r, 71), "~" + row + "~") << r;
        for (int c = 2; c <= 70; ++c) EXPECT_EQ(m.attribute_at(c, 2 + r), 34) << c << "," << r;
    }
    EXPECT_EQ(m.text(2, 12, 1), "~");
}

TEST(MenuPanel, DefaultLettersPageWithFixedSlots) {
    // Flipping toggles the current page, so a reset to page 0 has to come first for the flip to
    // reach page 1.
    panel_output(PANEL_RESET);
    ScreenModel m = model_of(panel_output(PANEL_FLIP));
    EXPECT_EQ(current_page, 1);
    for (int r = 0; r < 10; ++r) {
        std::string third = r < 6 ? narrow_default(30 + r) : FIXED_FIELDS[r - 6];
        EXPECT_EQ(m.text(2, 2 + r, 69), narrow_default(10 + r) + narrow_default(20 + r) + third)
            << r;
        EXPECT_EQ(m.attribute_at(2, 2 + r), 34);
        EXPECT_EQ(m.attribute_at(47, 2 + r), 34);
        // The columns span cells 2 to 24, 25 to 47 and 48 to 70. In the third, rows 6 to 9 carry
        // the fixed texts in the normal colour.
        EXPECT_EQ(m.attribute_at(48, 2 + r), r < 6 ? 34 : 0) << r;
        EXPECT_EQ(m.attribute_at(70, 2 + r), r < 6 ? 34 : 0) << r;
    }
}

TEST(MenuPanel, DefinedSlotsShowInTheNormalColour) {
    // The last two numbers are the blanks left and right of the label and must fill the field with
    // it: 2 + 6 + 61 = 69 here, 9 + 4 + 10 = 23 for the slot below.
    menu_slots[3] = {SLOT_DEFINED, "Editor", nullptr, 2, 61};
    menu_slots[12] = {SLOT_DEFINED | SLOT_OPTION, "Mail", nullptr, 9, 10};
    ScreenModel keys = model_of(panel_output(PANEL_RESET));
    EXPECT_EQ(keys.text(2, 5, 69), blanks(2) + "Editor" + blanks(61));
    EXPECT_EQ(keys.attribute_at(2, 5), 0);
    EXPECT_EQ(keys.attribute_at(70, 5), 0);
    // The neighbouring rows must keep the empty-slot colour, which shows that the normal colour
    // does not leak out of the defined slot.
    EXPECT_EQ(keys.attribute_at(2, 4), 34);
    EXPECT_EQ(keys.attribute_at(2, 6), 34);
    ScreenModel letters = model_of(panel_output(PANEL_FLIP));
    EXPECT_EQ(letters.text(2, 4, 23), blanks(9) + "Mail" + blanks(10));
    EXPECT_EQ(letters.attribute_at(2, 4), 0);
    EXPECT_EQ(letters.attribute_at(25, 4), 34);   // slot 22 'M' next to it
    EXPECT_EQ(letters.attribute_at(2, 3), 34);
}

TEST(MenuPanel, TabFlipsAndResetReturnsToTheInitialPage) {
    std::string first = panel_output(PANEL_RESET);
    std::string flipped = panel_output(PANEL_FLIP);
    EXPECT_NE(flipped, first);
    EXPECT_EQ(panel_output(PANEL_FLIP), first) << "Tab twice shows the first page again";
    EXPECT_EQ(current_page, 0);
    panel_output(PANEL_FLIP);
    EXPECT_EQ(panel_output(PANEL_RESET), first);

    // A reset goes to initial_page and a flip leaves whatever page is current, so with 1 here the
    // two drawings swap roles byte for byte.
    initial_page = 1;
    EXPECT_EQ(panel_output(PANEL_RESET), flipped);
    EXPECT_EQ(current_page, 1);
    EXPECT_EQ(panel_output(PANEL_FLIP), first);
    EXPECT_EQ(current_page, 0);
}

TEST(MainScreen, FrameAndTitle) {
    menu_title = "Test Menu";
    std::string out = main_screen_output();
    EXPECT_EQ(out.substr(0, 19), attr_seq(ATTR_NORMAL) + attr_seq(DEFAULT_FRAME_COLOUR) + move_to(FRAME_LEFT, FRAME_TOP_ROW) + "=");
    ScreenModel m = model_of(out);
    EXPECT_EQ(m.text(1, 1, 3), "===");
    EXPECT_EQ(m.text(4, 1, 17), " << Test Menu >> ");
    EXPECT_EQ(m.attribute_at(4, 1), 0);
    EXPECT_EQ(m.attribute_at(20, 1), 0);
    // The title takes 4 + 9 + 4 = 17 cells from column 4 to 20, leaving columns 21 to 71 for the
    // rule.
    EXPECT_EQ(m.text(21, 1, 51), std::string(51, '='));
    EXPECT_EQ(m.text(72, 1, 1), "~");
    for (int row = 2; row <= 11; ++row) {
        EXPECT_EQ(m.text(1, row, 1), "|");
        EXPECT_EQ(m.text(71, row, 1), "|");
    }
    EXPECT_EQ(m.text(1, 12, 71), "|" + std::string(69, '-') + "|");
    for (int row = 13; row <= 19; ++row) {
        EXPECT_EQ(m.text(1, row, 1), "|") << row;
        EXPECT_EQ(m.text(42, row, 1), "|") << row;
        EXPECT_EQ(m.text(71, row, 1), "|") << row;
        EXPECT_EQ(m.attribute_at(42, row), 34);
        // The clock's content is not pinned; it is enough that something was drawn in its 40
        // cells.
        EXPECT_NE(m.text(2, row, 40).find_first_not_of('~'), std::string::npos) << "clock";
    }
    EXPECT_EQ(m.text(1, 20, 71), "|" + std::string(69, '=') + "|");
    for (int c : {1, 71}) {
        EXPECT_EQ(m.attribute_at(c, 1), 34);
        EXPECT_EQ(m.attribute_at(c, 12), 34);
        EXPECT_EQ(m.attribute_at(c, 20), 34);
    }
    EXPECT_EQ(m.text(16, 2, 3), "-0-") << "the panel on its initial page";
    EXPECT_NE(m.text(43, 13, 28), std::string(28, '~')) << "today's month";
}

TEST(MainScreen, BasePointAndFrameColourMoveAndTintEverything) {
    // Every position shifts by 5 columns and 3 rows: the left side goes from column 1 to 6, the
    // bottom from row 20 to 23, and the "-0-" label from (16, 2) to (21, 5).
    base_column = 5;
    base_row = 3;
    frame_colour = 31;
    ScreenModel m = model_of(main_screen_output());
    EXPECT_EQ(m.text(1, 1, 80), std::string(80, '~'));
    EXPECT_EQ(m.text(6, 4, 1), "=");
    EXPECT_EQ(m.text(76, 4, 1), "=");
    EXPECT_EQ(m.text(6, 23, 1), "|");
    EXPECT_EQ(m.text(76, 23, 1), "|");
    EXPECT_EQ(m.text(5, 23, 1), "~");
    EXPECT_EQ(m.attribute_at(6, 23), 31);
    EXPECT_EQ(m.attribute_at(47, 16), 31);
    EXPECT_EQ(m.text(9, 4, 4), " << ");
    EXPECT_EQ(m.text(21, 5, 3), "-0-");
}

TEST(MainScreen, NoticeWhenTodayHasAnyMark) {
    // The katakana are half-width, one byte and one cell each, so the notice fills 1 + 7 + 12 = 20
    // cells.
    const std::string notice = move_to(NOTICE_COLUMN, NOTICE_ROW) + attr_seq(NOTICE_COLOUR) +
                               " \xBD\xB9\xBC\xDE\xAD\xB0\xD9!push[*]key." + attr_seq(ATTR_NORMAL);
    // The table has 31 places for each month, so 20 December is 11 * 31 + 19 = 360.
    const int today = 11 * 31 + 19;   // the fake clock's 20 December
    for (unsigned char mark : {0x00, 0x01, 0x02, 0x04, 0x08, 0x81}) {
        day_marks[today] = mark;
        std::string out = main_screen_output();
        ScreenModel m = model_of(out);
        if (mark == 0) {
            EXPECT_EQ(out.find(move_to(NOTICE_COLUMN, NOTICE_ROW)), std::string::npos);
            EXPECT_EQ(m.text(NOTICE_COLUMN, NOTICE_ROW, 20), std::string(20, '-'));
        } else {
            EXPECT_NE(out.find(notice), std::string::npos) << int(mark);
            EXPECT_EQ(m.attribute_at(NOTICE_COLUMN + 1, NOTICE_ROW), NOTICE_COLOUR);
            // The notice ends two cells before the right side, so one dash of the divider remains
            // between its full stop and the frame.
            EXPECT_EQ(m.text(FRAME_RIGHT - 2, FRAME_DIVIDER_ROW, 3), ".-|");
        }
    }
}

TEST(MainScreen, ReachesTheTerminalInOneWrite) {
    line_buffer = buffer;
    // The counter includes earlier writes, so the difference is what counts.
    int before = fake_write_calls();
    draw_main_screen();
    fake_output();
    EXPECT_EQ(fake_write_calls() - before, 1);
}

TEST(MainScreen, RedrawShowsTheInitialPage) {
    line_buffer = buffer;
    // Leaving the panel on page 1 first makes the check meaningful, since a redraw that kept the
    // current page would fail it.
    draw_menu_panel(PANEL_FLIP, PANEL_TOP_ROW);
    ASSERT_EQ(current_page, 1);
    main_screen_output();
    EXPECT_EQ(current_page, 0);
}

// A title of up to 59 bytes ends before the right edge; a longer one is cut
// there, never inside a two-byte character or a colour sequence.
TEST(MainScreen, LongTitleIsCutToTheFrame) {
    struct Case {
        std::string title;
        std::string shown;
    } cases[] = {
        {std::string(59, 'T'), std::string(59, 'T')},
        {std::string(1000, 'T'), std::string(59, 'T')},
        {std::string(58, 'T') + "\x93\xfa\x96\x7b", std::string(58, 'T')},
        {std::string(57, 'T') + "\x93\xfa\x96\x7b", std::string(57, 'T') + "\x93\xfa"},
        {"\x1b[07m" + std::string(59, 'T') + "\x1b[00mX", "\x1b[07m" + std::string(59, 'T') + "\x1b[00m"},
    };
    // From column 4, 4 + 59 + 4 cells end at column 70, just inside the frame. After 58 letters a
    // two-byte character would need byte 60 and is dropped whole; after 57 it fits. Colour
    // sequences do not count towards the 59, and one right at the limit is still kept.
    for (const Case& c : cases) {
        menu_title = c.title.c_str();
        std::string out = main_screen_output();
        EXPECT_NE(out.find(move_to(TITLE_COLUMN, TITLE_ROW) + attr_seq(ATTR_NORMAL) + " << " + c.shown + " >> \x1b"), std::string::npos)
            << c.title;
    }
}

TEST(CountdownBar, BinaryDigitsLowestFirst) {
    struct Case {
        int n;
        const char* cells;
    } cases[] = {{300, "==##=#==#="}, {1, "#="}, {2, "=#="}, {60, "==####="}, {32767, "###############="}};
    // 300 is 100101100 in binary; read from the lowest digit, with '#' for 1 and '=' for 0, it
    // gives "==##=#==#". The extra '=' at the end wipes the top digit when the number gets
    // shorter: 4 draws "==#=", then 3 draws "##=" over it.
    for (const Case& c : cases) {
        fake_clear_output();
        draw_countdown_bar(c.n);
        EXPECT_EQ(fake_output(), attr_seq(DEFAULT_FRAME_COLOUR) + move_to(COUNTDOWN_COLUMN, COUNTDOWN_ROW) + c.cells) << c.n;
    }
    frame_colour = 32;
    fake_clear_output();
    draw_countdown_bar(1);
    EXPECT_EQ(fake_output(), attr_seq(32) + move_to(COUNTDOWN_COLUMN, COUNTDOWN_ROW) + "#=");
}
