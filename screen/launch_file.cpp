// The launch file that hands the chosen entry back to the menu file, with the
// selection box and the option input of a choice.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal_encoding.h"
#include "menu/menu.h"
#include "screen/screen.h"

// Replaces the launch file whole with the formatted text, or ends the
// program: a stale or half-written launch file must never run as if the
// choice had been made.
static void save_launch_text(const char* format, ...) __attribute__((format(printf, 1, 2)));
static void save_launch_text(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    int length = format_text_v(small, sizeof small, format, args);
    va_end(args);
    char* text = small;
    // Only a menu file name of hundreds of bytes needs more room.
    if (static_cast<size_t>(length) >= sizeof small) {
        text = static_cast<char*>(malloc(static_cast<size_t>(length) + 1));
        if (text != nullptr) {
            va_start(args, format);
            format_text_v(text, static_cast<size_t>(length) + 1, format, args);
            va_end(args);
        }
    }
    int error = text != nullptr ? replace_text_file(launch_file_path, text) : ENOMEM;
    if (text != small) free(text);
    if (error != 0)
        fail_program(own_text_in_locale("cannot write the launch file %s"), launch_file_path, error);
}

namespace {

// The menu file name and the option text as the launch line holds them: on
// Windows, where cmd.exe runs the line, in the form it hands on as they are.
struct LaunchParts {
    const char* name;
    const char* text;
#ifdef _WIN32
    char* cmd_name;
    char* cmd_text;
    LaunchParts(const char* menu_name, const char* option_text)
        : cmd_name(cmd_file_name(menu_name)), cmd_text(cmd_option_text(option_text)) {
        if ((menu_name != nullptr && cmd_name == nullptr) || cmd_text == nullptr)
            fail_program(own_text_in_locale("cannot write the launch file %s"), launch_file_path, ENOMEM);
        name = cmd_name;
        text = cmd_text;
    }
    ~LaunchParts() {
        free(cmd_name);
        free(cmd_text);
    }
#else
    LaunchParts(const char* menu_name, const char* option_text) : name(menu_name), text(option_text) {}
#endif
};

}  // namespace

static void draw_selection_box(const char* label) {
    int width = static_cast<int>(strlen(label)) + 2;
    put_str(color_seq(BOX_COLOUR));
    put_str(locate_seq(BOX_COLUMN, BOX_TOP_ROW));
    put_repeat(width, '*');
    put_str(locate_seq(BOX_COLUMN, BOX_TOP_ROW + 1));
    print_text(" %s ", label);
    put_str(locate_seq(BOX_COLUMN, BOX_TOP_ROW + 2));
    put_repeat(width, '*');
    put_str(color_seq(ATTR_NORMAL));
}

// Leaves the cursor on the first underscore of the field. A long prompt is
// cut, between characters, so that it and its blank end inside the frame.
static void draw_option_prompt(const char* prompt) {
    constexpr int PROMPT_COLUMNS = FRAME_RIGHT - 1 - (PROMPT_COLUMN + 1);
    const char* text = prompt != nullptr ? prompt : "ｵﾌﾟｼｮﾝ";
    print_text("%s %.*s ", locate_seq(PROMPT_COLUMN, PROMPT_ROW),
               fitting_length(text, PROMPT_COLUMNS), text);
    put_str(locate_seq(FIELD_MARK_COLUMN + 1, FIELD_ROW));
    put_repeat(FIELD_WIDTH, '_');
    put_str(locate_seq(FIELD_MARK_COLUMN, FIELD_ROW));
    put_char('=');
}

