// A menu opened as a submenu of another: what the wrapper tells the program
// (RUXMENU_SUBMENU: Esc goes back; RUXMENU_STATE: the file that keeps the
// page and the lit entry for the menu's next start after a submenu).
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
