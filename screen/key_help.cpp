// F1 on the main screen: every key of the screen and the way out.
#include "screen/screen.h"

namespace {

// Recognised by its address, not by its text, so the table and the filter in show_main_screen_help
// must both use this very array.
const char LEFT_OUT[] = "";   // a line the help does not show; those below it move up

}  // namespace

// True only when the variable is exactly "1": unset, empty, "0" and "10" all give false. The
// second byte is read only after the first matched, so the test stays inside the string.
bool confined_session() {
    const char* value = platform_environment("RUXMENU_CONFINED");
    return value != nullptr && value[0] == '1' && value[1] == '\0';
}

void show_main_screen_help() {
    const char* const lines[] = {
        own_text("Keys of the menu screen"),
        nullptr,
        own_text("0-9, A-Z      run the entry of that key (a-z as A-Z)"),
        own_text("Tab, PgUp/Dn  the other page of entries (the mouse wheel too)"),
        own_text("Arrows        light an entry (Home, End too); Enter chooses it"),
        own_text("Esc           in a submenu: back to the menu that opened it"),
        own_text("Mouse         click an entry to choose it, a day for the calendar"),
        own_text("*             the calendar"),
        own_text("?             what the menu file holds, then the calendar marks"),
        own_text("@             draw the screen again"),
        own_text("F1            this help"),
        stop_key_works() ? own_text("Ctrl-Z        stop the menu for now; fg brings it back") : LEFT_OUT,
        confined_session() ? own_text("Ctrl-C        end the session (log out); no entry runs")
                           : own_text("Ctrl-C        quit the menu; no entry runs"),
        nullptr,
        own_text("At an option prompt Enter runs the entry, Esc goes back to the menu"),
        own_text("and BS or Delete erases a character."),
        nullptr,
        own_text("Press any key to go back to the menu."),
    };
    // Has room for the whole table, so the filter cannot overrun it when nothing is left out.
    const char* shown[sizeof lines / sizeof lines[0]];
    int count = 0;
    // Compares pointers, so the nullptr entries are kept and counted too. Where the stop key does
    // not work, 17 of the 18 entries remain and the Ctrl-C line moves from index 12 to 11.
    for (const char* line : lines)
        if (line != LEFT_OUT) shown[count++] = line;
    show_help_screen(shown, count);
}
