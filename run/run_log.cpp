// The log of what was run, in the system log: one line when an entry starts
// and one when it ends. The words an entry was given may hold secrets: only
// their number is told.
#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

// A value in double quotes, with what would break the line or the quotes
// made visible.
std::string quoted(const std::string& value) {
    std::string text = "\"";
    for (char c : value) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') text += '\\';
        text += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return text + "\"";
}

std::string now() {
    char text[64];
    platform_local_time_text(text, sizeof text);
    return text;
}

// Who ran which entry of which menu, where.
std::string entry_fields(const std::string& menu, const std::string& key, size_t words) {
    UserFacts user;
    std::string name = platform_user(&user) ? user.name : "?";
    char terminal[256];
    std::string where = platform_terminal_name(terminal, sizeof terminal) ? terminal : "none";
    Answer title = ask({"--entry-title", menu_path(menu), key}, -1, std::string());
    std::string shown = title.status == 0 ? first_line(title.text) : std::string();
    return "user=" + quoted(name) + " tty=" + where + " menu=" + quoted(menu) + " key=" + quoted(key) +
           " title=" + quoted(shown) + " words=" + std::to_string(words);
}

}  // namespace

int logged_choice(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
                  bool* ran) {
    if (!run.log_entries) return run_choice(run, menu, key, words, ran);
    std::string fields = entry_fields(menu, key, words.size());
    std::string start = now();
    platform_system_log(run.me.c_str(), ("entry started: " + fields + " start=" + start).c_str());
    run.entry_signal = 0;
    int code = run_choice(run, menu, key, words, ran);
    std::string how;
    if (!*ran) how = "not-run=" + std::to_string(code);
    else if (run.entry_signal != 0 && code == 128 + run.entry_signal) {
        const char* name = platform_signal_name(run.entry_signal);
        how = "signal=" + (name != nullptr ? "SIG" + std::string(name) : std::to_string(run.entry_signal));
    } else {
        how = "status=" + std::to_string(code);
    }
    platform_system_log(run.me.c_str(), ("entry ended: " + fields + " start=" + start + " end=" + now() + " " + how).c_str());
    return code;
}

}  // namespace run
