// ruxmenu --check MENUFILE: the menu file read by the menu's own reader,
// which shows the check every line before and after it takes it; the check
// tells what the menu made of the lines a writer may have meant otherwise,
// then lists the entries as the menu shows them. It changes nothing the
// reader does.
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "console/terminal_encoding.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/check.h"
#include "startup/startup.h"

namespace {

// The smallest screen a menu is written for: the DOS console's.
constexpr int SMALL_SCREEN_COLUMNS = 80;
constexpr int SMALL_SCREEN_ROWS = 25;

struct MenuCheck {
    MenuWatch watch;   // first: the reader hands it back
    CheckReport report;
    PieceCounter pieces;
    char piece[LINE_BUFFER_SIZE];   // the latest piece as the reader sees it, without its line feed
    int state_before;               // the reader's state before the piece
    bool script;                    // "#!": the wrapper runs the file whole
    int entry_line[KEY_SLOT_COUNT];
    int prompt_line[KEY_SLOT_COUNT];
    int title_line;
    int sleep_line;
    int setting_line[KEYWORD_COUNT];
    int placeholder_seen;
};

void warn(MenuCheck* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void warn(MenuCheck* c, const char* format, ...) {
    char text[LINE_BUFFER_SIZE * 3];
    va_list args;
    va_start(args, format);
    format_text_v(text, sizeof text, format, args);
    va_end(args);
    add_finding(&c->report, FINDING_WARNING, c->pieces.line, "%s", text);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// "REM" in any case, a blank, then rest: *capitals tells whether it was "REM".
bool rem_line_with(const char* line, const char* rest, bool* capitals) {
    if (upper_byte(line[0]) != 'R' || upper_byte(line[1]) != 'E' || upper_byte(line[2]) != 'M' || line[3] != ' ')
        return false;
    *capitals = compare_text_n(line, "REM ", 4) == 0;
    return compare_text_n(line + 4, rest, static_cast<int>(strlen(rest))) == 0;
}

// A piece of a long line that the menu took for a line of its own.
void warn_rest_of_line(MenuCheck* c) {
    warn(c, own_text("the menu reads a line longer than 99 bytes in pieces and takes the one from byte %lld "
                     "on for a line of its own"),
         c->pieces.offset + 1);
}

// A character the menu shows (title, label, prompt) that has no Shift-JIS form.
void note_placeholder(MenuCheck* c, const MenuReader* reader) {
    int line = text_file_placeholder_line(reader->file);
    if (line != c->pieces.line || line == c->placeholder_seen) return;
    c->placeholder_seen = line;
    warn(c, "%s", own_text("a character of this line has no Shift-JIS form: the menu shows a placeholder for it"));
}

void warn_unattached(MenuCheck* c, const char* option) {
    warn(c,
         own_text("'REM %s' belongs to no entry: it counts only right below an entry's label and its other "
                  "REM lines"),
         option);
}

// "REM ?=" and "REM 24" that no entry takes.
void check_unattached(MenuCheck* c, const char* line) {
    bool capitals = false;
    const char* option = rem_line_with(line, "?=", &capitals) ? "?="
                         : rem_line_with(line, "24", &capitals) && line[6] == '\0' ? "24"
                                                                                   : nullptr;
    if (option == nullptr) return;
    if (!capitals)
        warn(c, own_text("'%.3s %s' is a comment: only 'REM' in capitals gives an entry its options"), line, option);
    else
        warn_unattached(c, option);
}

// The value a keyword has now, in words.
void describe_setting(int keyword, char* out, size_t room) {
    switch (keyword) {
    case KEYWORD_KC:
        format_text(out, room, own_text("the calendar colours are %d and %d"), calendar_colour_1, calendar_colour_2);
        return;
    case KEYWORD_W: {
        char days[16] = "";
        int n = 0;
        for (int d = 0; d <= 6; d++)
            if (weekly_day_off[d])
                n += format_text(days + n, sizeof days - static_cast<size_t>(n), n ? " %d" : "%d", d);
        if (n == 0) format_text(out, room, "%s", own_text("no weekday is a day off"));
        else format_text(out, room, own_text("the weekly days off are %s"), days);
        return;
    }
    case KEYWORD_F: format_text(out, room, own_text("the frame colour is %d"), frame_colour); return;
    case KEYWORD_B:
        format_text(out, room, own_text("the frame moves %d columns right and %d rows down"), base_column, base_row);
        return;
    case KEYWORD_TC:
        format_text(out, room, own_text("the clock draws with %c%c%s"), clock_character[0], clock_character[1],
                    clock_attribute_state == CLOCK_REVERSE ? own_text(" in reverse video") : "");
        return;
    case KEYWORD_CH:
        format_text(out, room, "%s",
                    chime_enabled ? own_text("the hourly chime is on") : own_text("the hourly chime is off"));
        return;
    case KEYWORD_MO:
        format_text(out, room, "%s", mouse_setting ? own_text("the mouse is on") : own_text("the mouse is off"));
        return;
    default: format_text(out, room, "%s", own_text("it is ignored")); return;
    }
}

// A frame moved off the smallest screen: the notice of a small terminal
// would name only the sizes, not the B= that caused it.
void check_base_point(MenuCheck* c, const char* text) {
    if (base_column >= 0 && base_row >= 0 && base_column + FRAME_RIGHT <= SMALL_SCREEN_COLUMNS &&
        base_row + FRAME_BOTTOM <= SMALL_SCREEN_ROWS)
        return;
    warn(c, own_text("'%s' moves the frame %d columns right and %d rows down: on an %dx%d screen it fits "
                     "only up to B=%02d%02d"),
         text, base_column, base_row, SMALL_SCREEN_COLUMNS, SMALL_SCREEN_ROWS, SMALL_SCREEN_COLUMNS - FRAME_RIGHT,
         SMALL_SCREEN_ROWS - FRAME_BOTTOM);
}

// A header text that is no setting: said only where it looks like one.
void check_unknown_setting(MenuCheck* c, const char* text) {
    if (compare_text_n(text, "?=", 2) == 0 || compare_text(text, "24") == 0) {
        warn_unattached(c, text[0] == '?' ? "?=" : "24");
        return;
    }
    if (compare_text_n(text, "AZ", 2) == 0) {
        warn(c, "%s", own_text("'REM AZ' shows the A-Z page first only alone on its line"));
        return;
    }
    int n = 0;
    auto name_byte = [](char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); };
    while (name_byte(text[n])) n++;
    if (n == 0 || n > 8 || text[n] != '=') return;
    warn(c, own_text("'%.*s=' is no setting the menu knows, and is ignored: the settings are TITLE=, AZ, KC=, "
                     "W=, F=, B=, TC=, DF=, G=, CH= and MO="),
         n, text);
}

// A header setting, applied as the menu applies it.
void check_setting(MenuCheck* c, const char* text) {
    if (c->pieces.offset > 0) warn_rest_of_line(c);
    SettingOutcome outcome = apply_setting(text);
    int k = outcome.keyword;
    char value[LINE_BUFFER_SIZE];
    switch (outcome.result) {
    case SETTING_NONE: check_unknown_setting(c, text); return;
    case SETTING_TAKEN:
        warn(c, own_text("'%s' is ignored: the one of line %d counts"), setting_keyword_name(k), c->setting_line[k]);
        return;
    case SETTING_REFUSED:
        describe_setting(k, value, sizeof value);
        warn(c, own_text("'%s' is not taken: %s"), text, value);
        return;
    case SETTING_PARTLY:
        describe_setting(k, value, sizeof value);
        warn(c, own_text("'%s' is taken in part: %s"), text, value);
        break;
    }
    c->setting_line[k] = c->pieces.line;
    if (k == KEYWORD_B) check_base_point(c, text);
}

// ":_SLEEP n": the minutes the menu reads, and what it made of other values.
void check_sleep(MenuCheck* c, const char* line, bool taken) {
    const char* value = line + 8;
    const char* p = value;
    while (is_blank(*p)) p++;
    bool sign = *p == '+' || *p == '-';
    const char* digits = p + (sign ? 1 : 0);
    const char* end = digits;
    while (*end >= '0' && *end <= '9') end++;
    const char* rest = end;
    while (is_blank(*rest)) rest++;
    bool number = end > digits && *rest == '\0';
    if (!taken) {
        // ":_SLEEP 0" is the documented way to have no screen saver.
        if (number && strtol(p, nullptr, 10) == 0) return;
        warn(c, own_text("':_SLEEP %s' sets no screen saver: the minutes are a number from 1 to 32767"), value);
        return;
    }
    if (!number || strtol(p, nullptr, 10) != sleep_minutes)
        warn(c, own_text("':_SLEEP %s' is read as %d minutes"), value, sleep_minutes);
    if (c->sleep_line > 0)
        warn(c, own_text("the ':_SLEEP' of line %d no longer counts: the last one does"), c->sleep_line);
    c->sleep_line = c->pieces.line;
}

// A line beginning with ':' that is no entry: said where it looks like one.
void check_other_label(MenuCheck* c, const char* line) {
    const char* key = line + 1;
    size_t n = strcspn(key, " \t");
    bool sleep = n >= 6 && upper_byte(key[0]) == '_' && upper_byte(key[1]) == 'S' && upper_byte(key[2]) == 'L' &&
                 upper_byte(key[3]) == 'E' && upper_byte(key[4]) == 'E' && upper_byte(key[5]) == 'P';
    if (sleep && (n == 6 || (key[6] >= '0' && key[6] <= '9'))) {
        warn(c, "%s",
             own_text("this is no screen saver line: it is written ':_SLEEP minutes', in capitals, with a blank"));
        return;
    }
    if (n == 0) {
        warn(c, "%s",
             own_text("':' with no key is no entry: an entry is ':', its key 0-9 or A-Z, a blank and the title"));
        return;
    }
    auto first = static_cast<unsigned char>(key[0]);
    bool one_character = n == 1 || (n == 2 && is_sjis_lead(first));
    if (!one_character) return;   // a batch label such as ":END"
    if (first >= 'a' && first <= 'z')
        warn(c, own_text("':%c' is no entry: keys are capitals (':%c')"), first, upper_byte(first));
    else if (key_to_index(first) != NO_SLOT)
        warn(c, own_text("':%c' is no entry: the key needs a blank and the title after it"), first);
    else
        warn(c, own_text("'%.*s' is no key: an entry's key is 0-9 or A-Z"), static_cast<int>(n), key);
}

// A line the reader passed over: a misplaced option or setting.
void check_passed_line(MenuCheck* c, const MenuReader* reader, const char* line) {
    if (c->state_before == MENU_STATE_HEADER && compare_text_n(line, "REM TITLE=", 10) == 0) {
        c->title_line = c->pieces.line;
        note_placeholder(c, reader);
        return;
    }
    check_unattached(c, line);
    if (c->state_before == MENU_STATE_HEADER || compare_text_n(line, "REM ", 4) != 0) return;
    const char* text = line + 4;
    bool setting = setting_keyword(text) < KEYWORD_COUNT || compare_text_n(text, "TITLE=", 6) == 0 ||
                   compare_text(text, "AZ") == 0;
    if (setting)
        warn(c, own_text("'%s' below the first label is no setting: the menu reads settings only in the lines "
                         "before it"),
             text);
}

void take_line(MenuCheck* c, const MenuReader* reader) {
    const char* line = c->piece;
    int slot = reader->current_slot;
    switch (reader->taken) {
    case MENU_LINE_ENTRY:
        c->entry_line[slot] = c->pieces.line;
        note_placeholder(c, reader);
        if (line[3 + strspn(line + 3, " \t")] == '\0') warn(c, own_text("entry %c has no title"), line[1]);
        break;
    case MENU_LINE_REPEATED: {
        int index = label_slot(line);
        warn(c, own_text("key %c is defined again: the entry of line %d counts, and the lines under this label "
                         "never run"),
             index_to_key(index), c->entry_line[index]);
        break;
    }
    case MENU_LINE_SLEEP: check_sleep(c, line, true); break;
    case MENU_LINE_SLEEP_REFUSED: check_sleep(c, line, false); break;
    case MENU_LINE_NO_LABEL: check_other_label(c, line); break;
    case MENU_LINE_PROMPT: c->prompt_line[slot] = c->pieces.line; note_placeholder(c, reader); break;
    case MENU_LINE_SHORT_PROMPT:
        c->prompt_line[slot] = c->pieces.line;
        if (line[6] != '\0')
            warn(c, own_text("the prompt '%s' is not shown: one of 5 bytes or less gives the default prompt"),
                 line + 6);
        break;
    case MENU_LINE_SECOND_PROMPT:
        warn(c, own_text("entry %c asks once, with the prompt of line %d: this one is ignored"), index_to_key(slot),
             c->prompt_line[slot]);
        break;
    case MENU_LINE_ROW24: break;
    default: check_passed_line(c, reader, line); break;
    }
    // The rest of a long line that the reader acted on.
    bool acted = reader->taken != MENU_LINE_PASSED && reader->taken != MENU_LINE_NO_LABEL &&
                 reader->taken != MENU_LINE_OPTION_IGNORED;
    if (!acted || c->pieces.offset == 0) return;
    if (reader->taken == MENU_LINE_ENTRY)
        warn(c, own_text("entry %c is a label inside this line, at byte %lld: the menu reads a line longer than "
                         "99 bytes in pieces, each a line of its own"),
             line[1], c->pieces.offset + 1);
    else
        warn_rest_of_line(c);
}

void see_piece(MenuWatch* watch, const MenuReader* reader, int moment, const char* piece) {
    MenuCheck* c = reinterpret_cast<MenuCheck*>(watch);
    if (moment == PIECE_TAKEN) {
        take_line(c, reader);
        return;
    }
    size_t length = strlen(piece);
    count_piece(&c->pieces, length, length > 0 && piece[length - 1] == '\n');
    format_text(c->piece, sizeof c->piece, "%s", piece);
    cut_at_newline(neutralise_controls(c->piece));
    c->state_before = reader->state;
    if (c->pieces.line == 1 && c->pieces.offset == 0 && compare_text_n(piece, "#!", 2) == 0) c->script = true;
}

// An entry whose block holds no command runs nothing; found as the wrapper finds it.
void check_block(MenuCheck* c, const char* key, int line, const char* message) {
    char* block = nullptr;
    size_t length = 0;
    bool utf8 = false;
    int found = find_entry_block(c->report.name, key, false, &block, &length, &utf8);
    if (found == BLOCK_FOUND) free(block);
    if (found == BLOCK_EMPTY) add_finding(&c->report, FINDING_WARNING, line, message, key);
}

void check_blocks(MenuCheck* c) {
    if (c->script) return;
    for (int i = 0; i < KEY_SLOT_COUNT; i++) {
        if ((menu_slots[i].flags & SLOT_DEFINED) == 0) continue;
        char key[2] = {static_cast<char>(index_to_key(i)), '\0'};
        check_block(c, key, c->entry_line[i], own_text("entry %s has no commands: choosing it runs nothing"));
    }
    if (sleep_minutes > 0)
        check_block(c, "_SLEEP", c->sleep_line, own_text("the screen saver (%s) has no commands"));
}

// The title, the entries and the screen saver as the menu shows them.
void list_menu(MenuCheck* c) {
    CheckReport* r = &c->report;
    if (c->title_line > 0) add_finding(r, FINDING_LISTING, c->title_line, own_text("title: %s"), menu_title);
    for (int i = 0; i < KEY_SLOT_COUNT; i++) {
        const MenuSlot& slot = menu_slots[i];
        char key[2] = {static_cast<char>(index_to_key(i)), '\0'};
        const char* title = entry_title(key);
        if ((slot.flags & SLOT_DEFINED) == 0 || title == nullptr) continue;
        int line = c->entry_line[i];
        if ((slot.flags & SLOT_OPTION) == 0)
            add_finding(r, FINDING_LISTING, line, own_text("entry %s: %s"), key, title);
        else if (slot.option_prompt != nullptr)
            add_finding(r, FINDING_LISTING, line, own_text("entry %s: %s (asks: %s)"), key, title, slot.option_prompt);
        else
            add_finding(r, FINDING_LISTING, line, own_text("entry %s: %s (asks for words)"), key, title);
    }
    if (sleep_minutes > 0)
        add_finding(r, FINDING_LISTING, c->sleep_line, own_text("screen saver after %d minutes"), sleep_minutes);
}

}  // namespace

int check_menu_file(const char* name) {
    MenuReader reader;
    if (open_menu_reader(&reader, name, false) != 0)
        return report_unreadable(own_text_in_locale("ruxmenu: cannot read the menu file %s"), name);
    MenuCheck check{};
    check.watch.see = see_piece;
    check.report.name = name;
    reader.watch = &check.watch;
    report_encoding(&check.report, reader.file);
    while (const char* setting = next_menu_setting(&reader)) check_setting(&check, setting);
    check_blocks(&check);
    list_menu(&check);
    return finish_report(&check.report);
}
