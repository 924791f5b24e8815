// A menu opened as a submenu of another: what the wrapper tells the program
// (RUXMENU_SUBMENU: Esc goes back; RUXMENU_STATE: the file that keeps the
// page and the lit entry for the menu's next start after a submenu;
// RUXMENU_IDLE_LOGOUT: the minutes without a key that end the session).
#include <cstdio>

#include "console/console.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

const char* state_file = nullptr;

bool is_set(const char* name) {
    const char* value = platform_environment(name);
    return value != nullptr && value[0] != '\0';
}

}  // namespace

void read_menu_stack_environment() {
    submenu_mode = is_set("RUXMENU_SUBMENU");
    state_file = is_set("RUXMENU_STATE") ? platform_environment("RUXMENU_STATE") : nullptr;
    // Whole minutes 1-32767, as a sleep line counts them; anything else: none.
    idle_logout_minutes = 0;
    const char* idle = platform_environment("RUXMENU_IDLE_LOGOUT");
    long minutes = 0;
    for (const char* p = idle; p != nullptr && *p != '\0'; ++p) {
        if (*p < '0' || *p > '9' || (minutes = minutes * 10 + (*p - '0')) > 32767) return;
    }
    idle_logout_minutes = static_cast<int16_t>(minutes);
}

void resume_menu_state() {
    if (state_file == nullptr) return;
    TextFile* file = open_text_file(state_file);
    if (file == nullptr) return;
    char line[32];
    int page = -1, slot = NO_HIGHLIGHT;
    if (read_text_line(line, sizeof line, file) != nullptr) sscanf(line, "%d %d", &page, &slot);
    close_text_file(file);
    if (page != 0 && page != 1) return;
    if (page != current_page) draw_menu_panel(PANEL_FLIP, PANEL_TOP_ROW);
    show_highlight(slot);
}

void save_menu_state() {
    if (state_file == nullptr) return;
    char text[32];
    format_text(text, sizeof text, "%d %d\n", current_page, highlighted_slot);
    replace_text_file(state_file, text);   // a state not kept only costs the place
}
