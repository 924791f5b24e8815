// Main screen: the frame and header, the menu panel, the main loop and the
// launch file writer with its option input.
#pragma once

#include <cstdint>

#include "console/console.h"

// ---- where things stand on the main screen (columns, rows; base point added) ----
constexpr int FRAME_LEFT = 1;            // the frame's left edge and top row
constexpr int FRAME_RIGHT = 71;          // its right edge
constexpr int FRAME_TOP_ROW = 1;
constexpr int FRAME_INNER_WIDTH = 69;    // fill bytes between the edges
constexpr int FRAME_DIVIDER_ROW = 12;    // between the panel and the clock box
constexpr int FRAME_BOTTOM = 20;
constexpr int FRAME_SPLIT_COLUMN = 42;   // between the clock and today's month
constexpr int TITLE_COLUMN = 4;          // the title on the top edge
constexpr int TITLE_ROW = 1;
constexpr int PANEL_COLUMN = 2;          // the menu panel's ten rows
constexpr int PANEL_TOP_ROW = 2;
constexpr int PANEL_ROWS = 10;
constexpr int CLOCK_COLUMN = 2;          // the large clock's top-left corner
constexpr int CLOCK_ROW = 13;
constexpr int SECONDS_COLUMN = 41;       // the two digits of the seconds
constexpr int SECONDS_ROW = 19;
constexpr int KEY_CELL_COLUMN = 2;       // where the cursor waits for a key
constexpr int KEY_CELL_ROW = 20;
constexpr int NOTICE_COLUMN = 50;        // the schedule notice on the divider
constexpr int NOTICE_ROW = 12;
constexpr int COUNTDOWN_COLUMN = 3;      // the idle countdown on the bottom edge
constexpr int COUNTDOWN_ROW = 20;
// The selection box of a chosen entry and its option input.
constexpr int BOX_COLUMN = 1;
constexpr int BOX_TOP_ROW = 2;           // rows 2 to 4: stars, label, stars
constexpr int PROMPT_COLUMN = 2;
constexpr int PROMPT_ROW = 5;
constexpr int FIELD_MARK_COLUMN = 6;     // '=' before the field
constexpr int FIELD_ROW = 6;
constexpr int FIELD_WIDTH = 40;          // underscores from the column after '='
constexpr int EXIT_COLUMN = 1;
constexpr int EXIT_ROW_NORMAL = 2;       // the cursor's row at the end after a choice
constexpr int EXIT_ROW_LOW = 24;         // the same for an entry marked 24

// ---- attributes ----
constexpr int DEFAULT_FRAME_COLOUR = ATTR_BLUE;
constexpr int EMPTY_SLOT_COLOUR = ATTR_BLUE;
constexpr int BOX_COLOUR = ATTR_ON_CYAN;
constexpr int NOTICE_COLOUR = ATTR_YELLOW;

extern int16_t frame_colour;        // F= setting; DEFAULT_FRAME_COLOUR at start
extern uint16_t current_page;       // 0 keys 0-9, otherwise keys A-Z
extern char previous_time[12];
extern char current_time[12];
extern bool chime_enabled;          // CH=0 switches the hourly bells off

constexpr int PANEL_RESET = 0;
constexpr int PANEL_FLIP = 1;
constexpr int SLEEP_REQUEST = 355;
constexpr int LAUNCH_WRITTEN = 0;
constexpr int LAUNCH_NO_ENTRY = -1;
constexpr int LAUNCH_NO_SLOT = -2;
constexpr int LAUNCH_CANCELLED = -27;

void draw_main_screen();
void draw_countdown_bar(int n);
void show_new_day();                // redraws today's month once the date changed
int draw_menu_panel(int mode, int top_row);
int main_loop();                    // 0 once a launch file was written; MAIN_LOOP_BACK
void force_clock_redraw();
// The main screen drawn again as it stands (page, clock, countdown bar), after
// the terminal was cleared.
void restore_main_screen();
// F1: the keys of the main screen on a screen of their own, until a key;
// leaves the screen cleared.
void show_main_screen_help();
int write_launch_file(int value);   // an upper-case key byte or SLEEP_REQUEST
// The launch line's parts as cmd.exe must get them to hand them on as data
// (cmd_line.cpp; the Windows program's): the menu file name quoted where cmd
// would split or act on it, the option text with what cmd acts on escaped.
// Newly allocated (free() them); null when memory is exhausted, and for a null name.
char* cmd_file_name(const char* name);
char* cmd_option_text(const char* text);
constexpr int EDIT_REDRAW = 1;

// ---- choosing without the entry keys (navigation.cpp) ----
constexpr int NO_HIGHLIGHT = -1;
extern int16_t highlighted_slot;   // the entry the arrows lit, or NO_HIGHLIGHT
extern int mouse_press_target;     // what the last button press went down on; -1: nothing
// A menu opened by another (the wrapper's --submenu): Esc and a right click
// on the main screen end it with EXIT_BACK.
extern bool submenu_mode;
constexpr int MAIN_LOOP_BACK = 1;    // main_loop's answer to Esc in a submenu
// Minutes at the main screen without a key after which main_loop gives up
// (MAIN_LOOP_IDLE), from the wrapper (RUXMENU_IDLE_LOGOUT); 0: never. A menu
// with a screen saver launches it instead, and the wrapper counts from there.
extern int16_t idle_logout_minutes;
constexpr int MAIN_LOOP_IDLE = 3;
bool is_navigation_key(int key);     // the arrows, Home and End
// Lights an entry of the page shown: the first at the first key, then the
// next or previous one (Down, Up), the next column of the row (Right, Left;
// the letters page), the first or last (Home, End); round the page, over
// empty slots. A page without entries gets none.
void move_highlight(int key);
void show_highlight(int slot);       // lights slot when it is an entry of the page shown
// What a mouse report on the main screen means, at the release of a button
// pressed on the same thing: an entry's key for a left click on it, '*' with
// the calendar cursor on the day clicked in today's month, Esc for a right
// click; -1 for anything else (a press, the wheel, a click on nothing).
int main_screen_mouse_key();
int edit_line(char* buffer, int* count);   // 0 at CR or LF, -1 at ESC, or EDIT_REDRAW
