// The menu file reader: labels become entries, the "REM " lines after a label
// its options, the "REM " lines before the first label the header.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal_encoding.h"
#include "menu/menu.h"

namespace {

constexpr int STATE_OUTSIDE = MENU_STATE_OUTSIDE;
constexpr int STATE_IN_SLOT = MENU_STATE_IN_SLOT;
constexpr int STATE_HEADER = MENU_STATE_HEADER;
constexpr int READ_BOUND = 100;   // pieces of at most 99 bytes

// A title this reader built; the static default is never freed.
char* built_title = nullptr;

char* copy_text(const char* text) {
    size_t length = strlen(text);
    char* copy = static_cast<char*>(malloc(length + 1));
    if (copy != nullptr) memcpy(copy, text, length + 1);
    return copy;
}

// A later TITLE= line frees the title it replaces, so a file of many such
// lines cannot grow memory without bound. Out of memory keeps the old title.
void replace_title(const char* text) {
    char* copy = copy_text(text);
    if (copy == nullptr) return;
    free(built_title);
    built_title = copy;
    menu_title = copy;
}

// source: the line as the file holds it when it was converted from UTF-8, so
// that the file names of DF= and G= keep the bytes the file system knows.
// Returns the text of a line that may hold a setting, else null.
const char* header_line(const char* line, char* source) {
    if (compare_text_n(line, "REM ", 4) != 0) return nullptr;
    const char* rest = line + 4;
    if (compare_text(rest, "AZ") == 0) {
        initial_page = 1;
    } else if (compare_text_n(rest, "TITLE=", 6) == 0) {
        replace_title(rest + 6);
    } else if (source != nullptr && (compare_text_n(rest, "DF=", 3) == 0 ||
                                     compare_text_n(rest, "G=", 2) == 0)) {
        return cut_at_newline(source) + 4;
    } else {
        return rest;
    }
    return nullptr;
}

// Builds "[X]:title" from a label line ":X title", cut to the field width,
// and the blanks that place it in its field.
void define_slot(char* line, int index) {
    MenuSlot* slot = &menu_slots[index];
    slot->flags |= SLOT_DEFINED;
    key_map[index] = line[1];
    if (verbose_flag) print_text("%2d 成立！\n", index);

    bool wide = index < 10;
    size_t limit = wide ? WIDE_FIELD - 1 : NARROW_FIELD - 1;
    size_t length = strlen(line);
    if (length > limit) {
        // The '.' follows the last whole character that leaves room for it,
        // so no lead byte stands alone before it; the field's blanks make
        // up a byte the cut gave back.
        size_t cut = 3;
        while (cut < limit - 1) {
            size_t next = cut + (is_sjis_lead(static_cast<unsigned char>(line[cut])) &&
                                         is_sjis_trail(static_cast<unsigned char>(line[cut + 1]))
                                     ? 2 : 1);
            if (next > limit - 1) break;
            cut = next;
        }
        line[cut] = '.';
        line[cut + 1] = '\0';
        length = cut + 1;
    }
    int label_length = static_cast<int>(length) + 1;
    char* label = static_cast<char*>(malloc(label_length + 1));
    if (label == nullptr) return;   // the default label and its blanks stay
    label[0] = '[';
    label[1] = line[1];
    label[2] = ']';
    label[3] = ':';
    memcpy(label + 4, line + 3, length - 3 + 1);
    slot->label = label;

    int width = wide ? WIDE_FIELD : NARROW_FIELD;
    int free_room = width - label_length;
    int near = wide ? free_room / 4 : free_room / 2;
    bool even = index % 2 == 0;
    slot->pad_left = static_cast<int16_t>(even ? near : free_room - near);
    slot->pad_right = static_cast<int16_t>(even ? free_room - near : near);
}

// A line that begins with ':'; returns the state after it, and what it did in *taken.
int colon_line(char* line, int* current_slot, int* taken) {
    int index = label_slot(line);
    if (index == SLEEP_LABEL) {
        int16_t minutes = decimal_value(line + 8);
        if (minutes > 0) sleep_minutes = minutes;
        *taken = minutes > 0 ? MENU_LINE_SLEEP : MENU_LINE_SLEEP_REFUSED;
        return STATE_OUTSIDE;
    }
    *taken = MENU_LINE_NO_LABEL;
    if (index == NO_SLOT) return STATE_OUTSIDE;
    *taken = MENU_LINE_REPEATED;
    if (menu_slots[index].flags & SLOT_DEFINED) {
        key_map[index] = '#';   // a repeated label: the first definition stays
        return STATE_OUTSIDE;
    }
    define_slot(line, index);
    *current_slot = index;
    *taken = MENU_LINE_ENTRY;
    return STATE_IN_SLOT;
}

}  // namespace

