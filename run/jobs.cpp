// Jobs, as a job-control shell runs them: the menu in this process group,
// an entry in a group of its own with the terminal while it runs, both
// waited for with their stops and continues; signals arrive as events.
#include <signal.h>

#include <cstdlib>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

const int WATCHED[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                       SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGTSTP, SIGCONT, SIGCHLD, 0};
const int CONFINED_ENTRY_DEFAULTS[] = {SIGINT, SIGQUIT, 0};
const int CONFINED_MENU_IGNORED[] = {SIGQUIT, 0};

int entry_group = 0;      // the entry running, for the ways out

// Signals that only tell the loop something: a child changed, we were
// continued, a file grew too large (the write fails with EFBIG instead).
bool is_news(int signal_number) {
    return signal_number == 0 || signal_number == SIGCHLD || signal_number == SIGCONT || signal_number == SIGXFSZ;
}

bool is_keyboard_stop(int signal_number) {
    return signal_number == SIGTSTP || signal_number == SIGTTIN || signal_number == SIGTTOU;
}

// A confined run ends every process of an entry: a hang-up first, so that
// each can leave cleanly, then what is left a second later is killed.
void end_group(int group, bool patient, bool kill_the_rest) {
    if (group <= 0) return;
    platform_send_signal(-group, SIGHUP);
    platform_send_signal(-group, SIGCONT);
    for (int waited = 0; patient && waited < 1000 && platform_send_signal(-group, 0) == 0; waited += 50) {
        int how = 0, value = 0;
        while (platform_job_change(-group, &how, &value) > 0) {
        }
        platform_sleep(50);
    }
    if (kill_the_rest) platform_send_signal(-group, SIGKILL);
}

// A submenu whose opening block's shell ended before it (a shell that dies
// of Ctrl-C at once) still holds the terminal: its end is waited for.
bool wait_for_open_submenu(Run& run) {
    std::string mark = run.private_directory + "/open";
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(mark.c_str(), &facts, &error);
    if (fd < 0) return false;
    char text[32] = {};
    int got = platform_read_file(fd, text, sizeof text - 1);
    platform_close_file(fd);
    int pid = got > 0 ? atoi(text) : 0;
    while (pid > 0 && platform_send_signal(pid, 0) == 0 && platform_path_facts(mark.c_str(), &facts, false)) {
        int signal_number = platform_next_signal(50, nullptr);
        if (!is_news(signal_number) && signal_number != SIGINT && signal_number != SIGTSTP)
            end_by_signal(run, signal_number);
    }
    platform_remove_file(mark.c_str());
    return true;
}

// The entry stopped: a confined run, and a run nobody above could continue,
// resume it; otherwise the whole job stops, and comes back with it.
void follow_entry_stop(const Run& run, int group, bool terminal) {
    if (run.confined || platform_leads_session()) {
        platform_send_signal(-group, SIGCONT);
        return;
    }
    if (terminal) {
        platform_hand_terminal(0);
        platform_put_back_terminal_mode();
    }
    platform_stop_self();
    if (terminal) platform_hand_terminal(group);
    platform_send_signal(-group, SIGCONT);
}

// The menu stopped itself on ^Z, its terminal given back: this process
// follows, unless the job went on meanwhile (a submenu's menus stop at once,
// and the shell may continue them before we got here). The shell's fg
// continues the whole group, the menu first; a continue of ours on top of it
// may come late, after the menu's next ^Z, and cancel that stop: the job
// would never stop again. So the menu is continued only where it still waits
// in the same stop (we alone were continued).
void follow_program_stop(int pid) {
    if (platform_job_went_on(pid)) return;
    platform_stop_self();
    if (!platform_job_went_on(pid)) platform_send_signal(pid, SIGCONT);
}

int start_or_report(const std::string& path, std::vector<std::string>& arguments, Environment& environment,
                    bool own_group, bool foreground, const int* ignored, const int* defaulted) {
    std::vector<char*> argv = as_vector(arguments);
    std::vector<char*> envp = as_vector(environment);
    JobStart start{path.c_str(), argv.data(), envp.data(), own_group, foreground, ignored, defaulted};
    int error = 0;
    int pid = platform_start_job(&start, &error);
    if (pid < 0) note("%s: %s", path.c_str(), platform_error_reason(error));
    return pid;
}

}  // namespace

void watch_signals(const Run& run) {
    if (run.confined) {
        // Stops from the keyboard or from outside reach nothing of a confined run.
        signal(SIGTSTP, SIG_IGN);
        signal(SIGTTIN, SIG_IGN);
        signal(SIGTTOU, SIG_IGN);
    }
    platform_watch_signals(WATCHED);
}

void end_by_signal(Run& run, int signal_number) {
    if (run.confined) {
        end_group(entry_group, true, true);
    } else if (entry_group > 0 && signal_number == SIGHUP) {
        platform_send_signal(-entry_group, SIGHUP);   // as a shell passes a hang-up to its jobs
        platform_send_signal(-entry_group, SIGCONT);
    }
    if (entry_group > 0 && platform_input_is_terminal()) platform_hand_terminal(0);
    platform_put_back_terminal_mode();
    leave(128 + signal_number);
}

