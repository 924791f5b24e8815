// The menu panel: keys 0-9 one per row, or keys A-Z and the fixed slots in
// three columns.
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"

uint16_t current_page = 0;

// Entries show in the normal colour, empty slots in blue.
static void draw_slot(const MenuSlot& slot) {
    put_str(color_seq((slot.flags & SLOT_DEFINED) ? ATTR_NORMAL : EMPTY_SLOT_COLOUR));
    put_repeat(slot.pad_left, ' ');
    put_str(slot.label);
    put_repeat(slot.pad_right, ' ');
}

// PANEL_FLIP turns to the other page, any other mode back to the initial page;
// then the ten rows are drawn from PANEL_COLUMN of top_row down. Returns 0.
int draw_menu_panel(int mode, int top_row) {
    if (mode == PANEL_FLIP)
        current_page = static_cast<uint16_t>(1 - current_page);
    else
        current_page = initial_page;
    highlighted_slot = NO_HIGHLIGHT;   // drawn over: the page comes up plain
    put_str(color_seq(ATTR_NORMAL));
    for (int r = 0; r < PANEL_ROWS; ++r) {
        put_str(locate_seq(PANEL_COLUMN, top_row + r));
        if (current_page == 0) {
            draw_slot(menu_slots[r]);
        } else {
            draw_slot(menu_slots[10 + r]);
            draw_slot(menu_slots[20 + r]);
            draw_slot(menu_slots[30 + r]);
        }
    }
    return 0;
}
