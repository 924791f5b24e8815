// Fuzz target: the menu file reader and the setting keywords.
//
// Input: one byte of switches, then the menu file.
//   bit 0  verbose mode
//   bit 1  the first four lines of the file also go to apply_setting, as
//          the command line's /KEY=value items would
// After reading, both pages of the menu panel are drawn, the diagnostic
// listing is shown and the main screen drawn; every rule of the slot table
// is checked, and the table is compared with what the file's lines give.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_state.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

// The reader gets this very array, so the check on opened_menu_file_name compares addresses, not
// text.
char menu_name[] = "menu.bat";
// The slot table as it stood before any input. An unused or fixed slot must still hold the same
// label pointer, so these labels are compared by address.
MenuSlot initial_slots[MENU_SLOT_COUNT];
const char* saved_title;

// The menu file as its description reads, kept apart from the reader: the
// slots, key map, sleep minutes, page and title it must leave.
struct ModelSlot {
    uint16_t flags;
    std::string label, prompt;
    // Tells an option with no stored prompt, a null option_prompt in the slot table, from one with
    // a text.
    bool has_prompt;
    int pad_left, pad_right;
};
ModelSlot model[KEY_SLOT_COUNT];
std::string model_key_map, model_title;
bool model_has_title;
int model_sleep, model_page;

// Blanks, one sign, then digits up to the first other byte; no digits give 0. The value wraps at
// 16 bits before it is read as signed: "40000" gives -25536, which the sleep line rejects, and
// "65541" gives 5, which it accepts.
int16_t model_decimal(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    uint16_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = static_cast<uint16_t>(value * 10 + (text[i] - '0'));
    return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value) : value);
}

// Digits map to 0-9 and capitals to 10-35. A small letter gives -1, so its line opens no entry.
int model_index(char key) {
    if (key >= '0' && key <= '9') return key - '0';
    if (key >= 'A' && key <= 'Z') return key - 'A' + 10;
    return -1;
}

bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void model_menu(const char* data, size_t size) {
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) model[i] = ModelSlot{0, "", "", false, 0, 0};
    model_key_map.assign(KEY_SLOT_COUNT, ' ');
    model_has_title = false;
    model_sleep = 0;
    model_page = 0;
    int state = 3, current = 0;
    for (std::string line : fuzz_text_pieces(data, size)) {
        // Control bytes reach the tables as placeholders (the neutraliser has tests of its own).
        neutralise_controls(line.data());
        if (state == 3 && begins(line, "REM ")) {
            std::string rest = line.substr(4);
            if (rest == "AZ") model_page = 1;
            else if (begins(rest, "TITLE=")) model_title = rest.substr(6), model_has_title = true;
        }
        if (state == 2) {
            if (begins(line, "REM ")) {
                std::string rest = line.substr(4);
                ModelSlot& slot = model[current];
                if (begins(rest, "?=")) {
                    if (!(slot.flags & SLOT_OPTION)) {
                        slot.flags |= SLOT_OPTION;
                        if (rest.size() - 2 > 5) slot.prompt = rest.substr(2), slot.has_prompt = true;
                    }
                } else if (rest == "24") {
                    slot.flags |= SLOT_ROW24;
                }
            } else {
                state = 0;
            }
        }
        if (line.empty() || line[0] != ':') continue;
        state = 0;
        if (begins(line.substr(1), "_SLEEP ")) {
            int16_t minutes = model_decimal(line.substr(8));
            if (minutes > 0) model_sleep = minutes;
            continue;
        }
        int i = line.size() >= 3 && line[2] == ' ' ? model_index(line[1]) : -1;
        if (i < 0) continue;
        if (model[i].flags & SLOT_DEFINED) {
            model_key_map[i] = '#';
            continue;
        }
        ModelSlot& slot = model[i];
        slot.flags |= SLOT_DEFINED;
        model_key_map[i] = line[1];
        size_t limit = i < 10 ? 68 : 22;
        if (line.size() > limit) {
            // The whole characters that end within limit - 1 bytes, then '.'.
            size_t kept = 3;
            for (size_t at = 3; at < limit - 1;) {
                unsigned char b = static_cast<unsigned char>(line[at]);
                unsigned char next = static_cast<unsigned char>(line[at + 1]);
                bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
                at += lead && next >= 0x40 && next <= 0xFC && next != 0x7F ? 2 : 1;
                if (at <= limit - 1) kept = at;
            }
            line = line.substr(0, kept) + ".";
        }
        slot.label = std::string("[") + line[1] + "]:" + line.substr(3);
        int width = i < 10 ? 69 : 23;
        int free_room = width - static_cast<int>(slot.label.size());
        int near = i < 10 ? free_room / 4 : free_room / 2;
        slot.pad_left = i % 2 == 0 ? near : free_room - near;
        slot.pad_right = i % 2 == 0 ? free_room - near : near;
        state = 2;
        current = i;
    }
}

