// The stack of menus: a submenu tells the menu that opened it how it ended
// through files in that menu's private directory ("back": Esc or an
// entry's 99; "end": the code that ends every menu of the stack; "open":
// it still runs), and the page and lit entry are kept for the way back.
#include <cstdlib>

#include "run/run.h"

namespace run {

namespace {

std::string in_private(const Run& run, const char* name) { return run.private_directory + "/" + name; }

bool exists(const std::string& path) {
    FileFacts facts;
    return platform_path_facts(path.c_str(), &facts, false);
}

bool parent_there(const Run& run) {
    FileFacts facts;
    return !run.parent_directory.empty() && platform_path_facts(run.parent_directory.c_str(), &facts, true) &&
           facts.directory;
}

}  // namespace

void mark_submenu_open(Run& run) {
    if (!run.options.submenu || !parent_there(run)) return;
    run.open_mark = run.parent_directory + "/open";
    std::string pid = std::to_string(platform_process_id()) + "\n";
    platform_replace_file(run.open_mark.c_str(), pid.data(), pid.size());
}

// Before a start: the page and lit entry are kept only for the start after a
// submenu came back.
void prepare_state(const Run& run) {
    std::string back = in_private(run, "back");
    if (exists(back)) platform_remove_file(back.c_str());
    else platform_remove_file(in_private(run, "state").c_str());
}

bool submenu_came_back(const Run& run) { return exists(in_private(run, "back")); }

void leave_submenu(Run& run, int code) {
    if (parent_there(run)) {
        std::string text = code == 0 ? std::string() : std::to_string(code) + "\n";
        std::string file = run.parent_directory + (code == 0 ? "/back" : "/end");
        platform_replace_file(file.c_str(), text.data(), text.size());
    }
    leave(code);
}

void end_loop(Run& run, int code) {
    if (run.options.submenu) leave_submenu(run, code);
    // After an error of the program its message must stay readable.
    if (code != 2) clear_screen(run);
    leave(code);
}

// After an entry: a submenu it opened that ended the whole stack ends this
// menu too, with its code.
void follow_submenu(Run& run) {
    std::string end = in_private(run, "end");
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(end.c_str(), &facts, &error);
    if (fd < 0) return;
    char text[16] = {};
    int got = platform_read_file(fd, text, sizeof text - 1);
    platform_close_file(fd);
    platform_remove_file(end.c_str());
    char* stop = nullptr;
    long code = got > 0 ? strtol(text, &stop, 10) : -1;
    if (got <= 0 || stop == text || (*stop != '\n' && *stop != '\0') || code < 0 || code > 255) code = 1;
    if (code == IDLE_CODE && run.idle_minutes > 0) idle_logout(run);   // a submenu's, for the whole stack
    end_loop(run, static_cast<int>(code));
}

}  // namespace run
