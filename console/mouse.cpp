// Mouse reporting: asked for on terminals that speak xterm's mouse protocol,
// and given back on every way out through the exit bytes.
#include <cstring>
#include <initializer_list>

#include "console/console.h"

bool mouse_setting = true;   // MO=0 turns it off

namespace {

bool mouse_on = false;   // the terminal was asked for reports and not yet told to stop

const char MOUSE_ON_BYTES[] = "\x1b[?1000h\x1b[?1006h";    // button presses, in SGR form
const char MOUSE_OFF_BYTES[] = "\x1b[?1006l\x1b[?1000l";   // the same undone, last first

// The xterm family and the multiplexers that pass its reports on; the linux
// console and dumb terminals would print the request.
bool terminal_takes_mouse() {
#ifdef _WIN32
    return false;   // console input arrives as key events, never as these reports
#else
    const char* term = platform_environment("TERM");
    if (term == nullptr) return false;
    for (const char* family : {"xterm", "screen", "tmux", "rxvt"})
        if (strncmp(term, family, strlen(family)) == 0) return true;
    return false;
#endif
}

}  // namespace

void start_mouse() {
    mouse_on = mouse_setting && platform_is_terminal() && terminal_takes_mouse();
    if (!mouse_on) return;
    put_str(MOUSE_ON_BYTES);
    refresh_exit_bytes();
}

void resume_mouse() {
    if (mouse_on) put_str(MOUSE_ON_BYTES);
}

void stop_mouse() {
    if (!mouse_on) return;
    put_str(MOUSE_OFF_BYTES);
    mouse_on = false;
    refresh_exit_bytes();
}

const char* mouse_exit_bytes() { return mouse_on ? MOUSE_OFF_BYTES : ""; }
