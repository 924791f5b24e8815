// Menu definition: the menu slot table and its companions, the menu file
// reader and the diagnostic listing of the "?" key.
#pragma once

#include <cstddef>
#include <cstdint>

struct MenuSlot {
    uint16_t flags;
    const char* label;          // Shift-JIS text shown in the menu panel
    const char* option_prompt;  // null: the default prompt of the option input
    int16_t pad_left;           // blanks before the label
    int16_t pad_right;          // blanks after it; pad_left + label + pad_right = field width
};

constexpr uint16_t SLOT_DEFINED = 2;   // the slot is an entry
constexpr uint16_t SLOT_OPTION = 4;    // choosing it asks for option text
constexpr uint16_t SLOT_ROW24 = 16;    // choosing it puts the exit row on 24

constexpr int MENU_SLOT_COUNT = 40;    // 0-35 the keys 0-9 and A-Z, 36-39 fixed
constexpr int KEY_SLOT_COUNT = 36;
constexpr int WIDE_FIELD = 69;         // slots 0-9
constexpr int NARROW_FIELD = 23;       // slots 10-39
constexpr int NO_SLOT = 555;
constexpr int NO_KEY = 466;

extern MenuSlot menu_slots[MENU_SLOT_COUNT];
extern const char* menu_title;
extern char key_map[KEY_SLOT_COUNT + 1];  // ' ' no label, the key: defined, '#': repeated
extern int16_t sleep_minutes;             // 0: no screen-saver launch
extern uint16_t initial_page;             // 0 keys 0-9, 1 keys A-Z
extern uint16_t exit_row;                 // 1 until an entry is chosen
extern const char* opened_menu_file_name; // null until a menu file was opened
extern char* launch_file_path;            // G= setting, else "_T.BAT"

int key_to_index(int key);      // '0'-'9' 0-9, 'A'-'Z' 10-35, else NO_SLOT
int index_to_key(int index);    // 0-35 the key, else NO_KEY
// The title of the entry of key ("0"-"9", "A"-"Z") as the menu panel shows
// it, cut as there, without its "[X]:"; null when the key names no entry.
const char* entry_title(const char* key);
const char* get_menu_title();
uint16_t get_exit_row();

// The reader's state: the header before the first label, the option lines
// right after a label, and everywhere else.
constexpr int MENU_STATE_OUTSIDE = 0;
constexpr int MENU_STATE_IN_SLOT = 2;
constexpr int MENU_STATE_HEADER = 3;

// What a line did to the menu, for a check of the file.
constexpr int MENU_LINE_PASSED = 0;           // nothing (batch content, a comment, a header line)
constexpr int MENU_LINE_ENTRY = 1;            // a label defined the entry of current_slot
constexpr int MENU_LINE_REPEATED = 2;         // a label of a key defined before: ignored
constexpr int MENU_LINE_SLEEP = 3;            // ":_SLEEP n" set the minutes
constexpr int MENU_LINE_SLEEP_REFUSED = 4;    // ":_SLEEP " with no number above 0
constexpr int MENU_LINE_NO_LABEL = 5;         // any other line that begins with ':'
constexpr int MENU_LINE_PROMPT = 6;           // "REM ?=": the entry asks, with this prompt
constexpr int MENU_LINE_SHORT_PROMPT = 7;     // ... with the default prompt (5 bytes or less)
constexpr int MENU_LINE_SECOND_PROMPT = 8;    // a later "REM ?=" of the entry: ignored
constexpr int MENU_LINE_ROW24 = 9;            // "REM 24"
constexpr int MENU_LINE_OPTION_IGNORED = 10;  // any other "REM " line right after a label

// The menu file's reader: labels fill the slot table and its companions, the
// header sets the title and the first page. Every other "REM " line of the
// header comes back, the text after "REM " (DF= and G= in the file's own
// bytes), for the caller to apply as a setting before the reading goes on.
struct TextFile;
struct MenuWatch;
struct MenuReader {
    TextFile* file;      // null once the reading has ended
    int state;
    int current_slot;
    bool header_only;    // the reading stops at the first label
    bool line_open;      // a line came back; its trace is still to come
    int taken = MENU_LINE_PASSED;   // what the latest line did
    MenuWatch* watch = nullptr;     // a check of the file; none in a run
};
// A check of the menu file sees every piece as the file gives it (line feed
// included) and again once the reader has taken it (a header line that
// comes back as a setting is not seen the second time).
constexpr int PIECE_READ = 0;
constexpr int PIECE_TAKEN = 1;
struct MenuWatch {
    void (*see)(MenuWatch* watch, const MenuReader* reader, int moment, const char* piece);
};
// 0, or -1 when name cannot be opened (nothing is changed then).
int open_menu_reader(MenuReader* reader, const char* name, bool header_only);
// The next header line to apply, valid until the next call; null at the end.
const char* next_menu_setting(MenuReader* reader);
// What the reader makes of one piece of a line (at most 99 bytes, wherever it
// starts in the line): the slot of an entry label ":X " (X 0-9 or A-Z),
// SLEEP_LABEL for ":_SLEEP ", else NO_SLOT.
constexpr int SLEEP_LABEL = -2;
int label_slot(const char* piece);

// The commands of the entry of key ("0"-"9", "A"-"Z", or "_SLEEP" for the
// block the screen saver counts down to), found as read_menu_file finds the
// entries: the whole lines after the label's line up to the next label, REM
// lines left out, in the file's own bytes (UTF-8 or Shift-JIS, *utf8 says
// which). BLOCK_FOUND with the bytes in *block (malloc'd, *length of them),
// BLOCK_NO_ENTRY, BLOCK_EMPTY (no command), or BLOCK_FAILED (the file cannot
// be read, or no memory). numbered: each REM line leaves an empty line, and
// an empty line stands for each line up to the label's, so that line n of
// the block is line n of the file (a shell's messages then name the file's).
constexpr int BLOCK_FOUND = 0;
constexpr int BLOCK_FAILED = 1;
constexpr int BLOCK_NO_ENTRY = 2;
constexpr int BLOCK_EMPTY = 3;
int find_entry_block(const char* name, const char* key, bool numbered, char** block, size_t* length,
                     bool* utf8);
// What an option line did: MENU_LINE_PROMPT, MENU_LINE_SHORT_PROMPT,
// MENU_LINE_SECOND_PROMPT, MENU_LINE_ROW24 or MENU_LINE_OPTION_IGNORED.
int apply_slot_line(const char* text, int slot);
bool store_option_prompt(const char* text, int slot);   // false: the default prompt stays

// The first screen of the "?" key, written from where the cursor stands.
void show_diagnostic_listing();
