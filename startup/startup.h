// Start-up: program entry, the command line and the setting keywords.
#pragma once

extern char* menu_file_name;
extern char* start_directory;
extern char default_menu_file[];   // when no word names one

char* find_substring(const char* text, const char* pattern);
char* cut_to_directory(char* path);   // cut after the last '/'
// The setting keywords, as setting_keyword names them; KEYWORD_COUNT: none.
enum SettingKeyword {
    KEYWORD_KC, KEYWORD_W, KEYWORD_F, KEYWORD_B, KEYWORD_TC, KEYWORD_DF, KEYWORD_G, KEYWORD_CH, KEYWORD_MO,
    KEYWORD_COUNT
};
int setting_keyword(const char* text);            // the keyword text begins with
const char* setting_keyword_name(int keyword);    // "KC=" and so on
// What apply_setting made of a text, for a check of a menu file.
constexpr int SETTING_NONE = 0;      // no keyword
constexpr int SETTING_APPLIED = 1;   // all of the value counts
constexpr int SETTING_PARTLY = 2;    // some of the value has no effect
constexpr int SETTING_REFUSED = 3;   // the value fails its test: nothing changed
constexpr int SETTING_TAKEN = 4;     // an earlier one of the keyword counts
struct SettingOutcome {
    int keyword;
    int result;
};
SettingOutcome apply_setting(const char* text);
// Reads the menu file once at start-up, its header settings applied as they
// come: 0 at its end, -1 when it cannot be opened.
int read_menu_file(const char* name);
// The header alone, as read_menu_file reads it: its settings and title.
int read_menu_header(const char* name);
// Whether text (without its '/') begins with a keyword apply_setting knows.
bool is_setting_keyword(const char* text);
// Whether a command-line word names the menu file: a word not beginning with
// '/', or one that is neither "/V" nor a setting and names an existing file or
// holds a second '/' (an absolute path).
bool is_menu_file_word(const char* word);
// --help or --version alone on the command line: prints the answer, true.
bool answer_information_request(int argc, char** argv);
[[noreturn]] void program_entry(int argc, char** argv);
// The settings a run with these arguments starts with (the menu file's
// header, the command line, the defaults), read without a byte on the
// screen; true when a G= setting chose the launch file.
bool read_launch_settings(int argc, char** argv);
// A question of the wrapper (--menu-file, --launch-path, --launch-line,
// --block, --numbered-block, --entry-title) answered on standard output: the exit status, or -1 when the
// command line asks none.
int answer_wrapper_question(int argc, char** argv);
// The same for the questions whose readers keep nothing from one answer to
// the next (--launch-line, --block, --numbered-block), answered in this
// process: the answer in *text (malloc'd, *length bytes), the launch line
// read from input. The exit status the question would have, or -1 for any
// other question (a forked copy answers those, from the readers' first state).
int answer_question_in_memory(int argc, char** argv, int input, char** text, size_t* length);

// ---- a menu in a stack of menus (menu_stack.cpp) ----
// What the wrapper's environment says: a submenu, and the state file.
void read_menu_stack_environment();
// On the first frame: the page and lit entry the state file kept, if any.
void resume_menu_state();
// After a launch: the page shown and the lit entry into the state file.
void save_menu_state();
