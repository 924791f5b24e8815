// After an entry: the line that says how it ended, and on a terminal the
// pause for a key under it.
#include <signal.h>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

// failure: a non-zero code or a signal (the quit code ends the loop first);
// always: every entry, and the screen saver when it failed. A submenu that
// came back left its own screen: only a failure of what the block ran after
// it has something to show.
bool wants_pause(const Run& run, const std::string& key, int code, bool came_back) {
    const std::string& mode = run.options.pause_mode;
    if (came_back) return code != 0 && mode != "never";
    if (mode == "never") return false;
    if (mode == "always") return code != 0 || key != "_SLEEP";
    return code != 0;
}

// "[C] Copy: exit status 1", "[C] Copy: ended by SIGTERM"; the title in the
// encoding of terminal (a finding), else the locale's.
std::string entry_ending(const std::string& path, const std::string& key, int code, const std::string& terminal) {
    std::string label = "[" + key + "]";
    if (key == "_SLEEP") {
        label += " " + own("screen saver");
    } else {
        Answer title = ask({"--entry-title", path, key}, -1, terminal);
        std::string text = title.text;
        if (!text.empty() && text.back() == '\n') text.pop_back();
        if (title.status == 0 && !text.empty()) label += " " + text;
    }
    const char* name = code > 128 ? platform_signal_name(code - 128) : nullptr;
    if (name != nullptr) return formatted(own_text_in_locale("%s: ended by SIG%s"), label.c_str(), name);
    return formatted(own_text_in_locale("%s: exit status %s"), label.c_str(), std::to_string(code).c_str());
}

// One key; ^Z stops the whole job meanwhile, Ctrl-C ends the wait as a key does.
void wait_for_key(Run& run) {
    for (;;) {
        int signal_number = platform_wait_for_key();
        if (signal_number == 0 || signal_number == SIGINT) return;
        if (signal_number == SIGTSTP) {
            if (!run.confined) platform_stop_self();
            continue;
        }
        if (signal_number == SIGCONT || signal_number == SIGXFSZ) continue;
        take_signal(run, signal_number);
    }
}

}  // namespace

void report_entry(Run& run, const std::string& path, const std::string& key, int code, bool came_back) {
    if (!wants_pause(run, key, code, came_back)) return;
    if (platform_input_is_terminal() && platform_output_is_terminal()) {
        std::string terminal = run.terminal_given ? std::string() : run.terminal_finding;
        std::string line = "\033[0m\n\033[K" + entry_ending(path, key, code, terminal) +
                           own(" - press a key for the menu");
        write_text(1, line);
        wait_for_key(run);
    } else {
        write_text(2, run.me + ": " + entry_ending(path, key, code, std::string()) + "\n");
    }
}

}  // namespace run
