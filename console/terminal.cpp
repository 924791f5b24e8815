// The terminal as it is: how it draws (asked with cursor reports), whether
// it is large enough, and where the cursor goes when the program ends.
#include <cstdio>
#include <cstring>

#include "console/console.h"

bool no_colour = false;

namespace {

constexpr int PROBE_BOUND_MS = 150;   // a terminal that has not answered by then never will
constexpr int PROBE_REPORTS = 3;
constexpr int FRAME_COLUMNS = 71;
constexpr int FRAME_ROWS = 20;
constexpr int CONSOLE_ROWS = 25;       // a screen of unknown size: the console's

// Three cursor reports around two test characters: the cent sign (one column
// in UTF-8, two as Shift-JIS or Latin-1 bytes) and the black square U+25A0
// (East Asian Ambiguous: one column or two in a UTF-8 terminal).
const char PROBE_TAIL[] = "\x1b[6n\xc2\xa2\x1b[6n\xe2\x96\xa0\x1b[6n";

int reports_seen = -1;   // -1: no probe waiting
bool probe_sent = false;      // this start asked the terminal
bool probe_answered = false;  // and all its reports came within the bound
long long probe_deadline = 0;
int report_rows[PROBE_REPORTS];
int report_columns[PROBE_REPORTS];
bool probe_redraw = false;
bool muted = false;

int lowest_row = 0;       // the lowest screen row a cursor position went to
bool text_flowed = true;  // formatted text scrolled after the last position

#ifndef RUXMENU_NO_TERMINAL_PROBE
void send_probe() {
    char probe[64];
    int length = format_text(probe, sizeof probe, "%s%s", locate_seq(1, 1), PROBE_TAIL);
    flush_output();   // what stands before goes out first, at the cursor
    platform_write_raw(probe, static_cast<size_t>(length));
    probe_sent = true;
    reports_seen = 0;
    probe_deadline = platform_milliseconds() + PROBE_BOUND_MS;
}
#endif

int measured_form() {
    bool same_row_1 = report_rows[0] == report_rows[1];
    bool same_row_2 = report_rows[1] == report_rows[2];
    int cent = report_columns[1] - report_columns[0];
    int square = report_columns[2] - report_columns[1];
    if (!same_row_1 || (cent != 1 && cent != 2)) return platform_output_form();
    if (cent == 2) return OUTPUT_SJIS;
    return same_row_2 && square == 2 ? OUTPUT_UTF8_WIDE : OUTPUT_UTF8;
}

bool size_fits(int* columns, int* rows) {
    if (!platform_terminal_size(columns, rows)) return true;
    return *columns >= FRAME_COLUMNS + base_column && *rows >= FRAME_ROWS + base_row;
}

void prepare_exit_bytes();

// Instead of a garbled frame: one line with both sizes, and nothing else
// drawn until the terminal is large enough.
void show_too_small(int columns, int rows) {
    discard_output();
    muted = true;
    const char start[] = "\x1b[0m\x1b[2J\x1b[1;1H";
    char notice[320];
    memcpy(notice, start, sizeof start);
    int length = format_text(notice + sizeof start - 1, sizeof notice - (sizeof start - 1),
                             own_text("ruxmenu: the terminal is %dx%d, the menu needs %dx%d"), columns,
                             rows, FRAME_COLUMNS + base_column, FRAME_ROWS + base_row);
    size_t room = sizeof notice - sizeof start;
    size_t written = static_cast<size_t>(length) < room ? static_cast<size_t>(length) : room;
    platform_write(notice, sizeof start - 1 + written);
    lowest_row = 1;
    text_flowed = false;
    prepare_exit_bytes();
}

// The bytes a handler writes on the way out: colour reset, cursor shown, then
// column 1 of a new line below what was drawn (CR LF there scrolls when the
// lowest row is the terminal's last).
void prepare_exit_bytes() {
    char bytes[64];
    const char* mouse = mouse_exit_bytes();
    if (muted) format_text(bytes, sizeof bytes, "%s\x1b[00m\x1b[?25h\x1b[1;1H\r\n", mouse);
    else if (text_flowed) format_text(bytes, sizeof bytes, "%s\x1b[00m\x1b[?25h\r", mouse);
    else format_text(bytes, sizeof bytes, "%s\x1b[00m\x1b[?25h\x1b[%d;1H\r\n", mouse, lowest_row);
    platform_set_exit_bytes(bytes);
}

// The finding's words, by output form, as RUXMENU_TERMINAL hands them over
// and RUXMENU_TERMINAL_NOTE receives them.
const char* const FORM_WORDS[] = {"sjis", "utf8", "utf8-wide"};
const char SILENT_WORD[] = "none";

#ifndef RUXMENU_NO_TERMINAL_PROBE
// A terminal that interprets no escape sequence answers no report either.
bool is_dumb_terminal() {
    const char* term = platform_environment("TERM");
    return term != nullptr && compare_text(term, "dumb") == 0;
}
#endif

}  // namespace

