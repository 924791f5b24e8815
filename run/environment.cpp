// The environments handed to the program and to the entries.
#include <cstring>

#include "run/run.h"

// Builds and edits lists of NAME=VALUE strings. One list starts as a copy of the process's own
// environment, the confined one from fixed entries plus a few vetted values of the caller's.
// as_vector comes last and turns a list of strings into a null-ended pointer array.
extern char** environ;

namespace run {

namespace {

// The "=" must follow at once, so "LANG" does not match "LANGUAGE=de".
bool names(const std::string& entry, const char* name) {
    size_t length = strlen(name);
    return entry.compare(0, length, name) == 0 && entry.size() > length && entry[length] == '=';
}

// A value of the caller's that a confined run keeps: plain characters only.
bool plain_value(const char* value) {
    // Missing and empty values are refused alike; a "/" fails below, so a locale given as a path
    // is dropped.
    if (value == nullptr || value[0] == '\0') return false;
    for (const char* p = value; *p != '\0'; p++)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') ||
              strchr("._@:+-", *p) != nullptr))
            return false;
    return true;
}

}  // namespace

Environment current_environment() {
    Environment environment;
    for (char** p = environ; *p != nullptr; p++)
        if (strchr(*p, '=') != nullptr) environment.emplace_back(*p);
    return environment;
}

// The result points into the list and holds only until that entry changes or moves.
const char* find_value(const Environment& environment, const char* name) {
    for (const std::string& entry : environment)
        if (names(entry, name)) return entry.c_str() + strlen(name) + 1;
    return nullptr;
}

void remove_value(Environment* environment, const char* name) {
    // After an erase the next entry sits at i, so i stays; duplicates go too.
    for (size_t i = 0; i < environment->size();)
        if (names((*environment)[i], name)) environment->erase(environment->begin() + static_cast<long>(i));
        else i++;
}

void set_value(Environment* environment, const std::string& name, const std::string& value) {
    remove_value(environment, name.c_str());
    environment->push_back(name + "=" + value);
}

Environment confined_environment(const Environment& caller, const std::string& user, const std::string& home,
                                 const std::string& self) {
    Environment built = {"HOME=" + home,   "USER=" + user,         "LOGNAME=" + user,
                         "SHELL=" + self,  "RUXMENU_CONFINED=1",   std::string("PATH=") + CONFINED_PATH};
    static const char* const kept[] = {"TERM",        "LANG",           "LANGUAGE",          "LC_ALL",
                                       "LC_CTYPE",    "LC_COLLATE",     "LC_MESSAGES",       "LC_MONETARY",
                                       "LC_NUMERIC",  "LC_TIME",        "LC_ADDRESS",        "LC_IDENTIFICATION",
                                       "LC_MEASUREMENT", "LC_NAME",     "LC_PAPER",          "LC_TELEPHONE"};
    for (const char* name : kept) {
        const char* value = find_value(caller, name);
        // plain_value refuses null before value is appended.
        if (plain_value(value)) built.push_back(std::string(name) + "=" + value);
    }
    return built;
}

// The pointers lead into words, which must outlive them unchanged.
std::vector<char*> as_vector(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& entry : words) pointers.push_back(&entry[0]);
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace run
