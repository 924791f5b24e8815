// The main screen's frame, header, clock and today's month, and the idle
// countdown bar on the bottom edge.
#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"

int16_t frame_colour = 34;
static constexpr int TITLE_COLUMNS = 59;

static void put_at(int column, int row, int c) {
    put_str(locate_seq(column, row));
    put_char(c);
}

// A row of the frame: an edge byte at each end around 69 fill bytes.
static void frame_row(int row, int edge, int fill) {
    put_str(locate_seq(1, row));
    put_char(edge);
    put_repeat(69, fill);
    put_char(edge);
}

static void draw_frame() {
    put_str(color_seq(0));
    put_str(color_seq(frame_colour));
    put_str(locate_seq(1, 1));
    put_repeat(71, '=');
    for (int row = 2; row <= 11; ++row) {
        put_at(1, row, '|');
        put_at(71, row, '|');
    }
    frame_row(12, '|', '-');
    for (int row = 13; row <= 19; ++row) {
        put_at(1, row, '|');
        put_at(42, row, '|');
        put_at(71, row, '|');
    }
    frame_row(20, '|', '=');
}

// The title between "<<" and ">>" from column 8, cut where it would run past
// the frame's right edge (59 columns), never inside a two-byte character or
// a colour sequence, which takes no column.
static void draw_title(const char* title) {
    int length = fitting_length(title, TITLE_COLUMNS);
    print_text("%s%s << ", locate_seq(4, 1), color_seq(0));
    for (int i = 0; i < length; ++i) put_char(title[i]);
    print_text(" >> ");
}

// Paints the whole main screen over what is shown: frame, title, the panel on
// its initial page, the large clock, today's month and the schedule notice.
void draw_main_screen() {
    draw_frame();
    draw_title(get_menu_title());
    draw_menu_panel(PANEL_RESET, 2);
    time_string(line_buffer);
    draw_large_clock(line_buffer, 2, 13);
    line_buffer[14] = '\0';
    today_string(line_buffer);
    int month = decimal_value(line_buffer + 5);
    int day = decimal_value(line_buffer + 8);
    today_grid(line_buffer);
    if (day_mark(month, day) > 0) {
        print_text("%s%s ｽｹｼﾞｭｰﾙ!push[*]key.", locate_seq(50, 12), color_seq(33));
        put_str(color_seq(0));
    }
}

// Shows n (above 0) in binary from column 3 of the bottom edge, lowest digit
// first, '#' for a one, '=' for a zero, then a closing '='.
void draw_countdown_bar(int n) {
    put_str(color_seq(frame_colour));
    put_str(locate_seq(3, 20));
    while (n != 0) {
        put_char((n & 1) ? '#' : '=');
        n /= 2;
    }
    put_char('=');
}