void take_signal(Run& run, int signal_number) {
    if (is_news(signal_number) || signal_number == SIGTSTP) return;
    if (signal_number == SIGINT || (run.confined && signal_number == SIGQUIT)) return;
    end_by_signal(run, signal_number);
}

int run_program_job(Run& run, std::vector<std::string> arguments, Environment environment) {
    arguments.insert(arguments.begin(), run.program);
    int pid = start_or_report(run.program, arguments, environment, false, false,
                              run.confined ? CONFINED_MENU_IGNORED : nullptr, nullptr);
    if (pid < 0) return NOT_FOUND_CODE;
    bool stop_asked = false;   // a ^Z reached us too: the menu's stop, however it stops, is the job's
    for (;;) {
        int how = 0, value = 0;
        int changed = platform_job_change(pid, &how, &value);
        if (changed < 0) return 1;
        if (changed > 0) {
            if (how == JOB_EXITED) return value;
            if (how == JOB_KILLED) return 128 + value;
            if (how == JOB_STOPPED && (is_keyboard_stop(value) || stop_asked) && !run.confined) {
                stop_asked = false;
                follow_program_stop(pid);
            }
            continue;
        }
        bool from_terminal = false;
        int signal_number = platform_next_signal(-1, &from_terminal);
        if (signal_number == SIGTSTP) stop_asked = true;
        if (is_news(signal_number) || signal_number == SIGTSTP) continue;
        if (run.confined && signal_number == SIGHUP) end_by_signal(run, signal_number);
        // The terminal's keys reached the menu itself; any other sender's
        // signal is passed on, and the menu's end decides.
        if (!from_terminal) platform_send_signal(pid, signal_number);
    }
}

int run_entry_job(Run& run, const std::string& path, std::vector<std::string> arguments, Environment environment) {
    bool terminal = platform_input_is_terminal() && platform_has_terminal();
    if (terminal) platform_keep_terminal_mode();
    int group = start_or_report(path, arguments, environment, true, terminal, nullptr,
                                run.confined ? CONFINED_ENTRY_DEFAULTS : nullptr);
    if (group < 0) return NOT_FOUND_CODE;
    entry_group = group;
    if (terminal) platform_hand_terminal(group);
    int code = 0;
    run.entry_signal = 0;
    for (bool ended = false; !ended;) {
        int how = 0, value = 0;
        int changed = platform_job_change(-group, &how, &value);
        if (changed < 0) break;
        if (changed == group && (how == JOB_EXITED || how == JOB_KILLED)) {
            code = how == JOB_EXITED ? value : 128 + value;
            run.entry_signal = how == JOB_KILLED ? value : 0;
            ended = true;
        } else if (changed > 0 && how == JOB_STOPPED) {
            follow_entry_stop(run, group, terminal);
        } else if (changed == 0 && run.entry_deadline > 0 && platform_milliseconds() >= run.entry_deadline) {
            run.deadline_passed = true;   // the whole group ends, as at a hang-up
            run.entry_deadline = 0;
            end_group(group, true, true);
            code = 128 + SIGHUP;
            run.entry_signal = SIGHUP;
        } else if (changed == 0) {
            long long left = run.entry_deadline > 0 ? run.entry_deadline - platform_milliseconds() : -1;
            int signal_number = platform_next_signal(left > 0 ? static_cast<int>(left < 60000 ? left : 60000) : -1, nullptr);
            if (!is_news(signal_number) && signal_number != SIGTSTP && signal_number != SIGINT &&
                !(run.confined && signal_number == SIGQUIT))
                end_by_signal(run, signal_number);
        }
    }
    run.submenu_outlived = wait_for_open_submenu(run);
    if (run.confined) end_group(group, false, true);
    // An entry a signal ended (Ctrl-C, Ctrl-\ ) ends whole: what it left in its
    // group (a program that ignores the signal) would read the keys with the
    // menu. It is hung up as a closed terminal would hang it up.
    else if (run.entry_signal != 0 && platform_send_signal(-group, 0) == 0) end_group(group, true, false);
    entry_group = 0;
    if (terminal) {
        platform_hand_terminal(0);
        platform_put_back_terminal_mode();
    }
    return code;
}

std::string search_path(const std::string& name, const Environment& environment) {
    if (name.find('/') != std::string::npos) return platform_is_executable(name.c_str()) ? name : std::string();
    const char* path = find_value(environment, "PATH");
    std::string directories = path != nullptr ? path : "/usr/bin:/bin";
    for (size_t start = 0;;) {
        size_t end = directories.find(BACKSLASH_SEPARATES_DIRECTORIES ? ';' : ':', start);
        std::string directory = directories.substr(start, end == std::string::npos ? std::string::npos : end - start);
        std::string candidate = (directory.empty() ? std::string(".") : directory) + "/" + name;
        if (platform_is_executable(candidate.c_str())) return candidate;
        if (end == std::string::npos) return std::string();
        start = end + 1;
    }
}

}  // namespace run
