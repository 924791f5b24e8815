// The diagnostic listing of the "?" key: the menu file's special lines and
// what the program made of the menu file.
#include <cstdint>

#include "console/console.h"
#include "menu/menu.h"

namespace {

const char* const help_lines[] = {
    ":_SLEEP \x1b[7mnum\x1b[0m     ｽｸﾘｰﾝｾｰﾊﾞｰの起動",
    ":\x1b[7m0..9\x1b[0m \x1b[7mMENU TITLE\x1b[0m   メニューです",
    ":\x1b[7mA..Z\x1b[0m \x1b[7mMENU TITLE\x1b[0m   メニューです",
    "REM ?=\x1b[7m....\x1b[0m      ｵﾌﾟｼｮﾝをつけます",
    "REM 24          ２行目からのスタート",
};

}  // namespace

// Writes the help lines, launch path, title, sleep minutes, each key's label
// address (low 16 bits: a default label lies in static storage) and the key map.
// The addresses tell a user little; they stay on purpose, because the listing
// is read column for column and its layout is the one users know.
void show_diagnostic_listing() {
    print_text("\n");
    for (const char* line : help_lines) put_line(line);
    print_text(" GO is %s\n", shown_text(launch_file_path));
    print_text(" title is %s\n", get_menu_title());
    print_text(" Sleeping time %d\n", sleep_minutes);
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) {
        auto address = reinterpret_cast<uintptr_t>(menu_slots[i].label);
        print_text("  %c=%04x  ", index_to_key(i), static_cast<unsigned>(address & 0xFFFF));
    }
    print_text("\n  0....+....1....+....2....+....3....+....4\n  %s\n", key_map);
}
