// An entry: a script menu run whole by its interpreter, or the block of a
// label run by the shell of the blocks, with what it is handed of this menu.
#include <cerrno>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

// A block of at most this many bytes reaches the shell as its -c argument;
// a longer one could pass the system's limit for one argument (128 KiB).
constexpr size_t BLOCK_ARGUMENT_BOUND = 30000;

// What every entry is handed: this menu's private directory, this program
// and the menu program, and the settings a submenu it opens takes over, so
// that the submenu pauses, keeps the screen and runs its blocks as this one.
Environment entry_environment(const Run& run) {
    Environment environment = current_environment();
    set_value(&environment, "RUXMENU_PARENT", run.private_directory);
    set_value(&environment, "RUXMENU_RUN", run.self);
    set_value(&environment, "RUXMENU_PROGRAM", run.program);
    set_value(&environment, "RUXMENU_PAUSE", run.options.pause_mode);
    set_value(&environment, "RUXMENU_SHELL", run.options.shell);
    set_value(&environment, "RUXMENU_KEEP_SCREEN", run.options.keep_screen ? "1" : "");
    // The terminal's finding is the program's alone: an entry may start another terminal.
    if (!run.terminal_given) {
        remove_value(&environment, "RUXMENU_TERMINAL");
        remove_value(&environment, "RUXMENU_TERMINAL_NOTE");
    }
    if (run.confined) remove_value(&environment, "IFS");
    return environment;
}

int run_command(Run& run, const std::string& name, std::vector<std::string> arguments, Environment environment) {
    std::string path = name == run.options.shell && !run.shell_path.empty() ? run.shell_path : search_path(name, environment);
    if (path.empty()) {
        note("%s: %s", name.c_str(), platform_error_reason(ENOENT));
        return NOT_FOUND_CODE;
    }
    return run_entry_job(run, path, std::move(arguments), std::move(environment));
}

// The first line of a file, or empty.
std::string first_bytes(const std::string& path, size_t bound) {
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(path.c_str(), &facts, &error);
    if (fd < 0) return std::string();
    std::string text(bound, '\0');
    int got = platform_read_file(fd, &text[0], static_cast<int>(bound));
    platform_close_file(fd);
    text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    return text;
}

// "#!INTERPRETER ARGS" run as the kernel would, with the menu file, the key
// and the option words after it.
int run_script(Run& run, const std::string& path, const std::string& key, const std::vector<std::string>& words) {
    std::string line = first_line(first_bytes(path, 4096)).substr(2);
    std::vector<std::string> arguments;
    std::string word;
    for (char c : line + " ") {
        if (c == '\r') continue;
        if (c == ' ' || c == '\t') {
            if (!word.empty()) arguments.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    arguments.push_back(path);   // an empty "#!" line runs the file itself
    arguments.push_back(key);
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::string interpreter = arguments.front();
    return run_command(run, interpreter, arguments, entry_environment(run));
}

// An entry that cannot run: its note stays readable on a terminal.
int refuse_entry(const Run& run, int code) {
    if (run.tty_out) platform_sleep(2000);
    return code;
}

}  // namespace

std::string menu_path(const std::string& menu) {
    return menu[0] == '/' || menu.compare(0, 2, "./") == 0 ? menu : "./" + menu;
}

int run_choice(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
               bool* ran) {
    *ran = false;
#ifdef _WIN32
    return run_batch_entry(run, menu, key, words, entry_environment(run), ran);
#endif
    // A relative name is never read as an option by the interpreter.
    std::string path = menu_path(menu);
    if (first_bytes(path, 2) == "#!") {
        *ran = true;
        return run_script(run, path, key, words);
    }
    Answer block = ask({"--numbered-block", path, key}, -1, std::string());
    switch (block.status) {
    case 0:
        break;
    case 2:
        note(own_text_in_locale("there is no entry %s in %s"), key.c_str(), menu.c_str());
        return refuse_entry(run, NO_ENTRY_CODE);
    case 3:
        note(own_text_in_locale("entry %s of %s has no commands"), key.c_str(), menu.c_str());
        return refuse_entry(run, 0);
    default:
        note(own_text_in_locale("entry %s of %s: its commands could not be handed over whole; nothing ran"),
             key.c_str(), menu.c_str());
        return refuse_entry(run, 1);
    }
    // As the shell would take it from $(...): without its last line ends.
    while (!block.text.empty() && block.text.back() == '\n') block.text.pop_back();
    std::string directory = path.substr(0, path.rfind('/'));
    std::string name = menu.substr(menu.rfind('/') + 1) + " [" + key + "]";
    std::vector<std::string> arguments;
    if (block.text.size() <= BLOCK_ARGUMENT_BOUND) {
        arguments = {"-c", block.text, name};
    } else {
        // The shell reads the file itself; "shift" drops its name before the
        // block's first line, so that the lines keep their numbers.
        std::string file = run.private_directory + "/block";
        platform_remove_file(file.c_str());
        if (platform_create_new_file(file.c_str(), block.text.data(), block.text.size()) != 0) {
            note(own_text_in_locale("entry %s of %s: its commands could not be handed over whole; nothing ran"),
                 key.c_str(), menu.c_str());
            return refuse_entry(run, 1);
        }
        arguments = {"-c", "eval \"shift; $(cat -- \"$1\")\"", name, file};
    }
    block.text.clear();
    block.text.shrink_to_fit();   // a large block is not kept for the rest of the run
    arguments.insert(arguments.end(), words.begin(), words.end());
    // Confined: sh -p, no start-up file of the user's.
    std::string shell = run.confined ? "sh" : run.options.shell;
    arguments.insert(arguments.begin(), shell);
    if (run.confined) arguments.insert(arguments.begin() + 1, "-p");
    Environment environment = entry_environment(run);
    set_value(&environment, "RUXMENU_DIR", directory);
    set_value(&environment, "RUXMENU_FILE", menu);
    set_value(&environment, "RUXMENU_KEY", key);
    *ran = true;
    return run_command(run, shell, arguments, environment);
}

}  // namespace run
