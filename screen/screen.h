// Main screen: the frame and header, the menu panel, the main loop and the
// launch file writer with its option input.
#pragma once

#include <cstdint>

extern int16_t frame_colour;        // F= setting; 34 at start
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
int draw_menu_panel(int mode, int top_row);
int main_loop();                    // returns 0 once a launch file was written
void force_clock_redraw();
// The main screen drawn again as it stands (page, clock, countdown bar), after
// the terminal was cleared.
void restore_main_screen();
int write_launch_file(int value);   // an upper-case key byte or SLEEP_REQUEST
int edit_line(char* buffer);        // 0 at CR or LF, -1 at ESC
constexpr int EDIT_REDRAW = 1;
int edit_text(char* buffer, int* count);   // edit_line from *count bytes; or EDIT_REDRAW