void check_against_model() {
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) {
        const MenuSlot& s = menu_slots[i];
        const ModelSlot& m = model[i];
        fuzz_require(s.flags == m.flags, "each slot's flags as the file gives them");
        // Only the flags of an empty slot are compared here; check_slots covers its default label.
        if (!(m.flags & SLOT_DEFINED)) continue;
        fuzz_require(m.label == s.label, "each entry's label as the file gives it");
        fuzz_require(s.pad_left == m.pad_left && s.pad_right == m.pad_right,
                     "each entry placed in its field as described");
        fuzz_require(m.has_prompt ? s.option_prompt != nullptr && m.prompt == s.option_prompt
                                  : s.option_prompt == nullptr,
                     "each entry's option prompt as the file gives it");
    }
    fuzz_require(model_key_map == key_map, "the key map as the file gives it");
    fuzz_require(sleep_minutes == model_sleep, "the sleep minutes of the last valid sleep line");
    fuzz_require(initial_page == model_page, "the initial page as the file gives it");
    // With a title line the text is compared; without one the pointer itself must be unchanged.
    if (model_has_title) fuzz_require(model_title == menu_title, "the title of the last TITLE= line");
    else fuzz_require(menu_title == saved_title, "no TITLE= line keeps the default title");
}

int field_width(int slot) { return slot < 10 ? WIDE_FIELD : NARROW_FIELD; }

// Rules that hold for any input, tested without the model, so they also cover the fixed slots,
// which the model doesn't have.
void check_slots() {
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        const MenuSlot& s = menu_slots[i];
        int width = field_width(i);
        // Looking at one byte more than the field is enough to show a label that is too long, and
        // stops the scan there if no NUL comes.
        size_t length = strnlen(s.label, width + 1);
        fuzz_require(length <= static_cast<size_t>(width), "a label fits its field");
        fuzz_require(s.pad_left >= 0 && s.pad_right >= 0, "no negative blank count");
        fuzz_require(s.pad_left + static_cast<int>(length) + s.pad_right == width,
                     "blanks and label fill the field exactly");
        fuzz_require((s.flags & ~(SLOT_DEFINED | SLOT_OPTION | SLOT_ROW24)) == 0,
                     "no flag bit but DEFINED, OPTION, ROW24");
        fuzz_require(s.flags == 0 || (s.flags & SLOT_DEFINED), "OPTION and ROW24 only on an entry");
        fuzz_require(s.option_prompt == nullptr || (s.flags & SLOT_OPTION),
                     "a prompt only with OPTION");
        fuzz_require(s.option_prompt == nullptr || strlen(s.option_prompt) > 5,
                     "a stored prompt is longer than 5 bytes");
        if (i >= KEY_SLOT_COUNT) {
            fuzz_require(s.flags == SLOT_DEFINED && s.label == initial_slots[i].label,
                         "the fixed slots stay as they are");
            continue;
        }
        if (s.flags & SLOT_DEFINED) {
            fuzz_require(s.label[0] == '[' && s.label[1] == index_to_key(i) && s.label[2] == ']' &&
                             s.label[3] == ':',
                         "an entry's label begins [X]:");
            fuzz_require(key_map[i] == index_to_key(i) || key_map[i] == '#',
                         "an entry shows its key or '#' in the key map");
        } else {
            fuzz_require(s.label == initial_slots[i].label, "an empty slot keeps its default label");
            fuzz_require(key_map[i] == ' ', "an empty slot is a blank in the key map");
        }
    }
    fuzz_require(strlen(key_map) == KEY_SLOT_COUNT, "the key map holds 36 bytes");
}

