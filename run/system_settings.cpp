// The administrator's settings beside the system menu: "idle-logout" (whole
// minutes at the menu without a key that end a confined session) and
// "log-entries" (the log of what was run, in every run, not only the
// confined ones).
#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

constexpr int MOST_MINUTES = 32767;   // as a sleep line counts them

// The first line's whole minutes, 0 for none or anything else.
int read_minutes(const std::string& path) {
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(path.c_str(), &facts, &error);
    if (fd < 0) return 0;
    char text[32] = {};
    int got = platform_read_file(fd, text, sizeof text - 1);
    platform_close_file(fd);
    std::string line = first_line(std::string(text, got > 0 ? static_cast<size_t>(got) : 0));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t')) line.pop_back();
    long minutes = 0;
    for (char c : line) {
        if (c < '0' || c > '9' || (minutes = minutes * 10 + (c - '0')) > MOST_MINUTES) return 0;
    }
    return facts.regular ? static_cast<int>(minutes) : 0;
}

}  // namespace

void read_system_settings(Run& run) {
    std::string directory = system_directory();
    FileFacts facts;
    run.log_entries = run.confined || platform_path_facts((directory + "/log-entries").c_str(), &facts, true);
    if (!run.confined) return;
    std::string idle = directory + "/idle-logout";
    if (!platform_path_facts(idle.c_str(), &facts, false)) return;
    refuse_in_reach(idle);   // a user who could change it could turn it off
    run.idle_minutes = read_minutes(idle);
    if (run.idle_minutes == 0)
        note(own_text_in_locale("%s: not a number of minutes from 1 to 32767; no idle logout"), idle.c_str());
}

void idle_logout(Run& run) {
    if (run.options.submenu) leave_submenu(run, IDLE_CODE);   // the menus below end too
    clear_screen(run);
    note(run.idle_minutes == 1 ? own_text_in_locale("logged out after %d minute without a key")
                               : own_text_in_locale("logged out after %d minutes without a key"),
         run.idle_minutes);
    leave(0);
}

}  // namespace run
