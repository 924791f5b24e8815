// ruxmenu-run: runs the menu in a loop and carries out the entries it
// chooses, as the batch file around it does on MS-DOS. The menu file, the
// launch file and the blocks are read by the program's own readers (here or
// in a forked copy of this process, never a second program); the operating
// system is reached through platform/platform.h alone.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"

namespace run {

constexpr int QUIT_CODE = 99;          // an entry's way to end the loop
constexpr int NO_LAUNCH_CODE = 3;
constexpr int REFUSED_CODE = 4;
constexpr int BACK_CODE = 5;           // the program's answer to Esc in a submenu
constexpr int IDLE_CODE = 6;           // the program's: no key for the idle logout's minutes
constexpr int USAGE_CODE = 64;
constexpr int NO_ENTRY_CODE = 65;
constexpr int NO_MENU_CODE = 66;
constexpr int CANNOT_CREATE_CODE = 73;
constexpr int NOT_FOUND_CODE = 127;
constexpr char CONFINED_PATH[] = "/usr/local/bin:/usr/bin:/bin";

// ---- the command line (options.cpp) ----
struct Options {
    std::string launch;                  // --launch-file
    std::string program;                 // --program
    std::string pause_mode = "failure";
    std::string pause_source = "RUXMENU_PAUSE";
    std::string shell = "sh";
    bool keep_screen = false, init = false, login = false, confined = false;
    bool submenu = false, run_only = false, help = false, version = false;
    std::string check_login;             // --check-login USER
    std::vector<std::string> words;      // ruxmenu's arguments, or --run's MENUFILE KEY WORDS...
};
enum class Parsed { RUN, USAGE, EMPTY_LAUNCH };
// Reads the words after the program's name; getenv-like lookup for the
// settings the environment gives (RUXMENU_PAUSE, RUXMENU_SHELL,
// RUXMENU_KEEP_SCREEN). An unknown option is a usage error.
Parsed read_options(const std::vector<std::string>& words, const char* (*lookup)(const char*), Options* options);

// ---- environments (environment.cpp) ----
using Environment = std::vector<std::string>;   // NAME=VALUE
Environment current_environment();
const char* find_value(const Environment& environment, const char* name);   // null when unset
void set_value(Environment* environment, const std::string& name, const std::string& value);
void remove_value(Environment* environment, const char* name);
// The environment of a confined run, built from nothing: the user's identity,
// the fixed PATH, this program as SHELL, and of the caller's only TERM and
// the locale, each when made of plain characters (no path to a user's own
// locale data).
Environment confined_environment(const Environment& caller, const std::string& user, const std::string& home,
                                 const std::string& self);
// For execve: pointers into words (an environment or arguments), null-ended.
std::vector<char*> as_vector(std::vector<std::string>& words);

// ---- confined checks (confined.cpp) ----
// Whether a user other than root could change entry (in directory): it is
// not root's, or others than root may write it or the directory it is in
// (a sticky directory protects what root owns in it). A link is judged by
// its own owner.
bool out_of_reach(const FileFacts& directory, const FileFacts& entry);
// The last path on the way to file (itself, a directory, a link) that fails
// out_of_reach, the walk's failure reason in *error; empty when all pass.
std::string last_in_reach(const std::string& file, int* error);
struct Run;
// The program, this one, the menu and what lies beside it; dies naming the
// first that a user could change.
void check_confined_files(Run& run);
// What check_confined_files judges: the programs, the menu, what lies beside it.
std::vector<std::string> confined_files(const std::string& self, const std::string& program, const std::string& menu);
// Dies naming the last step on the way to file that a user could change.
void refuse_in_reach(const std::string& file);
// Where the system menu and the administrator's settings live (a build setting).
std::string system_directory();

// ---- the state of one run ----
struct Run {
    Options options;
    std::string me;                      // the name messages begin with
    std::string self;                    // this program, for RUXMENU_RUN
    std::string here;                    // its directory
    std::string program;
    std::string menu_file;
    std::string menu_directory;          // a confined run's
    std::string private_directory;
    std::string launch;
    bool own_launch_directory = false;
    bool confined = false;
    bool looping = false;
    bool tty_out = false;
    std::string parent_directory;        // RUXMENU_PARENT of a submenu
    std::string terminal_finding;
    bool terminal_given = false;         // RUXMENU_TERMINAL set by the user
    std::string home;                    // where a login run's entries run
    int parent_at_start = 0;
    unsigned user_id = 0;
    std::string shell_path;              // the blocks' shell, found once
    bool submenu_outlived = false;
    int idle_minutes = 0;                // the idle logout's, 0: none
    long long entry_deadline = 0;        // when the running entry is ended (the screen saver's), 0: never
    bool deadline_passed = false;
    int entry_signal = 0;                // the signal the last entry ended by, 0: none
    bool log_entries = false;            // each entry told to the system log
    std::string open_mark;               // our sign in the opening menu's directory       // the entry's shell ended before the submenu it opened
};
extern Run* current;                     // for the ways out

// ---- messages and the ways out (messages.cpp) ----
void note(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void die(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void leave(int code);       // the private directory removed first
void print_usage(int fd);
void print_help();
std::string own(const char* english);   // a message without conversions
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_text(int fd, const std::string& text);
void clear_screen(const Run& run);

// ---- the program's readers (answers.cpp) ----
struct Answer {
    int status = 1;
    std::string text;
};
// A question of the program's readers (--menu-file, --launch-line...),
// answered by this program's own copy of them, in this process where the
// readers keep nothing between answers, else in a child process; input, if
// not negative, is what they read as standard input. environment: RUXMENU_TERMINAL to hand
// over, or empty.
Answer ask(const std::vector<std::string>& question, int input, const std::string& terminal);
std::string first_line(const std::string& text);

// ---- jobs (jobs.cpp) ----
// Runs a job to its end, in a process group of its own with the terminal
// while it runs, waited for as a job-control shell waits; its exit code, or
// 128 and the signal that ended it. Signals that would end this program
// meanwhile end it (a confined run ends the job's group first).
int run_entry_job(Run& run, const std::string& path, std::vector<std::string> arguments, Environment environment);
// Runs the menu in this process group, signals passed on to it; its code.
int run_program_job(Run& run, std::vector<std::string> arguments, Environment environment);
void watch_signals(const Run& run);
// A signal caught outside a job: INT and a confined QUIT are noted, any
// other ends the run.
void take_signal(Run& run, int signal_number);
[[noreturn]] void end_by_signal(Run& run, int signal_number);
std::string search_path(const std::string& name, const Environment& environment);

// ---- entries (entry.cpp) ----
// Runs entry key of menu with the option words; its exit code, and whether
// anything ran in *ran.
int run_choice(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
               bool* ran);

// ---- entries on Windows (batch.cpp) ----
// cmd.exe runs the entry's block in the menu file: through the launch file
// the menu wrote, or for --run through the line a choice of the key writes.
int run_batch_entry(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
                    Environment environment, bool* ran);

// ---- the pause after an entry (pause.cpp) ----
void report_entry(Run& run, const std::string& menu, const std::string& key, int code, bool came_back);

// ---- the stack of menus (submenu.cpp) ----
void mark_submenu_open(Run& run);
void prepare_state(const Run& run);
bool submenu_came_back(const Run& run);
[[noreturn]] void leave_submenu(Run& run, int code);
[[noreturn]] void end_loop(Run& run, int code);   // a submenu tells the menu that opened it
void follow_submenu(Run& run);
std::string menu_path(const std::string& menu);   // a relative name as "./NAME"

// ---- the loop (loop.cpp) ----
[[noreturn]] void run_loop(Run& run);
void check_menu_file(const std::string& name);   // dies (66) naming why it cannot be read

// ---- the administrator's settings in the system directory (system_settings.cpp) ----
// A confined run's idle logout ("idle-logout": minutes) and the log of what
// was run (always confined; "log-entries" asks for it in every run).
void read_system_settings(Run& run);
// The minutes passed without a key: the session ends as the quit entry ends it.
[[noreturn]] void idle_logout(Run& run);

// ---- the log of what was run (run_log.cpp) ----
// run_choice, told to the system log when the run keeps one: who, where,
// which entry, when it started and ended and how; of the words only their
// number.
int logged_choice(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
                  bool* ran);

// ---- what lets a user out of a confined menu (check_login.cpp) ----
[[noreturn]] void check_login(Run& run);

// ---- the user's own menu (init.cpp) ----
std::string user_menu_file();
[[noreturn]] void init_user_menu(Run& run);

}  // namespace run