int handed_terminal_form() {
    const char* word = platform_environment("RUXMENU_TERMINAL");
    if (word == nullptr) return TERMINAL_UNKNOWN;
    if (compare_text(word, SILENT_WORD) == 0) return TERMINAL_SILENT;
    for (int form = OUTPUT_SJIS; form <= OUTPUT_UTF8_WIDE; ++form)
        if (compare_text(word, FORM_WORDS[form]) == 0) return form;
    return TERMINAL_UNKNOWN;
}

void use_terminal_finding() {
#ifndef RUXMENU_NO_TERMINAL_PROBE
    int form = handed_terminal_form();
    if (form >= 0 && platform_is_terminal() && form != platform_output_form())
        platform_set_output_form(form);
#endif
}

void note_terminal_finding() {
    const char* path = platform_environment("RUXMENU_TERMINAL_NOTE");
    if (!probe_sent || path == nullptr || path[0] == '\0') return;
    char word[16];
    int length = format_text(word, sizeof word, "%s\n",
                             probe_answered ? FORM_WORDS[platform_output_form()] : SILENT_WORD);
    platform_replace_file(path, word, static_cast<size_t>(length));   // no note: the next start asks again
}

void clear_screen() {
    put_str(color_seq(0));
    put_str("\x1b[2J");
    note_screen_cleared();
}

void start_terminal() {
    reports_seen = -1;
    probe_sent = false;
    probe_answered = false;
    probe_redraw = false;
    muted = false;
    text_flowed = true;
    lowest_row = 0;
    const char* value = platform_environment("NO_COLOR");
    no_colour = value != nullptr && value[0] != '\0';
    if (!platform_is_terminal()) return;
#ifndef RUXMENU_NO_TERMINAL_PROBE
    // An earlier start's finding is this terminal's answer already.
    if (handed_terminal_form() == TERMINAL_UNKNOWN && !is_dumb_terminal()) send_probe();
#endif
    int columns, rows;
    if (!size_fits(&columns, &rows)) show_too_small(columns, rows);
}

bool refuse_dumb_terminal() {
#ifdef RUXMENU_NO_TERMINAL_PROBE
    return false;
#else
    if (!platform_is_terminal() || !is_dumb_terminal()) return false;
    put_str(own_text("ruxmenu: the menu needs a screen terminal; TERM=dumb cannot place the cursor"));
    put_str("\r\n");   // no text flow noted: exit bytes would show as text here
    flush_output();
    return true;
#endif
}

void take_cursor_report(int row, int column) {
    if (reports_seen < 0) return;   // late, or no probe: dropped
    if (platform_milliseconds() > probe_deadline) {
        reports_seen = -1;   // too late: the locale's guess stands
        return;
    }
    report_rows[reports_seen] = row;
    report_columns[reports_seen] = column;
    if (++reports_seen < PROBE_REPORTS) return;
    reports_seen = -1;
    probe_answered = true;
    int form = measured_form();
    if (form == platform_output_form()) return;
    platform_set_output_form(form);
    probe_redraw = true;
}

int probe_wait_ms() {
    if (reports_seen < 0) return 0;
    long long left = probe_deadline - platform_milliseconds();
    if (left <= 0) reports_seen = -1;
    return left > 0 ? static_cast<int>(left) : 0;
}

bool take_probe_redraw() {
    if (!probe_redraw || muted) return false;
    probe_redraw = false;
    clear_screen();
    return true;
}

bool screen_changed() {
    int columns, rows;
    if (!size_fits(&columns, &rows)) {
        show_too_small(columns, rows);
        return false;
    }
    muted = false;
    probe_redraw = false;
    clear_screen();
    resume_mouse();   // after fg the terminal may have had them turned off
    return true;
}

bool output_muted() { return muted; }

int last_screen_row() {
    int columns, rows = CONSOLE_ROWS;
    if (!platform_terminal_size(&columns, &rows)) rows = CONSOLE_ROWS;
    return rows - base_row;
}

void note_screen_row(int row) {
    if (muted) return;
    if (!text_flowed && row <= lowest_row) return;
    if (text_flowed) lowest_row = 0;
    text_flowed = false;
    if (row > lowest_row) lowest_row = row;
    prepare_exit_bytes();
}

void note_text_flow() {
    if (text_flowed || muted) return;
    text_flowed = true;
    prepare_exit_bytes();
}

void refresh_exit_bytes() { prepare_exit_bytes(); }

void note_screen_cleared() {
    lowest_row = 0;
    text_flowed = false;
    prepare_exit_bytes();
}
