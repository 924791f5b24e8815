// The loop: clear the screen, run the menu, which writes its launch file,
// take the launch line from the file it wrote during this run, run the
// entry, and go back to the menu.
#include <cerrno>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

bool exists(const std::string& path) {
    FileFacts facts;
    return platform_path_facts(path.c_str(), &facts, false);
}

// What stands where the launch file goes is removed before a start.
void prepare_launch_file(const Run& run) {
    platform_remove_file(run.launch.c_str());
    if (exists(run.launch))
        die(REFUSED_CODE, own_text_in_locale("refusing to start: the old launch file %s cannot be removed"),
            run.launch.c_str());
}

// A launch file others may write goes to this run alone: the lock of its
// name is taken for this run and the submenus it opens.
void lock_launch_file(const Run& run) {
    int error = platform_lock_launch_file(run.launch.c_str());
    if (error == 0 || error == ENOENT || error == ENOTDIR) return;   // the program says why it cannot write there
    if (error == EWOULDBLOCK)
        die(REFUSED_CODE, own_text_in_locale("refusing to start: another run uses the launch file %s"),
            run.launch.c_str());
    die(REFUSED_CODE, own_text_in_locale("refusing to start: the launch file %s cannot be locked: %s"),
        run.launch.c_str(), platform_error_reason(error));
}

// Whether users other than this one may write in the launch file's directory.
bool shared_directory(const Run& run) {
    size_t slash = run.launch.rfind('/');
    std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : run.launch.substr(0, slash);
    FileFacts facts;
    if (!platform_path_facts(directory.c_str(), &facts, true)) return true;
    return facts.owner != run.user_id || (facts.mode & 0022) != 0;
}

// The launch file, opened once and judged on that descriptor: in a place
// others may write, only a regular file of this user with one link; its
// name removed as soon as it is open, before anything of it runs.
int open_launch_file(const Run& run) {
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(run.launch.c_str(), &facts, &error);
    if (fd < 0 && (error == ENOENT || error == ENOTDIR))
        die(NO_LAUNCH_CODE, own_text_in_locale("ruxmenu wrote no launch file %s"), run.launch.c_str());
    bool ours = fd >= 0 && facts.regular && facts.owner == run.user_id && facts.links == 1;
    if (!ours && !run.own_launch_directory) {
        if (fd >= 0) platform_close_file(fd);
        die(REFUSED_CODE, own_text_in_locale("refusing the launch file %s: this run of ruxmenu did not write it"),
            run.launch.c_str());
    }
    if (fd < 0) die(NO_LAUNCH_CODE, own_text_in_locale("ruxmenu wrote no launch file %s"), run.launch.c_str());
#ifndef _WIN32   // where cmd.exe runs the launch file by its name, the entry removes it
    platform_remove_file(run.launch.c_str());
#endif
    return fd;
}

// How the terminal draws is what the program's first start measures (or
// that nothing answered); the later starts are handed it and neither ask
// nor wait. A RUXMENU_TERMINAL set by the user stands.
void read_terminal_finding(Run& run) {
    if (run.terminal_given || !run.terminal_finding.empty()) return;
    std::string note = run.private_directory + "/terminal";
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(note.c_str(), &facts, &error);
    if (fd < 0) return;
    char text[32] = {};
    int got = platform_read_file(fd, text, sizeof text - 1);
    platform_close_file(fd);
    std::string finding = first_line(std::string(text, got > 0 ? static_cast<size_t>(got) : 0));
    if (finding == "utf8" || finding == "utf8-wide" || finding == "sjis" || finding == "none")
        run.terminal_finding = finding;
}

Environment program_environment(const Run& run) {
    Environment environment = current_environment();
    if (!run.terminal_given) {
        remove_value(&environment, "RUXMENU_TERMINAL");
        remove_value(&environment, "RUXMENU_TERMINAL_NOTE");
        if (!run.terminal_finding.empty()) set_value(&environment, "RUXMENU_TERMINAL", run.terminal_finding);
        else set_value(&environment, "RUXMENU_TERMINAL_NOTE", run.private_directory + "/terminal");
    }
    set_value(&environment, "RUXMENU_SUBMENU", run.options.submenu ? "1" : "");
    set_value(&environment, "RUXMENU_STATE", run.private_directory + "/state");
    if (run.idle_minutes > 0) set_value(&environment, "RUXMENU_IDLE_LOGOUT", std::to_string(run.idle_minutes));
    else remove_value(&environment, "RUXMENU_IDLE_LOGOUT");
    return environment;
}