int label_slot(const char* piece) {
    if (piece[0] != ':') return NO_SLOT;
    if (compare_text_n(piece + 1, "_SLEEP ", 7) == 0) return SLEEP_LABEL;
    int index = key_to_index(static_cast<unsigned char>(piece[1]));
    return index != NO_SLOT && piece[2] == ' ' ? index : NO_SLOT;
}

namespace {

// The trace that closes a line; true when the reading stops after it.
bool end_line(const MenuReader* reader) {
    if (verbose_flag) {
        put_repeat(40, ' ');
        print_text("---->  %2d\n", reader->state);
    }
    return reader->header_only && reader->state != STATE_HEADER;
}

}  // namespace

int open_menu_reader(MenuReader* reader, const char* name, bool header_only) {
    TextFile* file = open_text_file(name);
    if (file == nullptr) return -1;
    opened_menu_file_name = name;
    if (verbose_flag) print_text(" menu file  %s ", shown_text(name));
    *reader = MenuReader{file, STATE_HEADER, 0, header_only, false};
    return 0;
}

// Traces every line in verbose mode. A setting's line is finished (its trace,
// the stop after the header) only once the caller has applied it, so that
// what the setting prints stands where it always did.
const char* next_menu_setting(MenuReader* reader) {
    if (reader->file == nullptr) return nullptr;
    bool stop = reader->line_open && end_line(reader);
    reader->line_open = false;
    while (!stop && read_text_line(line_buffer, READ_BOUND, reader->file) != nullptr) {
        reader->taken = MENU_LINE_PASSED;
        if (reader->watch != nullptr) reader->watch->see(reader->watch, reader, PIECE_READ, line_buffer);
        char* line = cut_at_newline(neutralise_controls(line_buffer));
        if (verbose_flag) print_text("%-70.70s.\n", line);
        if (reader->state == STATE_HEADER) {
            const char* setting = header_line(line, const_cast<char*>(text_file_source(reader->file)));
            if (setting != nullptr) {   // a "REM " line: it begins no label
                reader->line_open = true;
                return setting;
            }
        }
        if (reader->state == STATE_IN_SLOT) {
            if (compare_text_n(line, "REM ", 4) == 0) {
                reader->taken = apply_slot_line(line + 4, reader->current_slot);
            } else {
                reader->state = STATE_OUTSIDE;
            }
        }
        if (line[0] == ':') reader->state = colon_line(line, &reader->current_slot, &reader->taken);
        if (reader->watch != nullptr) reader->watch->see(reader->watch, reader, PIECE_TAKEN, line);
        stop = end_line(reader);
    }
    close_text_file(reader->file);
    reader->file = nullptr;
    if (verbose_flag) print_text("\nend\n");
    return nullptr;
}

// An option line of an entry: "?=" asks for option text (the first such line
// counts), "24" puts the exit row on 24; anything else is ignored.
int apply_slot_line(const char* text, int slot) {
    if (slot < 0 || slot >= MENU_SLOT_COUNT) return MENU_LINE_OPTION_IGNORED;
    MenuSlot* entry = &menu_slots[slot];
    if (compare_text_n(text, "?=", 2) == 0) {
        if (entry->flags & SLOT_OPTION) return MENU_LINE_SECOND_PROMPT;
        entry->flags |= SLOT_OPTION;
        return store_option_prompt(text + 2, slot) ? MENU_LINE_PROMPT : MENU_LINE_SHORT_PROMPT;
    }
    if (compare_text(text, "24") == 0) {
        entry->flags |= SLOT_ROW24;
        return MENU_LINE_ROW24;
    }
    return MENU_LINE_OPTION_IGNORED;
}

// Keeps a copy of a prompt longer than 5 bytes; shorter ones, or no memory,
// leave the default prompt.
bool store_option_prompt(const char* text, int slot) {
    if (slot < 0 || slot >= MENU_SLOT_COUNT) return false;
    if (strlen(text) <= 5) return false;
    char* copy = copy_text(text);
    if (copy != nullptr) menu_slots[slot].option_prompt = copy;
    return copy != nullptr;
}
