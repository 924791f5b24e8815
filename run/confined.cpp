// A confined run's files must be out of every user's reach but root's: the
// menu, every file beside it, the programs, and each directory and link on
// their way from /, judged on what was opened, never on a name.
#include <cerrno>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

constexpr unsigned OTHERS_WRITE = 0022;   // group and others may write
constexpr unsigned STICKY = 01000;        // only an entry's owner may rename or remove it

struct Finding {
    std::string walked;
};

// The walk goes on to the end: a refusal names the last step a user could
// change, the file itself when it is the user's.
bool judge_step(const FileFacts& directory, const FileFacts& entry, const char* walked, void* context) {
    if (!out_of_reach(directory, entry)) static_cast<Finding*>(context)->walked = walked;
    return true;
}

struct Beside {
    std::string directory;
    std::vector<std::string> names;
};

void note_name(const char* name, void* context) { static_cast<Beside*>(context)->names.emplace_back(name); }

}  // namespace

void refuse_in_reach(const std::string& file) {
    int error = 0;
    std::string found = last_in_reach(file, &error);
    if (found.empty()) return;
    const char* user = platform_environment("USER");
    die(1, own_text_in_locale("refusing to start confined: %s can be changed by %s"), found.c_str(),
        user != nullptr ? user : "");
}

bool out_of_reach(const FileFacts& directory, const FileFacts& entry) {
    if (entry.owner != 0) return false;
    if ((directory.mode & OTHERS_WRITE) != 0 && (directory.mode & STICKY) == 0) return false;
    // A link's own mode means nothing; a directory's is judged as the
    // directory of what lies in it.
    if (entry.link || entry.directory) return true;
    return (entry.mode & OTHERS_WRITE) == 0;
}

std::string last_in_reach(const std::string& file, int* error) {
    Finding finding;
    *error = platform_walk_path(file.c_str(), judge_step, &finding);
    return finding.walked;
}

// What the blocks source lives beside the menu: every name there counts,
// those beginning with ".." too.
std::vector<std::string> confined_files(const std::string& self, const std::string& program, const std::string& menu) {
    std::vector<std::string> files = {self, program, menu};
    Beside beside;
    beside.directory = menu.substr(0, menu.rfind('/'));
    if (beside.directory.empty()) beside.directory = "/";
    platform_list_directory(beside.directory.c_str(), note_name, &beside);
    for (const std::string& name : beside.names)
        files.push_back(beside.directory + (beside.directory == "/" ? "" : "/") + name);
    return files;
}

void check_confined_files(Run& run) {
    run.menu_directory = run.menu_file.substr(0, run.menu_file.rfind('/'));
    if (run.menu_directory.empty()) run.menu_directory = "/";
    for (const std::string& file : confined_files(run.self, run.program, run.menu_file)) refuse_in_reach(file);
}

}  // namespace run