// The launch line the program took apart: "m" and the menu file when it
// names another, the key, the option words; one a line.
void run_launch_line(Run& run, const Answer& line) {
    if (line.status == 4)
        die(REFUSED_CODE, own_text_in_locale("refusing the launch file %s: longer than a launch line"),
            run.launch.c_str());
    if (line.status != 0)
        die(NO_LAUNCH_CODE, own_text_in_locale("launch file %s holds no entry line"), run.launch.c_str());
    std::vector<std::string> fields;
    for (size_t start = 0; start < line.text.size();) {
        size_t end = line.text.find('\n', start);
        if (end == std::string::npos) end = line.text.size();
        if (end > start) fields.push_back(line.text.substr(start, end - start));
        start = end + 1;
    }
    if (fields.size() < 2) die(NO_LAUNCH_CODE, own_text_in_locale("launch file %s holds no entry line"), run.launch.c_str());
    std::string menu = fields[0].substr(1);
    // Where others may write, only a line that names this run's menu counts.
    if (!menu.empty() && !run.own_launch_directory && shared_directory(run))
        die(REFUSED_CODE, own_text_in_locale("refusing the launch file %s: this run of ruxmenu did not write it"),
            run.launch.c_str());
    if (menu.empty()) menu = run.menu_file;
    std::string key = fields[1];
    std::vector<std::string> words(fields.begin() + 2, fields.end());
    bool ran = false;
    run.submenu_outlived = false;
    // The screen saver runs for the idle logout's minutes at most.
    bool saver = key == "_SLEEP" && run.idle_minutes > 0;
    run.entry_deadline = saver ? platform_milliseconds() + run.idle_minutes * 60000LL : 0;
    run.deadline_passed = false;
    int code = logged_choice(run, menu, key, words, &ran);
    run.entry_deadline = 0;
    if (saver && run.deadline_passed) idle_logout(run);
    bool came_back = submenu_came_back(run);
    if (run.submenu_outlived && came_back) code = 0;
    follow_submenu(run);
    if (code == QUIT_CODE) end_loop(run, 0);
    if (ran) report_entry(run, menu_path(menu), key, code, came_back);
}

}  // namespace

void check_menu_file(const std::string& name) {
    FileFacts facts;
    if (!platform_path_facts(name.c_str(), &facts, true))
        die(NO_MENU_CODE, own_text_in_locale("menu file %s: no such file"), name.c_str());
    if (facts.directory) die(NO_MENU_CODE, own_text_in_locale("menu file %s: is a directory"), name.c_str());
    if (!facts.regular) die(NO_MENU_CODE, own_text_in_locale("menu file %s: not a regular file"), name.c_str());
    int handle = platform_open_file(name.c_str());
    if (handle < 0) die(NO_MENU_CODE, own_text_in_locale("menu file %s: permission denied"), name.c_str());
    platform_close_file(handle);
}

void run_loop(Run& run) {
    if (!run.own_launch_directory) lock_launch_file(run);
    run.looping = true;
    mark_submenu_open(run);
    for (;;) {
        prepare_launch_file(run);
        prepare_state(run);
        clear_screen(run);
        // Confined, the program reads its schedule file beside the menu,
        // never in the user's directory; the entries run in the user's home.
        if (run.confined && platform_change_directory(run.menu_directory.c_str()) != 0)
            die(1, own_text_in_locale("cannot enter the menu directory"));
        int code = run_program_job(run, run.options.words, program_environment(run));
        read_terminal_finding(run);   // the first start's, for its launch line too
        if (run.confined && platform_change_directory(run.home.c_str()) != 0) platform_change_directory("/");
        if (code == BACK_CODE && run.options.submenu) end_loop(run, 0);
        if (code == IDLE_CODE && run.idle_minutes > 0) idle_logout(run);
        if (code != 0) {
            if (run.own_launch_directory) platform_remove_file(run.launch.c_str());
            end_loop(run, code);
        }
        int fd = open_launch_file(run);
        Answer line = ask({"--launch-line", run.menu_file}, fd, run.terminal_given ? std::string() : run.terminal_finding);
        platform_close_file(fd);
        run_launch_line(run, line);
    }
}

}  // namespace run