// Ranges only, because the model doesn't follow the colour, clock and launch settings. The items
// given to apply_setting can therefore change them without upsetting the comparison with the file.
void check_settings() {
    fuzz_require(sleep_minutes >= 0, "sleep minutes are never negative");
    fuzz_require(initial_page <= 1, "initial page 0 or 1");
    fuzz_require(exit_row == 1, "reading sets no exit row");
    fuzz_require(calendar_colour_1 >= 30 && calendar_colour_1 <= 37, "calendar colour 1 in 30-37");
    fuzz_require(calendar_colour_2 >= 30 && calendar_colour_2 <= 37, "calendar colour 2 in 30-37");
    fuzz_require(frame_colour >= 30 && frame_colour <= 36, "frame colour in 30-36");
    for (unsigned char flag : weekly_day_off) fuzz_require(flag <= 1, "day-off flags 0 or 1");
    fuzz_require(clock_attribute_state == CLOCK_PLAIN || clock_attribute_state == CLOCK_REVERSE,
                 "clock attribute plain or reverse");
    fuzz_require(clock_character[0] > 0x20 && clock_character[1] > 0x20,
                 "the clock character is two bytes above the blank");
    // Null is allowed, as an input may hold no G= line.
    if (launch_file_path != nullptr) {
        size_t n = strlen(launch_file_path);
        fuzz_require(n >= 6 && strcmp(launch_file_path + n - 6, "_t.bat") == 0,
                     "G= gives a path ending in _t.bat");
    }
}

// Digits of a cursor position: two up to 99, all of a larger one (the 16-bit
// sum with the base point).
size_t position_digits(int value) {
    size_t digits = 2;
    for (unsigned rest = static_cast<uint16_t>(value); rest > 99; rest /= 10) digits++;
    return digits;
}

// The panel writes, per row, a cursor sequence and per slot a colour
// sequence and exactly its field: 69 columns a row, whatever the labels.
void check_panel(int page_slots) {
    size_t before = fuzz_output().size();
    draw_menu_panel(PANEL_FLIP, 2);
    size_t written = fuzz_output().size() - before;
    size_t expected = 5;
    for (int row = 2; row < 12; ++row) {
        expected += 4 + position_digits(row + base_row) + position_digits(PANEL_COLUMN + base_column);
        expected += page_slots == 1 ? 5 + WIDE_FIELD : 3 * (5 + NARROW_FIELD);
    }
    fuzz_require(written == expected, "every panel row is 69 columns wide");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Both copies must be taken before the first input is read, or a file's labels and title would
    // pass for the defaults.
    memcpy(initial_slots, menu_slots, sizeof menu_slots);
    saved_title = menu_title;
    fuzz_prepare(menu_name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // There must be a switch byte to read; one byte alone is valid and means an empty menu file.
    if (size == 0) return 0;
    int switches = data[0];
    const char* text = reinterpret_cast<const char*>(data + 1);
    size_t text_size = size - 1;

    fuzz_begin_input(1 << 22, switches & 1);
    fuzz_write_file(menu_name, text, text_size);

    fuzz_require(read_menu_file(menu_name) == 0, "an existing file reads to its end");
    fuzz_require(opened_menu_file_name == menu_name, "the opened name is recorded");

    if (switches & 2) {
        const char* p = text;
        const char* end = text + text_size;
        for (int piece = 0; piece < 4 && p < end; ++piece) {
            const char* stop = static_cast<const char*>(memchr(p, '\n', end - p));
            if (stop == nullptr) stop = end;
            size_t n = strnlen(p, stop - p);   // an item ends at its first NUL
            // The block is exactly as long as the item and its NUL, so a memory checker notices a
            // read beyond it. It is freed before the checks, so a launch path still pointing into
            // it would be read after the free.
            char* item = static_cast<char*>(malloc(n + 1));
            memcpy(item, p, n);
            item[n] = '\0';
            apply_setting(item);
            free(item);
            p = stop + 1;
        }
    }

    check_slots();
    check_settings();
    model_menu(text, text_size);
    check_against_model();
    // A fixed starting page makes the two flips land on the pages expected below, whatever initial
    // page the file chose.
    current_page = 1;
    check_panel(1);   // flips to the 0-9 page
    check_panel(3);   // and to the A-Z page
    show_diagnostic_listing();
    draw_main_screen();   // the title, the clock character and the colours as set
    fuzz_require(!fuzz_output_cut(), "output within the limit");

    fuzz_end_input();
    return 0;
}