// Writes the launch line for an upper-case key byte, or the screen-saver line
// for SLEEP_REQUEST; returns LAUNCH_WRITTEN or why nothing was written.
int write_launch_file(int value) {
    if (value == SLEEP_REQUEST) {
        LaunchParts line(opened_menu_file_name, "");
        save_launch_text("\n%s _SLEEP\n", line.name);
        return LAUNCH_WRITTEN;
    }
    int index = key_to_index(value);
    if (index == NO_SLOT) return LAUNCH_NO_SLOT;
    const MenuSlot& slot = menu_slots[index];
    if (slot.flags == 0) return LAUNCH_NO_ENTRY;
    // Set before anything is drawn; a cancelled choice keeps it.
    exit_row = (slot.flags & SLOT_ROW24) ? EXIT_ROW_LOW : EXIT_ROW_NORMAL;
    draw_selection_box(slot.label);
    if (slot.flags & SLOT_OPTION) {
        draw_option_prompt(slot.option_prompt);
        int count = 0;
        while (edit_line(line_buffer, &count) == EDIT_REDRAW) {
            // The main screen's dates pass through the line buffer too.
            char typed[LINE_BUFFER_SIZE];
            memcpy(typed, line_buffer, static_cast<size_t>(count));
            restore_main_screen();
            memcpy(line_buffer, typed, static_cast<size_t>(count));
            draw_selection_box(slot.label);
            draw_option_prompt(slot.option_prompt);
            for (int i = 0; i < count; i++) put_char(line_buffer[i]);   // the text typed so far
        }
        if (line_buffer[0] == 0x1B) return LAUNCH_CANCELLED;
    } else {
        line_buffer[0] = '\0';
    }
    LaunchParts line(opened_menu_file_name, line_buffer);
    save_launch_text("%s %c %s\n", line.name, index_to_key(index), line.text);
    return LAUNCH_WRITTEN;
}

namespace {

// Bytes of the last character of buffer[0..count-1]: 2 for a lead byte and
// its trail, else 1 (a lead byte still waiting for its trail included). Only
// a walk from the start tells them apart: many trail bytes are lead bytes too.
int last_character_length(const char* buffer, int count) {
    int i = 0, length = 1;
    while (i < count) {
        length = is_sjis_lead(static_cast<unsigned char>(buffer[i])) && i + 1 < count ? 2 : 1;
        i += length;
    }
    return length;
}

// Whether the text ends in a lead byte whose trail is the next key.
bool waits_for_trail(const char* buffer, int count) {
    return count > 0 && last_character_length(buffer, count) == 1 &&
           is_sjis_lead(static_cast<unsigned char>(buffer[count - 1]));
}

// Erases the last character, both columns of a two-byte one, so the text
// kept is always the text shown.
void erase_last(char* buffer, int* count) {
    if (*count == 0) return;
    int length = last_character_length(buffer, *count);
    put_repeat(length, 0x08);
    put_repeat(length, ' ');
    put_repeat(length, 0x08);
    *count -= length;
    buffer[*count] = '\0';
}

// The keys of edit_line.
int edit_keys(char* buffer, int* count) {
    bool refused_lead = false;   // its trail byte is refused too
    for (;;) {
        int key = read_key();
        if (key == KEY_NO_FORM) key = '?';   // one per character, never lost without a trace
        bool trail_of_refused = refused_lead && is_sjis_trail(key);
        refused_lead = false;
        if (key == KEY_REDRAW) return EDIT_REDRAW;
        if (key == 0x1B) {
            buffer[0] = 0x1B;
            buffer[1] = '\0';
            return -1;
        }
        if (key == 0x08 || key == 0x7F || key == KEY_DELETE) {
            erase_last(buffer, count);
        } else if (key >= 0x20 && key <= 0xFC && !trail_of_refused) {
            int room = LINE_BUFFER_SIZE - 1 - *count;
            bool starts_pair = is_sjis_lead(key) && !(waits_for_trail(buffer, *count) && is_sjis_trail(key));
            if (room >= (starts_pair ? 2 : 1)) {
                put_char(key);
                buffer[(*count)++] = static_cast<char>(key);
            } else {
                refused_lead = starts_pair;
            }
        } else if (key == 0x0D || key == 0x0A) {
            buffer[*count] = '\0';
            return 0;
        }
    }
}

}  // namespace

// Reads a line with echo into buffer (LINE_BUFFER_SIZE bytes), going on from
// the *count bytes already there: 0 at CR or LF; -1 at ESC with buffer holding
// ESC and NUL; EDIT_REDRAW when the terminal was cleared, with the text so far
// kept for the caller to show. Keys beyond 255 bytes are ignored.
// A two-byte character goes in whole or not at all; keys that terminals send
// as sequences do nothing, but Delete erases as DEL does; a typed character
// without a Shift-JIS form goes in as '?'.
int edit_line(char* buffer, int* count) {
    bool was = take_unformed_characters(true);
    int result = edit_keys(buffer, count);
    take_unformed_characters(was);
    return result;
}
