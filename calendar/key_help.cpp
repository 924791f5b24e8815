// F1 on the calendar screen: its keys and the way back.
#include "calendar/calendar.h"

// Builds the calendar's key list afresh on each call and hands it to show_help_screen, which
// consumes the closing key and leaves the screen cleared, so the caller must draw the calendar
// again.
void show_calendar_key_help() {
    // A null entry is a blank row, not the end of the list; the first entry is the title, shown in
    // reverse video.
    const char* const lines[] = {
        own_text("Keys of the calendar"),
        nullptr,
        own_text("4 6, Left Right            a day back, a day on"),
        own_text("8 2, Up Down               a week back, a week on"),
        own_text("- +, PgUp PgDn             a month back, a month on"),
        own_text("Shift or Ctrl + PgUp PgDn  a year back, a year on"),
        own_text("Home                       today"),
        own_text("click, wheel               that day; a month back or on"),
        own_text("F1                         this help"),
        own_text("any other key              back to the menu"),
#ifndef _WIN32
        own_text("Ctrl-Z                     stop the menu for now; fg brings it back"),
#endif
        confined_session() ? own_text("Ctrl-C                     end the session (log out); no entry runs")
                           : own_text("Ctrl-C                     quit the menu; no entry runs"),
        nullptr,
        own_text("Press any key to go back to the calendar."),
    };
    // Counted from the array because its size varies: 13 entries under _WIN32, 14 elsewhere with
    // the Ctrl-Z line.
    show_help_screen(lines, static_cast<int>(sizeof lines / sizeof lines[0]));
}
