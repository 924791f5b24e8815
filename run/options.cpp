// The command line of ruxmenu-run.
#include <cstring>

#include "run/run.h"

namespace run {

namespace {

// "--name VALUE" or "--name=VALUE": the value and how many words it took,
// 0 when the word is not this option, -1 when the value is missing.
int option_value(const std::vector<std::string>& words, size_t at, const char* name, std::string* value) {
    const std::string& word = words[at];
    size_t length = strlen(name);
    // The next word is taken as the value whatever it looks like, even when it begins with a dash.
    if (word == name) {
        if (at + 1 >= words.size()) return -1;
        *value = words[at + 1];
        return 2;
    }
    // The '=' must follow the name directly, so "--pausex" does not match, while "--pause=" does
    // and gives an empty value.
    if (word.compare(0, length, name) == 0 && word.size() > length && word[length] == '=') {
        *value = word.substr(length + 1);
        return 1;
    }
    return 0;
}

}  // namespace

// The environment is read first and the words after it, so an option on the command line wins over
// its variable.
Parsed read_options(const std::vector<std::string>& words, const char* (*lookup)(const char*), Options* options) {
    // Unset and empty count the same and leave the default from Options in place.
    if (const char* pause = lookup("RUXMENU_PAUSE"); pause != nullptr && pause[0] != '\0') options->pause_mode = pause;
    if (const char* shell = lookup("RUXMENU_SHELL"); shell != nullptr && shell[0] != '\0') options->shell = shell;
    if (const char* keep = lookup("RUXMENU_KEEP_SCREEN"); keep != nullptr && strcmp(keep, "1") == 0)
        options->keep_screen = true;
    size_t at = 0;
    while (at < words.size()) {
        const std::string& word = words[at];
        std::string value;
        int taken;
        // A missing value gives -1, which also enters the branch; it is thus reported here and not
        // tried against the other names.
        if ((taken = option_value(words, at, "--pause", &value)) != 0) {
            if (taken < 0) return Parsed::USAGE;
            options->pause_mode = value;
            // Keeps track of where the mode came from; without the option the source stays
            // RUXMENU_PAUSE.
            options->pause_source = "--pause";
        } else if ((taken = option_value(words, at, "--shell", &value)) != 0) {
            if (taken < 0) return Parsed::USAGE;
            options->shell = value;
        } else if ((taken = option_value(words, at, "--launch-file", &value)) != 0) {
            if (taken < 0) return Parsed::USAGE;
            // Reached by "--launch-file=" or an empty next word; the caller gets a result of its
            // own for it.
            if (value.empty()) return Parsed::EMPTY_LAUNCH;
            options->launch = value;
        } else if ((taken = option_value(words, at, "--program", &value)) != 0) {
            if (taken < 0) return Parsed::USAGE;
            options->program = value;
        } else if ((taken = option_value(words, at, "--check-login", &value)) != 0) {
            // An empty name would look the same as the option not being given.
            if (taken < 0 || value.empty()) return Parsed::USAGE;
            options->check_login = value;
        } else if (word == "--init" || word == "--keep-screen" || word == "--login" || word == "--confined" ||
                   word == "--help" || word == "--version") {
            taken = 1;
            if (word == "--init") options->init = true;
            if (word == "--keep-screen") options->keep_screen = true;
            if (word == "--login") options->login = true;
            if (word == "--confined") options->confined = true;
            if (word == "--help") options->help = true;
            if (word == "--version") options->version = true;
            // Either answers at once, whatever follows.
            if (options->help || options->version) return Parsed::RUN;
        } else if (word == "--submenu") {
            if (at + 1 >= words.size()) return Parsed::USAGE;
            options->submenu = true;
            // Takes only itself, though a word must follow: with "--submenu a.bat" the name stays
            // and becomes the first of words.
            taken = 1;
        } else if (word == "--run") {
            // Needs two words after it: "--run m.bat K" has three words, and 0 + 2 is below 3.
            if (at + 2 >= words.size()) return Parsed::USAGE;
            options->run_only = true;
            // Steps over "--run" itself and stops, so the entry's own words are not read as
            // options even with dashes.
            at++;
            break;
        } else if (word == "--") {
            at++;
            break;
        } else if (word == "-h" && at + 1 == words.size()) {
            break;   // the program's own help, alone
        } else if (word.size() > 1 && word[0] == '-') {
            // A single "-" is too short for this test and goes on to the program as an argument.
            return Parsed::USAGE;
        } else {
            break;
        }
        at += static_cast<size_t>(taken);
    }
    // Everything from the stopping point on is kept unchanged; when options used up all words, the
    // list is empty.
    options->words.assign(words.begin() + static_cast<long>(at), words.end());
    return Parsed::RUN;
}

}  // namespace run
