// Main screen: the frame and header, the menu panel, the main loop and the
// launch file writer with its option input.
#pragma once

#include <cstdint>

extern int16_t frame_colour;        // F= setting; 34 at start
extern uint16_t current_page;       // 0 keys 0-9, otherwise keys A-Z
extern char previous_time[12];
extern char current_time[12];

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
int main_loop();                    // returns 0 once a launch file was written
void force_clock_redraw();
int write_launch_file(int value);   // an upper-case key byte or SLEEP_REQUEST
int edit_line(char* buffer);        // 0 at CR or LF, -1 at ESC
