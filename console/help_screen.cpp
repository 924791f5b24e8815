// Help screens of our own: a few lines of text alone on the screen.
#include "console/console.h"

namespace {

constexpr int HELP_COLUMN = 2;
constexpr int HELP_TOP_ROW = 2;
constexpr int HELP_COLUMNS = 69;   // inside the frame of the smallest screen, 71 columns

void draw_help(const char* const lines[], int count) {
    for (int i = 0; i < count; ++i) {
        if (lines[i] == nullptr) continue;
        put_str(locate_seq(HELP_COLUMN, HELP_TOP_ROW + i));
        if (i == 0) put_str(color_seq(ATTR_REVERSE));
        // A translation may run longer than the English: cut, never wrapped.
        int length = fitting_length(lines[i], HELP_COLUMNS);
        for (int k = 0; k < length; ++k) put_char(lines[i][k]);
        if (i == 0) put_str(color_seq(ATTR_NORMAL));
    }
}

}  // namespace

void show_help_screen(const char* const lines[], int count) {
    clear_screen();
    draw_help(lines, count);
    while (read_key() == KEY_REDRAW) draw_help(lines, count);   // cleared by the resize
    clear_screen();
}
