// The menu slot table as the program starts, and the key/index conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "unit_files.h"
#include "unit_screen_model.h"

namespace {

// The first ten slots are the digit keys, one to a panel row; the rest, fixed entries included,
// share a row in threes, so three narrow fields of 23 make up one wide field of 69.
int field_width(int slot) { return slot < 10 ? WIDE_FIELD : NARROW_FIELD; }

class EmptyMenuFile : public TemporaryDirectory {
protected:
    // The test below uses bare file names instead of dir + name, so enter() has to run before its
    // first write_file, and after the base class has set up the directory.
    void SetUp() override {
        TemporaryDirectory::SetUp();
        enter();
    }
};

}  // namespace

TEST(MenuSlots, EverySlotFillsItsFieldExactly) {
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        SCOPED_TRACE(i);
        const MenuSlot& slot = menu_slots[i];
        // The sum below can't catch a negative pad: a 70-byte label with pads -1 and 0 would still
        // add up to 69.
        EXPECT_GE(slot.pad_left, 0);
        EXPECT_GE(slot.pad_right, 0);
        // With the start labels, slot 0 gives 14 + 3 + 52 = 69 and slot 10 gives 10 + 3 + 10 = 23.
        EXPECT_EQ(field_width(i),
                  slot.pad_left + static_cast<int>(strlen(slot.label)) + slot.pad_right);
    }
}

// A menu file without a line leaves the program as it starts: every key
// without an entry, so that no key launches anything, the panel showing the
// keys' dashed labels in their fields and the fixed entries, the default
// title, no sleep time and an empty key map.
TEST_F(EmptyMenuFile, ShowsTheTableAsItStartsAndNoKeyLaunches) {
    write_file("empty.bat", "");
    const std::string keys = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The 62 keys arrive one millisecond apart, from 1000 to 1061, well before the '?' at 2000.
    for (size_t i = 0; i < keys.size(); ++i) fake_key_at(1000 + static_cast<long long>(i), keys[i]);
    fake_key_at(2000, '?');   // the listing, a key, the calendar help, a key
    fake_key_at(2100, 'x');
    fake_key_at(2200, 'x');
    // Tab turns to the letters page, which the last screen comparison expects.
    fake_key_at(3000, '\t');
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "empty.bat"}));   // the input ended
    // file_bytes answers "<missing>" for a file that does not exist, so no key press may have
    // written it.
    EXPECT_EQ("<missing>", file_bytes("_T.BAT"));

    const std::string out = fake_output();
    // This marker splits the output. It must be found before going on: with npos, substr would
    // take the whole output and the first model would show the letters page.
    const size_t listing = out.find("\r\n:_SLEEP ");
    ASSERT_NE(std::string::npos, listing);
    const char* const keys_page[PANEL_ROWS] = {
        "              -0-                                                    ",
        "                                                    -1-              ",
        "              -2-                                                    ",
        "                                                    -3-              ",
        "              -4-                                                    ",
        "                                                    -5-              ",
        "              -6-                                                    ",
        "                                                    -7-              ",
        "              -8-                                                    ",
        "                                                    -9-              ",
    };
    // Only the output before the listing is replayed, so this is the digits page after all 62
    // entry keys; still seeing it shows that none of them changed the panel.
    ScreenModel before = model_of(out.substr(0, listing));
    for (int r = 0; r < PANEL_ROWS; ++r)
        EXPECT_EQ(keys_page[r], before.text(2, PANEL_TOP_ROW + r, WIDE_FIELD)) << "row " << r;

    EXPECT_NE(std::string::npos,
              out.find(" title is  RUX menu  --  press the key of an entry \r\n"
                       " Sleeping time 0\r\n", listing));
    // The blank line under the ruler is the key map; a defined key would put its own character
    // there.
    EXPECT_NE(std::string::npos,
              out.find("\r\n  0....+....1....+....2....+....3....+....4\r\n"
                       "                                      \r\n", listing));

    // Row r holds slots 10 + r, 20 + r and 30 + r: row 6 shows G (16), Q (26) and slot 36, the
    // first fixed entry.
    const char* const letters_page[PANEL_ROWS] = {
        "          -A-                    -K-                    -U-          ",
        "          -B-                    -L-                    -V-          ",
        "          -C-                    -M-                    -W-          ",
        "          -D-                    -N-                    -X-          ",
        "          -E-                    -O-                    -Y-          ",
        "          -F-                    -P-                    -Z-          ",
        "          -G-                    -Q-             [tab] change menu   ",
        "          -H-                    -R-                 [?] HELP!       ",
        "          -I-                    -S-            [*] CALENDER SYSTEM  ",
        "          -J-                    -T-                   (^_^)         ",
    };
    ScreenModel after = model_of(out);
    EXPECT_EQ("=== <<  RUX menu  --  press the key of an entry  >> ===================",
              after.text(FRAME_LEFT, FRAME_TOP_ROW, FRAME_RIGHT));
    for (int r = 0; r < PANEL_ROWS; ++r)
        EXPECT_EQ(letters_page[r], after.text(2, PANEL_TOP_ROW + r, WIDE_FIELD)) << "row " << r;
}

TEST(MenuSlots, KeyToIndex) {
    // '/', ':', '@' and '[' are the direct neighbours of the two valid ranges. 0x130 has the low
    // byte of '0' and 0xB1 is '1' with the high bit set, so a conversion that narrowed or masked
    // the key would wrongly accept them.
    const struct { int key; int index; } cases[] = {
        {'0', 0}, {'5', 5}, {'9', 9}, {'A', 10}, {'M', 22}, {'Z', 35},
        {'/', NO_SLOT}, {':', NO_SLOT}, {'@', NO_SLOT}, {'[', NO_SLOT}, {'a', NO_SLOT},
        {'z', NO_SLOT}, {0, NO_SLOT}, {-1, NO_SLOT}, {0x130, NO_SLOT}, {0xB1, NO_SLOT}};
    for (const auto& c : cases) EXPECT_EQ(c.index, key_to_index(c.key)) << "key " << c.key;
}

TEST(MenuSlots, IndexToKeyAndBack) {
    // 36 and 39 are slots of the table that no key reaches, while -1 and 40 lie outside it; both
    // kinds give NO_KEY.
    const struct { int index; int key; } cases[] = {
        {0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'},
        {36, NO_KEY}, {39, NO_KEY}, {-1, NO_KEY}, {40, NO_KEY}, {NO_SLOT, NO_KEY}};
    for (const auto& c : cases) EXPECT_EQ(c.key, index_to_key(c.index)) << "index " << c.index;
    // The round trip covers the 36 indexes between the samples above; it must stop at
    // KEY_SLOT_COUNT, since later slots have no key to convert back.
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) EXPECT_EQ(i, key_to_index(index_to_key(i)));
}
