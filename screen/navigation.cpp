// Choosing without the entry keys: the highlight moved by the arrows and
// chosen with Enter, and the mouse on the main screen.
#include "calendar/calendar.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"

int16_t highlighted_slot = NO_HIGHLIGHT;
int mouse_press_target = -1;
bool submenu_mode = false;

namespace {

constexpr int LETTER_FIELD_WIDTH = 23;   // page 1: three fields a row
constexpr int LETTER_COLUMNS = 3;
constexpr int LETTER_FIRST_SLOT = 10;

int page_first(int page) { return page == 0 ? 0 : LETTER_FIRST_SLOT; }
int page_end(int page) { return page == 0 ? LETTER_FIRST_SLOT : KEY_SLOT_COUNT; }

// An entry of the page shown; the fixed slots of page 1 are no entries.
bool is_choosable(int slot) {
    return slot >= page_first(current_page) && slot < page_end(current_page) &&
           (menu_slots[slot].flags & SLOT_DEFINED) != 0;
}

// The next entry after slot in key order (step 1) or before it (-1), round
// the page; slot itself when it is the only one.
int next_entry(int slot, int step) {
    int first = page_first(current_page), count = page_end(current_page) - first;
    for (int i = 1; i <= count; ++i) {
        int candidate = first + ((slot - first + step * i) % count + count) % count;
        if (is_choosable(candidate)) return candidate;
    }
    return slot;
}

// Across the columns of the letters page, in the same row, round the row.
int entry_across(int slot, int step) {
    if (current_page == 0) return slot;
    int row = (slot - LETTER_FIRST_SLOT) % PANEL_ROWS;
    int column = (slot - LETTER_FIRST_SLOT) / PANEL_ROWS;
    for (int i = 1; i < LETTER_COLUMNS; ++i) {
        int c = ((column + step * i) % LETTER_COLUMNS + LETTER_COLUMNS) % LETTER_COLUMNS;
        int candidate = LETTER_FIRST_SLOT + c * PANEL_ROWS + row;
        if (is_choosable(candidate)) return candidate;
    }
    return slot;
}

int first_entry() { return next_entry(page_first(current_page) - 1, 1); }
int last_entry() { return next_entry(page_end(current_page), -1); }

// The slot's field on the page shown: its first column and row.
void slot_field(int slot, int* column, int* row) {
    if (current_page == 0) {
        *column = PANEL_COLUMN;
        *row = PANEL_TOP_ROW + slot;
        return;
    }
    *column = PANEL_COLUMN + (slot - LETTER_FIRST_SLOT) / PANEL_ROWS * LETTER_FIELD_WIDTH;
    *row = PANEL_TOP_ROW + (slot - LETTER_FIRST_SLOT) % PANEL_ROWS;
}

// The entry's field drawn again, in reverse video or plain, inside its own
// cell: the frame is never touched.
void draw_field(int slot, bool reverse) {
    int column, row;
    slot_field(slot, &column, &row);
    const MenuSlot& s = menu_slots[slot];
    put_str(locate_seq(column, row));
    put_str(color_seq(reverse ? ATTR_REVERSE : ATTR_NORMAL));
    put_repeat(s.pad_left, ' ');
    put_str(s.label);
    put_repeat(s.pad_right, ' ');
    put_str(color_seq(ATTR_NORMAL));
    put_str(locate_seq(KEY_CELL_COLUMN, KEY_CELL_ROW));
}

// The slot under a position of the panel, or NO_HIGHLIGHT.
int slot_at(int column, int row) {
    int r = row - PANEL_TOP_ROW, c = column - PANEL_COLUMN;
    if (r < 0 || r >= PANEL_ROWS || c < 0 || c >= FRAME_INNER_WIDTH) return NO_HIGHLIGHT;
    int slot = current_page == 0 ? r : LETTER_FIRST_SLOT + c / LETTER_FIELD_WIDTH * PANEL_ROWS + r;
    return is_choosable(slot) ? slot : NO_HIGHLIGHT;
}

}  // namespace

bool is_navigation_key(int key) {
    return key == KEY_UP || key == KEY_DOWN || key == KEY_LEFT || key == KEY_RIGHT ||
           key == KEY_HOME || key == KEY_END;
}

void move_highlight(int key) {
    int from = highlighted_slot;
    int to = from;
    if (key == KEY_HOME || (from == NO_HIGHLIGHT && key != KEY_END)) to = first_entry();
    else if (key == KEY_END) to = last_entry();
    else if (key == KEY_DOWN) to = next_entry(from, 1);
    else if (key == KEY_UP) to = next_entry(from, -1);
    else if (key == KEY_RIGHT) to = entry_across(from, 1);
    else if (key == KEY_LEFT) to = entry_across(from, -1);
    if (to == from || !is_choosable(to)) return;   // an empty page has nothing to light
    if (from != NO_HIGHLIGHT) draw_field(from, false);
    draw_field(to, true);
    highlighted_slot = static_cast<int16_t>(to);
}

void show_highlight(int slot) {
    highlighted_slot = NO_HIGHLIGHT;
    if (!is_choosable(slot)) return;
    draw_field(slot, true);
    highlighted_slot = static_cast<int16_t>(slot);
}

namespace {

constexpr int DAY_TARGET = 0x1000;   // + the day: a day of today's month

// What a press or release at the report's place stands for: an entry's key,
// Esc for the right button anywhere, DAY_TARGET + a day; -1 for nothing.
int mouse_target() {
    int button = last_mouse.button & ~MOUSE_MODIFIERS;
    int column = last_mouse.column - base_column, row = last_mouse.row - base_row;
    if (button == MOUSE_RIGHT) return 0x1B;   // as Esc: back, in a submenu
    if (button != MOUSE_LEFT) return -1;
    int slot = slot_at(column, row);
    if (slot != NO_HIGHLIGHT) return index_to_key(slot);
    int day = grid_day_at(TODAY_GRID_COLUMN, TODAY_GRID_ROW, column, row);
    return day > 0 ? DAY_TARGET + day : -1;
}

}  // namespace

// A click counts at the release, on what the press found there too: so its
// release never outlives the program as typed text for the entry it starts.
int main_screen_mouse_key() {
    if ((last_mouse.button & MOUSE_MOTION) != 0) return -1;
    // The wheel turns the page, so that the mouse alone reaches every entry.
    int button = last_mouse.button & ~MOUSE_MODIFIERS;
    if (last_mouse.pressed && button == MOUSE_WHEEL_UP) return KEY_PAGE_UP;
    if (last_mouse.pressed && button == MOUSE_WHEEL_DOWN) return KEY_PAGE_DOWN;
    int target = mouse_target();
    if (last_mouse.pressed) {
        mouse_press_target = target;
        return -1;
    }
    bool same = target == mouse_press_target;
    mouse_press_target = -1;
    if (!same || target < 0) return -1;
    if (target < DAY_TARGET) return target;
    cursor_day = static_cast<int16_t>(target - DAY_TARGET);   // the calendar opens on it
    return '*';
}
