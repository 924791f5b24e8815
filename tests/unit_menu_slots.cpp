// The menu slot table before any menu file is read, and the key/index conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "menu/menu.h"

namespace {

int field_width(int slot) { return slot < 10 ? WIDE_FIELD : NARROW_FIELD; }

}  // namespace

TEST(MenuSlots, KeySlotsStartWithDashedLabelsInTheirFields) {
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) {
        SCOPED_TRACE(i);
        const MenuSlot& slot = menu_slots[i];
        std::string expected = {'-', static_cast<char>(index_to_key(i)), '-'};
        EXPECT_EQ(expected, slot.label);
        EXPECT_EQ(0, slot.flags);
        EXPECT_EQ(nullptr, slot.option_prompt);
        if (i >= 10) {
            EXPECT_EQ(10, slot.pad_left);
            EXPECT_EQ(10, slot.pad_right);
        } else if (i % 2 == 0) {
            EXPECT_EQ(14, slot.pad_left);
            EXPECT_EQ(52, slot.pad_right);
        } else {
            EXPECT_EQ(52, slot.pad_left);
            EXPECT_EQ(14, slot.pad_right);
        }
    }
}

TEST(MenuSlots, FixedSlotsAreEntriesFromTheStart) {
    struct Fixed { const char* label; int pad; };
    const Fixed fixed[] = {
        {"[tab] change menu", 3}, {"[?] HELP!", 7}, {"[*] CALENDER SYSTEM", 2}, {"(^_^)", 9}};
    for (int k = 0; k < 4; ++k) {
        const MenuSlot& slot = menu_slots[KEY_SLOT_COUNT + k];
        SCOPED_TRACE(fixed[k].label);
        EXPECT_STREQ(fixed[k].label, slot.label);
        EXPECT_EQ(SLOT_DEFINED, slot.flags);
        EXPECT_EQ(nullptr, slot.option_prompt);
        EXPECT_EQ(fixed[k].pad, slot.pad_left);
        EXPECT_EQ(fixed[k].pad, slot.pad_right);
    }
}

TEST(MenuSlots, EverySlotFillsItsFieldExactly) {
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        SCOPED_TRACE(i);
        const MenuSlot& slot = menu_slots[i];
        EXPECT_GE(slot.pad_left, 0);
        EXPECT_GE(slot.pad_right, 0);
        EXPECT_EQ(field_width(i),
                  slot.pad_left + static_cast<int>(strlen(slot.label)) + slot.pad_right);
    }
}

TEST(MenuSlots, CompanionsStartAtTheirDefaults) {
    std::string title = get_menu_title();
    EXPECT_EQ(41u, title.size());
    EXPECT_EQ(0u, title.rfind(" RUX menu ", 0)) << title;
    EXPECT_EQ(menu_title, get_menu_title());
    EXPECT_EQ(std::string(36, ' '), key_map);
    EXPECT_EQ(0, sleep_minutes);
    EXPECT_EQ(0, initial_page);
    EXPECT_EQ(1, exit_row);
    EXPECT_EQ(1, get_exit_row());
    EXPECT_EQ(nullptr, opened_menu_file_name);
    EXPECT_EQ(nullptr, launch_file_path);
}

TEST(MenuSlots, KeyToIndex) {
    const struct { int key; int index; } cases[] = {
        {'0', 0}, {'5', 5}, {'9', 9}, {'A', 10}, {'M', 22}, {'Z', 35},
        {'/', NO_SLOT}, {':', NO_SLOT}, {'@', NO_SLOT}, {'[', NO_SLOT}, {'a', NO_SLOT},
        {'z', NO_SLOT}, {0, NO_SLOT}, {-1, NO_SLOT}, {0x130, NO_SLOT}, {0xB1, NO_SLOT}};
    for (const auto& c : cases) EXPECT_EQ(c.index, key_to_index(c.key)) << "key " << c.key;
    EXPECT_EQ(555, NO_SLOT);
}

TEST(MenuSlots, IndexToKeyAndBack) {
    const struct { int index; int key; } cases[] = {
        {0, '0'}, {9, '9'}, {10, 'A'}, {35, 'Z'},
        {36, NO_KEY}, {39, NO_KEY}, {-1, NO_KEY}, {40, NO_KEY}, {555, NO_KEY}};
    for (const auto& c : cases) EXPECT_EQ(c.key, index_to_key(c.index)) << "index " << c.index;
    EXPECT_EQ(466, NO_KEY);
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) EXPECT_EQ(i, key_to_index(index_to_key(i)));
}
