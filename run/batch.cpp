// An entry on Windows, where the menu file is a batch file that cmd.exe
// runs: as the batch loop does, through the launch file the menu wrote
// (CALL _T.BAT), or for --run through the line a choice of the key would
// write. A small batch file of this run's own makes the call and ends with
// the ERRORLEVEL the block left, or 99 (the loop's end) when the block set
// RUXMENU_QUIT=1, the way out of the batch loop.
#include <cstdlib>

#include "console/console.h"
#include "run/run.h"
#include "screen/screen.h"

namespace run {

namespace {

std::string taken(char* text) {
    if (text == nullptr) return std::string();
    std::string kept = text;
    free(text);
    return kept;
}

std::string backslashed(std::string path) {
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

// The words as the option text a prompt would take them: one with a blank
// (or none at all) in quotes, as cmd.exe splits them.
std::string option_text(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        if (!text.empty()) text += ' ';
        bool quoted = word.empty() || word.find_first_of(" \t") != std::string::npos;
        text += quoted ? "\"" + word + "\"" : word;
    }
    return text;
}

}  // namespace

int run_batch_entry(Run& run, const std::string& menu, const std::string& key, const std::vector<std::string>& words,
                    Environment environment, bool* ran) {
    *ran = false;
    std::string call;
    if (run.looping) {
        call = "CALL " + taken(cmd_file_name(backslashed(run.launch).c_str()));
    } else {
        Answer title = ask({"--entry-title", menu, key}, -1, std::string());
        if (title.status == 2) {
            note(own_text_in_locale("there is no entry %s in %s"), key.c_str(), menu.c_str());
            return NO_ENTRY_CODE;
        }
        call = "CALL " + taken(cmd_file_name(menu.c_str())) + " " + key + " " +
               taken(cmd_option_text(option_text(words).c_str()));
    }
    std::string file = run.private_directory + "\\entry.bat";
    std::string text = "@ECHO OFF\r\nSET RUXMENU_QUIT=\r\n" + call +
                       "\r\nIF \"%RUXMENU_QUIT%\"==\"1\" EXIT 99\r\nEXIT %ERRORLEVEL%\r\n";
    platform_remove_file(file.c_str());
    if (platform_create_new_file(file.c_str(), text.data(), text.size()) != 0) {
        note(own_text_in_locale("entry %s of %s: its commands could not be handed over whole; nothing ran"),
             key.c_str(), menu.c_str());
        return 1;
    }
    size_t slash = menu.find_last_of("/\\");
    set_value(&environment, "RUXMENU_DIR", slash == std::string::npos ? "." : menu.substr(0, slash));
    set_value(&environment, "RUXMENU_FILE", menu);
    set_value(&environment, "RUXMENU_KEY", key);
    const char* shell = platform_environment("ComSpec");
    std::string path = shell != nullptr && shell[0] != '\0' ? shell : search_path("cmd.exe", environment);
    *ran = true;
    // /s: cmd.exe takes the quotes around the file's name as the command's own.
    int code = run_entry_job(run, path, {"cmd.exe", "/d", "/s", "/c", "\"\"" + file + "\"\""}, environment);
    if (run.looping) platform_remove_file(run.launch.c_str());
    return code;
}

}  // namespace run
