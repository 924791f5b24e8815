// The main screen's frame, header, clock and today's month, and the idle
// countdown bar on the bottom edge.
#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"

int16_t frame_colour = DEFAULT_FRAME_COLOUR;
static constexpr int TITLE_COLUMNS = 59;   // from column 8 to 66, then " >> "

static void put_at(int column, int row, int c) {
    put_str(locate_seq(column, row));
    put_char(c);
}

// A row of the frame: an edge byte at each end around the fill bytes.
static void frame_row(int row, int edge, int fill) {
    put_str(locate_seq(FRAME_LEFT, row));
    put_char(edge);
    put_repeat(FRAME_INNER_WIDTH, fill);
    put_char(edge);
}

static void draw_frame() {
    put_str(color_seq(ATTR_NORMAL));
    put_str(color_seq(frame_colour));
    put_str(locate_seq(FRAME_LEFT, FRAME_TOP_ROW));
    put_repeat(FRAME_INNER_WIDTH + 2, '=');
    for (int row = FRAME_TOP_ROW + 1; row < FRAME_DIVIDER_ROW; ++row) {
        put_at(FRAME_LEFT, row, '|');
        put_at(FRAME_RIGHT, row, '|');
    }
    frame_row(FRAME_DIVIDER_ROW, '|', '-');
    for (int row = FRAME_DIVIDER_ROW + 1; row < FRAME_BOTTOM; ++row) {
        put_at(FRAME_LEFT, row, '|');
        put_at(FRAME_SPLIT_COLUMN, row, '|');
        put_at(FRAME_RIGHT, row, '|');
    }
    frame_row(FRAME_BOTTOM, '|', '=');
}

// The title between "<<" and ">>" from column 8, cut where it would run past
// the frame's right edge (59 columns), never inside a two-byte character or
// a colour sequence, which takes no column.
static void draw_title(const char* title) {
    int length = fitting_length(title, TITLE_COLUMNS);
    print_text("%s%s << ", locate_seq(TITLE_COLUMN, TITLE_ROW), color_seq(ATTR_NORMAL));
    for (int i = 0; i < length; ++i) put_char(title[i]);
    print_text(" >> ");
}

// Today's month in the lower right box, with the cursor on today, and the
// notice on the divider when today has any mark.
static void draw_today() {
    line_buffer[14] = '\0';
    today_string(line_buffer);
    int month = decimal_value(line_buffer + 5);
    int day = decimal_value(line_buffer + 8);
    today_grid(line_buffer);
    if (day_mark(month, day) > 0) {
        print_text("%s%s ｽｹｼﾞｭｰﾙ!push[*]key.", locate_seq(NOTICE_COLUMN, NOTICE_ROW),
                   color_seq(NOTICE_COLOUR));
        put_str(color_seq(ATTR_NORMAL));
    }
}

// Paints the whole main screen over what is shown: frame, title, the panel on
// its initial page, the large clock, today's month and the schedule notice.
void draw_main_screen() {
    draw_frame();
    draw_title(get_menu_title());
    draw_menu_panel(PANEL_RESET, PANEL_TOP_ROW);
    time_string(line_buffer);
    draw_large_clock(line_buffer, CLOCK_COLUMN, CLOCK_ROW);
    draw_today();
}

// Once the date differs from the one the main screen shows, shows the new
// day's month and notice. The divider under the notice and the bottom edge
// under the grid (a six-week month writes over it) are mended first.
void show_new_day() {
    constexpr int NOTICE_WIDTH = 20;   // a blank and 19 half-width characters
    if (today_record.year == 0) return;   // no main screen drawn yet
    DateRecord now;
    read_date(&now);
    if (now.year == today_record.year && now.month == today_record.month &&
        now.day == today_record.day)
        return;
    put_str(color_seq(frame_colour));
    put_str(locate_seq(NOTICE_COLUMN, NOTICE_ROW));
    put_repeat(NOTICE_WIDTH, '-');
    put_str(locate_seq(TODAY_GRID_COLUMN, FRAME_BOTTOM));
    put_repeat(GRID_WIDTH, '=');
    draw_today();
}

// Shows n (above 0) in binary from COUNTDOWN_COLUMN of the bottom edge, lowest digit
// first, '#' for a one, '=' for a zero, then a closing '='.
void draw_countdown_bar(int n) {
    put_str(color_seq(frame_colour));
    put_str(locate_seq(COUNTDOWN_COLUMN, COUNTDOWN_ROW));
    while (n != 0) {
        put_char((n & 1) ? '#' : '=');
        n /= 2;
    }
    put_char('=');
}
