// The menu file of a user who names none, and --init, which writes a
// commented starter menu there.
#include <cerrno>
#include <cstdlib>

#include "console/console.h"
#include "run/run.h"
#include "startup/check.h"

namespace run {

namespace {

#ifdef _WIN32
// cmd.exe reads a batch file in the console's code page: the text is ASCII.
const char STARTER_MENU[] =
    "@ECHO OFF\r\n"
    "REM TITLE=My menu\r\n"
    "IF \"%1\"==\"\" GOTO NOKEY\r\n"
    "GOTO %1\r\n"
    "REM The menu of RUXMENU-RUN, a batch file (Shift-JIS).  A line \":X title\"\r\n"
    "REM (X is 0-9 or A-Z) is an entry: cmd.exe comes to it by the GOTO %1 above\r\n"
    "REM and runs its lines up to GOTO END, the end of each block.  Right after\r\n"
    "REM the label, \"REM ?=prompt\" asks for words, which arrive as %2, %3, ...;\r\n"
    "REM \"REM 24\" leaves the menu above the output.  An entry that ends with an\r\n"
    "REM ERRORLEVEL other than 0 keeps its output on the screen until a key is\r\n"
    "REM pressed; SET RUXMENU_QUIT=1 (or EXIT /B 99) ends RUXMENU-RUN.  \":_SLEEP n\"\r\n"
    "REM runs its lines after n minutes without a key (a screen saver).  The\r\n"
    "REM schedule file date.dat beside this file marks days in the calendar.\r\n"
    "REM More: README.TXT beside RUXMENU-RUN.EXE.\r\n"
    ":1 Show the date and time\r\n"
    "CLS\r\n"
    "DATE /T\r\n"
    "TIME /T\r\n"
    "PAUSE\r\n"
    "GOTO END\r\n"
    ":2 List a directory\r\n"
    "REM ?=directory\r\n"
    "CLS\r\n"
    "SET \"RUXMENU_WORD=%~2\"\r\n"
    "IF NOT DEFINED RUXMENU_WORD SET RUXMENU_WORD=.\r\n"
    "DIR \"%RUXMENU_WORD%\"\r\n"
    "SET RUXMENU_WORD=\r\n"
    "PAUSE\r\n"
    "GOTO END\r\n"
    ":9 Quit\r\n"
    "REM 24\r\n"
    "SET RUXMENU_QUIT=1\r\n"
    "GOTO END\r\n"
    ":NOKEY\r\n"
    "ECHO This file is a menu of ruxmenu: start it with RUXMENU-RUN.\r\n"
    ":END\r\n";
#else
const char STARTER_MENU[] =
    "REM TITLE=My menu\n"
    "REM\n"
    "REM The menu of ruxmenu-run, in UTF-8 (Shift-JIS is read too).  A line\n"
    "REM \":X title\" (X is 0-9 or A-Z) is an entry; the lines below it, up to the\n"
    "REM next label (':' and a letter, a digit or '_'), are its commands, run\n"
    "REM with sh when the entry is chosen (REM lines are left out).  Right after\n"
    "REM the label, \"REM ?=prompt\" asks for words, which arrive as $1, $2, ...;\n"
    "REM \"REM 24\" leaves the menu above the output.  An entry that ends with a\n"
    "REM non-zero code keeps its output on the screen until a key is pressed;\n"
    "REM exit 99 ends ruxmenu-run.  \":_SLEEP n\" runs its lines after n minutes\n"
    "REM without a key (a screen saver).  The schedule file date.dat beside this\n"
    "REM file marks days in the calendar.  More: man ruxmenu-run, man ruxmenu.\n"
    ":1 Show the date and time\n"
    "printf '\\033[H\\033[2J'\n"
    "date\n"
    "printf '\\n-- Enter: back to the menu -- '; read -r answer\n"
    ":2 List a directory\n"
    "REM ?=directory\n"
    "printf '\\033[H\\033[2J'\n"
    "ls -l -- \"${1:-.}\"\n"
    "printf '\\n-- Enter: back to the menu -- '; read -r answer\n"
    ":3 This month's calendar\n"
    "REM 24\n"
    "cal 2>/dev/null || date '+%Y-%m-%d'\n"
    "printf '\\n-- Enter: back to the menu -- '; read -r answer\n"
    ":9 Quit\n"
    "exit 99\n";
#endif

#ifndef _WIN32
// The program's own check of the file written (ruxmenu --check), in a copy
// of this process.
int check_written_menu(void* context) {
    std::vector<std::string> words = {"ruxmenu", "--check", *static_cast<const std::string*>(context)};
    std::vector<char*> vector = as_vector(words);
    return answer_check_request(static_cast<int>(words.size()), vector.data());
}
#endif

}  // namespace

// $XDG_CONFIG_HOME/ruxmenu/menu.bat, the variable counted only when it is
// absolute, else ~/.config/ruxmenu/menu.bat.
std::string user_menu_file() {
#ifdef _WIN32
    const char* appdata = platform_environment("APPDATA");   // %APPDATA%\ruxmenu\menu.bat
    return std::string(appdata != nullptr ? appdata : "") + "\\ruxmenu\\menu.bat";
#else
    const char* xdg = platform_environment("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/ruxmenu/menu.bat";
    const char* home = platform_environment("HOME");
    return std::string(home != nullptr ? home : "") + "/.config/ruxmenu/menu.bat";
#endif
}

// Never over anything that is there, never through a link or into a FIFO:
// each file is created new, or not at all.
void init_user_menu(Run& run) {
    const char* xdg = platform_environment("XDG_CONFIG_HOME");
    const char* home = platform_environment(BACKSLASH_SEPARATES_DIRECTORIES ? "APPDATA" : "HOME");
    if (BACKSLASH_SEPARATES_DIRECTORIES && (home == nullptr || home[0] == '\0'))
        die(CANNOT_CREATE_CODE, own_text_in_locale("APPDATA is not set: it says where the menu goes"));
    if (!(xdg != nullptr && xdg[0] == '/') && (home == nullptr || home[0] == '\0'))
        die(CANNOT_CREATE_CODE, own_text_in_locale("neither HOME nor an absolute XDG_CONFIG_HOME says where the menu goes"));
    std::string menu = user_menu_file();
    std::string directory = menu.substr(0, menu.find_last_of(BACKSLASH_SEPARATES_DIRECTORIES ? "/\\" : "/"));
    platform_make_directories(directory.c_str());
    FileFacts facts;
    if (platform_path_facts(menu.c_str(), &facts, false))
        die(CANNOT_CREATE_CODE, own_text_in_locale("%s already exists; it is left as it is"), menu.c_str());
    int error = platform_create_new_file(menu.c_str(), STARTER_MENU, sizeof STARTER_MENU - 1);
    if (error == EEXIST)
        die(CANNOT_CREATE_CODE, own_text_in_locale("%s already exists; it is left as it is"), menu.c_str());
    if (error != 0) die(CANNOT_CREATE_CODE, own_text_in_locale("cannot write %s"), menu.c_str());
    platform_create_new_file((directory + "/date.dat").c_str(), "", 0);
#ifndef _WIN32   // there the check is RUXMENU.EXE --check
    // What was written is checked as a hand-written menu would be: the
    // report, should the check find anything, goes out with the news.
    char* report = nullptr;
    size_t length = 0;
    int verdict = platform_answer_in_copy(check_written_menu, &menu, -1, &report, &length);
    if (verdict != CHECK_CLEAN && report != nullptr) write_text(2, std::string(report, length));
    free(report);
#endif
    write_text(1, formatted(own_text_in_locale("wrote %s; start the menu with: %s"), menu.c_str(), run.me.c_str()) + "\n");
    leave(0);
}

}  // namespace run
