// The usual Linux answers to --help and --version.
#include "console/console.h"
#include "startup/startup.h"

namespace {

// Not the screen: the text in the locale's codeset, the line ends as they
// are; each paragraph a message of its own, a blank line after all but the last.
void put_paragraph(const char* text, bool last = false) {
    // The text goes out exactly as passed, so each caller converts it with own_text_in_locale
    // first and ends it with its own line break; the break added below then makes the blank line.
    put_str(text);
    if (!last) put_str("\n");
}

// The paragraphs print in call order, and only the final call passes true for last. A paragraph
// added after it has to take that true over, or no blank line will separate the two.
void put_usage() {
    put_paragraph(own_text_in_locale(
        "usage: ruxmenu [/V] [/KEY=value ...] [menufile]\n"
        "       ruxmenu --check MENUFILE | --check-schedule FILE\n"
        "       ruxmenu --help | -h | --version\n"));
    put_paragraph(own_text_in_locale(
        "Shows the entries of a menu file (default RUXMENU.BAT) with a large clock\n"
        "and a calendar, and writes the chosen entry to a launch file for the\n"
        "wrapper ruxmenu-run to carry out.\n"));
    put_paragraph(own_text_in_locale(
        "  menufile   a batch file: \":X title\" labels are the entries (X 0-9, A-Z)\n"
        "  /V         verbose start-up (only when another word follows it)\n"));
    // These exit statuses are a promise to scripts, and tests/e2e_check.cpp holds the program to
    // 0, 1 and 2; change the text and the tests together.
    put_paragraph(own_text_in_locale(
        "  --check MENUFILE       what the menu makes of MENUFILE, where its writer may\n"
        "                         have meant otherwise, then its entries\n"
        "  --check-schedule FILE  the same for a schedule file, then the days it marks\n"
        "Their exit status: 0 nothing to tell, 1 warnings, 2 the file cannot be read.\n"));
    // The ranges repeat what the setters in startup/settings.cpp accept, so a change there needs
    // one here. For example, /KC=12 gives the colours 31 and 32, and /B=0905 moves the screen 9
    // columns right and 5 rows down.
    put_paragraph(own_text_in_locale(
        "Setting keywords, on the command line or as \"REM KEY=value\" in the menu\n"
        "file header:\n"
        "  /KC=ab     calendar colours 30+a and 30+b (digits 0-7)\n"
        "  /W=digits  weekly days off, 0 = Sunday .. 6 = Saturday\n"
        "  /F=d       frame colour 30+d (0-6)\n"
        "  /B=ccrr    move the screen cc columns right and rr rows down\n"
        "  /TC=xx[R]  the clock's pixel character, R for reverse video\n"
        "  /DF=file   schedule file (default date.dat)\n"
        "  /G=dir/    write the launch file as dir/_t.bat (default _T.BAT)\n"
        "  /CH=0      no hourly chime (CH=1: the chime, the default)\n"
        "  /MO=0      no mouse (MO=1: clicks on xterm-like terminals, the default)\n"));
    put_paragraph(own_text_in_locale(
        "Keys: 0-9 A-Z choose, Tab other page, @ redraw, * calendar, ? listing,\n"
        "F1 help, Ctrl-C quit. Arrows, Home and End light an entry, Enter chooses\n"
        "it; PgUp and PgDn turn the page; in a submenu Esc goes back. A click\n"
        "chooses an entry or opens the calendar on a day; a right click goes back.\n"
        "In the calendar the arrows, PgUp, PgDn and Home move too, Shift or Ctrl\n"
        "with PgUp and PgDn a year, and a click or the wheel.\n"
        "NO_COLOR set and not empty: no colours, reverse video only.\n"));
    put_paragraph(own_text_in_locale(
        "Files read: the menu file, the schedule file. File written: the launch file,\n"
        "\"menufile key options\" or \"menufile _SLEEP\" after an idle time.\n"));
    // The true after the text marks the end of the help, so no blank line follows it.
    put_paragraph(own_text_in_locale(
        "Exit status: 0 launch file written, 1 break key or end of input,\n"
        "2 the launch file could not be written, 5 back from a submenu (Esc),\n"
        "128+n ended by signal n.\n"), true);
}

}  // namespace

// Returns true only after printing an answer; on false nothing has been written, and the caller
// can go on to read the same arguments as an ordinary command line.
bool answer_information_request(int argc, char** argv) {
    // argc counts the program name, so 2 means exactly one word. "ruxmenu --help m.bat" has argc 3
    // and gets no help text.
    if (argc != 2) return false;
    if (compare_text(argv[1], "--help") == 0 || compare_text(argv[1], "-h") == 0) put_usage();
    else if (compare_text(argv[1], "--version") == 0) put_str("ruxmenu " RUXMENU_VERSION "\n");
    else return false;
    // Both answers reach this flush, so the text is pushed out before the caller learns that the
    // request was answered.
    flush_output();
    return true;
}
