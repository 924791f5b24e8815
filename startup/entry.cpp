// Program entry: the command line, verbose mode, the menu file, the defaults,
// then the main screen until a launch file has been written.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "console/console.h"
#include "console/terminal_encoding.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/process_state.h"
#include "startup/startup.h"

char* menu_file_name = nullptr;
char* start_directory = nullptr;
char default_menu_file[] = "RUXMENU.BAT";

namespace {

char default_launch_file[] = "_T.BAT";
char default_schedule_file[] = "date.dat";
char empty_directory[] = "";

// The command tail holds " /V " only with a capital V and a blank after it.
void detect_verbose() {
    copy_command_tail(reinterpret_cast<unsigned char*>(line_buffer));
    line_buffer[COMMAND_TAIL_SIZE] = '\0';   // the copy is read no further than its 128 bytes
    if (find_substring(line_buffer, " /V ") != nullptr) verbose_flag = 1;
}

// The last plain argument names the menu file; "RUXMENU.BAT" when there is
// none. A named file that is missing is reported, never replaced: in a shared
// directory the RUXMENU.BAT found instead may be anyone's.
void choose_menu_file(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (is_menu_file_word(argv[i])) menu_file_name = argv[i];
    }
    if (menu_file_name == nullptr) menu_file_name = default_menu_file;
    if (verbose_flag) print_text(" menufile = %s\n", shown_text(menu_file_name));
}

void load_menu_file(int argc) {
    if (find_file(menu_file_name, 0) != 0) {
        print_text("\a メニューファイル %s が見つかりません .... %d \n", shown_text(menu_file_name), argc);
        return;
    }
    read_menu_file(menu_file_name);
}

// Cuts a copy: the argument vector is what ps and pgrep show.
void note_start_directory(int argc, char** argv) {
    start_directory = empty_directory;
    if (argc > 0 && argv[0] != nullptr) {
        start_directory = format_new_text("%s", argv[0]);
        if (start_directory == nullptr)
            fail_program(own_text_in_locale("cannot allocate the start directory"), nullptr, ENOMEM);
        cut_to_directory(start_directory);
    }
    if (verbose_flag) print_text(" 起動パス = %s\n", shown_text(start_directory));
}

// After the menu file, so that its header settings come first.
void apply_command_line_settings(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '/' && !is_menu_file_word(argv[i])) apply_setting(argv[i] + 1);
    }
}

void fill_defaults() {
    if (launch_file_path == nullptr) launch_file_path = default_launch_file;
    if (verbose_flag) print_text(" _t.bat is  %s \n", shown_text(launch_file_path));
    if (schedule_file_name == nullptr) schedule_file_name = default_schedule_file;
}

// A relative schedule file name that the current directory does not hold is
// looked for beside the menu file, where the user keeps the two together.
void look_for_schedule_beside_menu() {
    if (schedule_file_name[0] == '/' || opened_menu_file_name == nullptr) return;
    if (find_file(schedule_file_name, FILE_ATTRIBUTE_DIRECTORY) == 0) return;
    const char* slash = strrchr(opened_menu_file_name, '/');
    if (slash == nullptr) return;
    int directory_length = static_cast<int>(slash - opened_menu_file_name) + 1;
    char* beside = format_new_text("%.*s%s", directory_length, opened_menu_file_name, schedule_file_name);
    if (beside == nullptr) return;
    bool found = find_file(beside, FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (verbose_flag)
        print_text(" date file  %s %s\n", shown_text(found ? beside : schedule_file_name),
                   found ? own_text("(the menu file's directory)") : own_text("(not in the menu file's directory)"));
    if (found) schedule_file_name = beside;
    else free(beside);
}

}  // namespace

bool read_launch_settings(int argc, char** argv) {
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    if (line_buffer == nullptr) fail_program(own_text_in_locale("cannot allocate the line buffer"), nullptr, ENOMEM);
    choose_menu_file(argc, argv);
    if (find_file(menu_file_name, 0) == 0) read_menu_header(menu_file_name);
    apply_command_line_settings(argc, argv);
    bool chosen = launch_file_path != nullptr;
    fill_defaults();
    return chosen;
}

bool is_menu_file_word(const char* word) {
    if (word[0] != '/') return true;
    if (compare_text(word, "/V") == 0 || is_setting_keyword(word + 1)) return false;
    return find_byte(const_cast<char*>(word + 1), '/') != nullptr || find_file(word, 0) == 0;
}

// First position of pattern in text, byte-wise and case-sensitive, or null.
char* find_substring(const char* text, const char* pattern) {
    for (const char* start = text;; ++start) {
        const char* t = start;
        const char* p = pattern;
        while (*p != '\0' && *t == *p) {
            ++t;
            ++p;
        }
        if (*p == '\0') return const_cast<char*>(start);
        if (*start == '\0') return nullptr;
    }
}

// Cuts path in place after its last directory separator ('/', and the
// backslash on Windows), keeping the directory and its trailing separator; a
// path without one becomes empty. A 0x5C that is the second byte of a
// two-byte character separates nothing. Returns path.
char* cut_to_directory(char* path) {
    char* cut = path;
    for (char* p = path; *p != '\0'; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == '/' || (BACKSLASH_SEPARATES_DIRECTORIES && c == '\\')) cut = p + 1;
        else if (is_sjis_lead(c) && is_sjis_trail(static_cast<unsigned char>(p[1]))) ++p;   // skip the trail
    }
    store_byte(cut, '\0');
    return path;
}

// Runs the whole program once and ends the process: code 0 after a launch
// file was written.
void program_entry(int argc, char** argv) {
    reset_process_state();   // a second run in one process starts as the first
    use_terminal_finding();  // before the first byte goes out
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    if (line_buffer == nullptr) fail_program(own_text_in_locale("cannot allocate the line buffer"), nullptr, ENOMEM);
    if (refuse_dumb_terminal()) platform_exit(EXIT_BREAK);   // nothing asked, nothing to settle
    detect_verbose();
    choose_menu_file(argc, argv);
    load_menu_file(argc);
    note_start_directory(argc, argv);
    apply_command_line_settings(argc, argv);
    fill_defaults();
    look_for_schedule_beside_menu();
    load_schedule();
    read_menu_stack_environment();
    start_terminal();
    start_mouse();   // its request leaves with the first frame
    draw_main_screen();
    resume_menu_state();
    int ended = main_loop();
    if (ended == MAIN_LOOP_BACK) end_program(EXIT_BACK);
    if (ended == MAIN_LOOP_IDLE) {
        stop_mouse();
        put_str(color_seq(ATTR_NORMAL));
        end_program(EXIT_IDLE);
    }
    save_menu_state();
    stop_mouse();
    put_str(locate_seq(EXIT_COLUMN, get_exit_row()));
    put_line(color_seq(ATTR_NORMAL));
    end_program(0);
}
