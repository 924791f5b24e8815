// The menu slot table and its companions, with their start-up defaults.
#include "menu/menu.h"

namespace {

// Exactly 41 bytes: the header of the main screen is laid out for this width.
const char default_title[] = " RUX menu  --  press the key of an entry ";
static_assert(sizeof(default_title) - 1 == 41, "the default title is 41 bytes");

}  // namespace

// Default labels are static text; the fixed slots 36-39 are entries from the start.
MenuSlot menu_slots[MENU_SLOT_COUNT] = {
    {0, "-0-", nullptr, 14, 52}, {0, "-1-", nullptr, 52, 14},
    {0, "-2-", nullptr, 14, 52}, {0, "-3-", nullptr, 52, 14},
    {0, "-4-", nullptr, 14, 52}, {0, "-5-", nullptr, 52, 14},
    {0, "-6-", nullptr, 14, 52}, {0, "-7-", nullptr, 52, 14},
    {0, "-8-", nullptr, 14, 52}, {0, "-9-", nullptr, 52, 14},
    {0, "-A-", nullptr, 10, 10}, {0, "-B-", nullptr, 10, 10},
    {0, "-C-", nullptr, 10, 10}, {0, "-D-", nullptr, 10, 10},
    {0, "-E-", nullptr, 10, 10}, {0, "-F-", nullptr, 10, 10},
    {0, "-G-", nullptr, 10, 10}, {0, "-H-", nullptr, 10, 10},
    {0, "-I-", nullptr, 10, 10}, {0, "-J-", nullptr, 10, 10},
    {0, "-K-", nullptr, 10, 10}, {0, "-L-", nullptr, 10, 10},
    {0, "-M-", nullptr, 10, 10}, {0, "-N-", nullptr, 10, 10},
    {0, "-O-", nullptr, 10, 10}, {0, "-P-", nullptr, 10, 10},
    {0, "-Q-", nullptr, 10, 10}, {0, "-R-", nullptr, 10, 10},
    {0, "-S-", nullptr, 10, 10}, {0, "-T-", nullptr, 10, 10},
    {0, "-U-", nullptr, 10, 10}, {0, "-V-", nullptr, 10, 10},
    {0, "-W-", nullptr, 10, 10}, {0, "-X-", nullptr, 10, 10},
    {0, "-Y-", nullptr, 10, 10}, {0, "-Z-", nullptr, 10, 10},
    {SLOT_DEFINED, "[tab] change menu", nullptr, 3, 3},
    {SLOT_DEFINED, "[?] HELP!", nullptr, 7, 7},
    // "CALENDER" as the screen has always spelt it; kept byte for byte.
    {SLOT_DEFINED, "[*] CALENDER SYSTEM", nullptr, 2, 2},
    {SLOT_DEFINED, "(^_^)", nullptr, 9, 9},
};

const char* menu_title = default_title;
char key_map[KEY_SLOT_COUNT + 1] = "                                    ";
static_assert(sizeof("                                    ") == KEY_SLOT_COUNT + 1,
              "the key map starts as 36 blanks");
int16_t sleep_minutes = 0;
uint16_t initial_page = 0;
uint16_t exit_row = 1;
const char* opened_menu_file_name = nullptr;
char* launch_file_path = nullptr;

// '0'-'9' give 0-9 and 'A'-'Z' 10-35; lower case is not folded, anything else is NO_SLOT.
int key_to_index(int key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (key >= 'A' && key <= 'Z') return key - 'A' + 10;
    return NO_SLOT;
}

// The key character of slots 0-35; the fixed slots and anything else give NO_KEY.
int index_to_key(int index) {
    if (index >= 0 && index <= 9) return '0' + index;
    if (index >= 10 && index < KEY_SLOT_COUNT) return 'A' + index - 10;
    return NO_KEY;
}

const char* entry_title(const char* key) {
    if (key[0] == '\0' || key[1] != '\0') return nullptr;
    int index = key_to_index(static_cast<unsigned char>(key[0]));
    if (index == NO_SLOT || (menu_slots[index].flags & SLOT_DEFINED) == 0) return nullptr;
    // A label without memory for its text keeps the default "-X-": no title then.
    const char* label = menu_slots[index].label;
    return label[0] == '[' ? label + 4 : nullptr;
}

// The title shown in the main screen header and the diagnostic listing.
const char* get_menu_title() { return menu_title; }

// The row the cursor goes to when the program ends.
uint16_t get_exit_row() { return exit_row; }
