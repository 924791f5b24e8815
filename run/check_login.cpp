// ruxmenu-run --check-login USER: what on this machine would let USER out of
// a confined menu, one line each with its fix, as a compiler tells its
// warnings. The files are judged by the code that a confined run refuses
// them with.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "run/run.h"

namespace run {

namespace {

// Takes one account through a row of checks, from its login shell and /etc/shells over the menu's
// files, PAM and sshd to its home, and prints what it finds on standard output. check_login fills
// one Check and hands it by reference to each of them, so they share a count of findings and a
// list of the lines already told. Text files and the answer of sshd -T pass through the same line
// and word splitters. A finding never stops the run: only at the end does the count decide between
// exit code 0 and CHECK_FOUND, while CHECK_IMPOSSIBLE means that the checks never began.
constexpr int CHECK_FOUND = 1;
constexpr int CHECK_IMPOSSIBLE = 2;
constexpr char PAM_DIRECTORY[] = "/etc/pam.d";
constexpr char SSHD[] = "/usr/sbin/sshd";
constexpr int MOST_INCLUDES = 8;   // @include within @include, as deep as a real set-up goes

// What a shell or PAM reads in the home before the menu starts.
const char* const HOME_FILES[] = {".pam_environment", ".profile", ".bash_profile", ".bash_login", ".bashrc",
                                  ".zshenv", ".zprofile", ".zshrc", ".zlogin", ".cshrc", ".tcshrc", ".login",
                                  ".ssh", ".ssh/rc", ".ssh/environment"};
// Shells that read the user's own files for sshd's "SHELL -c FORCECOMMAND".
const char* const READING_SHELLS[] = {"bash", "zsh", "csh", "tcsh", "fish"};

// Two names of the wrapper are in use: run.self is what platform_same_file compares, self is what
// the advice prints and what is looked for in a ForceCommand.
struct Check {
    Run& run;
    UserFacts user;
    std::string self;   // the wrapper, as the password database would name it
    // Raised by warn alone; a note from tell leaves it, and so the exit code, as it was.
    int found = 0;
    std::vector<std::string> told;   // places already reported
};

// Place and text together are the key. Two files in one directory that others may write lead to
// the same directory warning, which is printed and counted once; the same text at another place is
// a finding of its own.
void warn(Check& check, const std::string& place, const std::string& text) {
    for (const std::string& told : check.told)
        if (told == place + text) return;
    check.told.push_back(place + text);
    write_text(1, formatted(own_text_in_locale("%s: warning: %s"), place.c_str(), text.c_str()) + "\n");
    check.found++;
}

// For a check that could not be made: it is printed, but does not count as a finding.
void tell(const std::string& place, const std::string& text) {
    write_text(1, formatted(own_text_in_locale("%s: note: %s"), place.c_str(), text.c_str()) + "\n");
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so "pam_env.so" comes back whole;
// "/usr/bin/bash" gives "bash".
std::string base_name(const std::string& path) { return path.substr(path.rfind('/') + 1); }

bool exists(const std::string& path) {
    FileFacts facts;
    return platform_path_facts(path.c_str(), &facts, false);
}

// A file's text, read as opened (no link at its end is followed).
bool read_text(const std::string& path, std::string* text) {
    FileFacts facts;
    int error = 0;
    int fd = platform_open_facts(path.c_str(), &facts, &error);
    // On failure the caller's text is left untouched; the callers here return at once.
    if (fd < 0) return false;
    text->clear();
    char block[4096];
    for (int got; (got = platform_read_file(fd, block, sizeof block)) > 0;) text->append(block, static_cast<size_t>(got));
    platform_close_file(fd);
    return true;
}

// Empty lines are kept, since callers print the index plus 1 as the line number: "a\n\nb\n" gives
// "a", "" and "b". The last newline adds no further line.
std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The blank added to the line flushes its last word. No word is ever empty, so callers may read a
// word's first character once they know that there is a word.
std::vector<std::string> split_words(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    for (char c : line + " ") {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    return words;
}

void check_login_shell(Check& check) {
    const char* name = check.user.name;
    // An empty shell field is never compared; it goes straight to the warning.
    if (check.user.shell[0] != '\0' && platform_same_file(check.user.shell, check.run.self.c_str())) return;
    warn(check, "/etc/passwd",
         formatted(own_text_in_locale("the login shell of %s is %s, not %s: login and su give that shell; "
                                      "usermod -s %s %s"),
                   name, check.user.shell, check.self.c_str(), check.self.c_str(), name));
}

void check_shells_file(Check& check) {
    std::string text;
    if (!read_text("/etc/shells", &text)) return;
    std::vector<std::string> lines = split_lines(text);
    for (size_t at = 0; at < lines.size(); ++at) {
        std::vector<std::string> words = split_words(lines[at]);
        // The order matters: an empty line has no words[0] to look at, and the slash test passes
        // over comments before any file is compared.
        if (words.empty() || words[0][0] != '/' || !platform_same_file(words[0].c_str(), check.run.self.c_str())) continue;
        warn(check, "/etc/shells:" + std::to_string(at + 1),
             formatted(own_text_in_locale("lists %s, so su -s gives %s any shell; remove the line (remove-shell %s)"),
                       words[0].c_str(), check.user.name, words[0].c_str()));
    }
}

// A step in reach because others may write the directory it lies in: the
// directory is what to mend.
bool warn_directory(Check& check, const std::string& step) {
    std::string directory = step.substr(0, step.rfind('/'));
    FileFacts facts;
    // Bits 0022 are write for group and others, 01000 is the sticky bit. Mode 0775 leaves 0020 and
    // is told; 1777 is sticky and gives false, so the caller warns about the step itself. A step
    // directly under / has an empty directory part and gives false too.
    if (directory.empty() || !platform_path_facts(directory.c_str(), &facts, false) || (facts.mode & 0022) == 0 ||
        (facts.mode & 01000) != 0)
        return false;
    warn(check, directory,
         formatted(own_text_in_locale("a user other than root can change what lies in it; chmod go-w %s"),
                   directory.c_str()));
    return true;
}

// The menu, what lies beside it, the programs, and the settings: root's,
// writable by root alone, judged as a confined run judges them.
void check_system_files(Check& check, const std::string& program) {
    std::string directory = system_directory();
    std::string confined = directory + "/confined";
    // A missing marker is only told, and the checks go on; a missing menu below ends this
    // function.
    if (!exists(confined))
        warn(check, confined,
             formatted(own_text_in_locale("missing: the menu is not confined (the user's own menu, Ctrl-C and the "
                                          "caller's environment stay open); mkdir -p %s && touch %s"),
                       directory.c_str(), confined.c_str()));
    std::string menu = directory + "/menu.bat";
    if (!exists(menu)) {
        warn(check, menu, own("missing: a confined session ends at once; install the menu there (mode 644, root's)"));
        return;
    }
    // The list names the menu itself and again whatever lies beside it, so a file can come twice;
    // warn drops the repetition.
    std::vector<std::string> files = confined_files(check.run.self, program, menu);
    for (const std::string& file : files) {
        int error = 0;
        std::string found = last_in_reach(file, &error);
        if (found.empty()) continue;
        // True means that the directory has been told, and the step needs no line of its own.
        if (warn_directory(check, found)) continue;
        warn(check, found,
             formatted(own_text_in_locale("a user other than root can change it, and with it what the menu runs; "
                                          "chown root and chmod go-w %s"),
                       found.c_str()));
    }
}

// pam_env told to read the user's own file, in a service or a file it
// includes.
void check_pam_file(Check& check, const std::string& path, int depth) {
    std::string text;
    // The service file is depth 0, so files down to depth 8 are read. The bound also ends a file
    // that includes itself. A service without a file is passed over in silence.
    if (depth > MOST_INCLUDES || !read_text(path, &text)) return;
    std::vector<std::string> lines = split_lines(text);
    for (size_t at = 0; at < lines.size(); ++at) {
        std::vector<std::string> words = split_words(lines[at]);
        if (words.empty() || words[0][0] == '#') continue;
        if (words[0] == "@include" && words.size() > 1) {
            // A bare name is taken from PAM_DIRECTORY: "common-auth" becomes
            // "/etc/pam.d/common-auth". A file that two services include is read twice, but its
            // lines carry the same place and are told once.
            check_pam_file(check, words[1][0] == '/' ? words[1] : std::string(PAM_DIRECTORY) + "/" + words[1], depth + 1);
            continue;
        }
        // The option counts only after the module's name. In "session required pam_env.so
        // user_readenv=1" the third word sets pam_env and the fourth sets reads; behind a "#"
        // neither is seen.
        bool pam_env = false, reads = false;
        for (const std::string& word : words) {
            if (word[0] == '#') break;
            pam_env = pam_env || base_name(word) == "pam_env.so";
            reads = reads || (pam_env && word == "user_readenv=1");
        }
        if (reads)
            warn(check, path + ":" + std::to_string(at + 1),
                 own("pam_env reads the user's ~/.pam_environment (user_readenv=1): an LD_PRELOAD there runs before "
                     "the menu; set user_readenv=0"));
    }
}

// sshd -T's answer: "keyword value..." a line, keywords in lower case.
std::vector<std::string> sshd_setting(const std::string& settings, const char* keyword) {
    // One value for each line with the keyword, in the order printed; empty when there is none, so
    // callers test that before they take the first.
    std::vector<std::string> values;
    for (const std::string& line : split_lines(settings)) {
        std::vector<std::string> words = split_words(line);
        if (words.size() < 2 || words[0] != keyword) continue;
        // The rest of the line is kept with its blanks, as a command has arguments. The search
        // starts behind the keyword: in "forcecommand command" a search from 0 would hit position
        // 5, inside the keyword, instead of 13.
        values.push_back(line.substr(line.find(words[1], words[0].size())));
    }
    return values;
}

bool reading_shell(const std::string& shell) {
    for (const char* name : READING_SHELLS)
        if (base_name(shell) == name) return true;
    return false;
}

void check_sshd(Check& check) {
    if (!platform_is_executable(SSHD)) {
        tell("sshd", own("not installed; its settings are not checked"));
        return;
    }
    std::string match = std::string("user=") + check.user.name + ",host=localhost,addr=127.0.0.1";
    const char* arguments[] = {SSHD, "-T", "-C", match.c_str(), nullptr};
    char* text = nullptr;
    size_t length = 0;
    int status = platform_command_output(arguments, &text, &length);
    // The output is copied by its length before it is freed; when sshd fails, its first line
    // serves as the reason in the note.
    std::string settings = text != nullptr ? std::string(text, length) : std::string();
    free(text);
    if (status != 0) {
        tell("sshd", formatted(own_text_in_locale("sshd -T fails, its settings are not checked: %s"),
                               first_line(settings).c_str()));
        return;
    }
    std::string place = std::string("sshd (") + match + ")";
    const char* name = check.user.name;
    bool our_shell = check.user.shell[0] != '\0' && platform_same_file(check.user.shell, check.run.self.c_str());
    std::vector<std::string> forced = sshd_setting(settings, "forcecommand");
    // Both no line at all and the value "none" mean that no command is forced. forcing also guards
    // forced[0] in the tests below.
    bool forcing = !forced.empty() && forced[0] != "none";
    if (!our_shell && (!forcing || forced[0].find(base_name(check.self)) == std::string::npos))
        warn(check, place,
             formatted(own_text_in_locale("no ForceCommand runs the menu, and the shell of %s is %s: ssh gives that "
                                          "shell; ForceCommand %s --confined in a Match User %s block"),
                       name, check.user.shell, check.self.c_str(), name));
    // With the wrapper as login shell neither ForceCommand warning applies. Otherwise "/bin/bash"
    // is told here even when the command is right, and "/bin/sh" is not.
    if (!our_shell && forcing && reading_shell(check.user.shell))
        warn(check, place,
             formatted(own_text_in_locale("%s runs the ForceCommand after reading the user's own files (~/.bashrc); "
                                          "usermod -s /bin/sh %s, or the wrapper itself"),
                       check.user.shell, name));
    struct Expected {
        const char* keyword;
        const char* safe;
        std::string text;
    };
    const Expected expected[] = {
        {"permituserrc", "no", own("PermitUserRC yes: ~/.ssh/rc runs before the menu; PermitUserRC no")},
        {"disableforwarding", "yes",
         own("DisableForwarding no: the connection forwards ports and sockets past the menu; DisableForwarding yes")},
        {"permituserenvironment", "no",
         own("PermitUserEnvironment: ~/.ssh/environment sets variables before the menu; PermitUserEnvironment no")},
        {"permittty", "yes", own("PermitTTY no: the menu needs a terminal and never starts; PermitTTY yes")},
    };
    for (const Expected& setting : expected) {
        std::vector<std::string> values = sshd_setting(settings, setting.keyword);
        // A keyword that sshd did not print is passed over. Anything but the exact value is told,
        // so a pattern list for permituserenvironment counts like "yes".
        if (!values.empty() && values[0] != setting.safe) warn(check, place, setting.text);
    }
    // A line may hold several patterns, and each is judged alone: "LC_*" and "LC_TIME" pass by
    // their first three characters, "L*" and "*" are told.
    for (const std::string& accepted : sshd_setting(settings, "acceptenv"))
        for (const std::string& pattern : split_words(accepted))
            if (pattern != "LANG" && pattern != "LANGUAGE" && pattern.compare(0, 3, "LC_") != 0)
                warn(check, place,
                     formatted(own_text_in_locale("AcceptEnv %s: the client's variables reach PAM and the shell "
                                                  "before the menu; AcceptEnv LANG LC_* at most"),
                               pattern.c_str()));
}

// What the shell and PAM read in the home, and the home itself: out of every
// user's reach but root's.
void check_home(Check& check) {
    std::string home = check.user.home;
    int error = 0;
    // The step found may be a directory above the home, and the warning then names that one.
    std::string found = last_in_reach(home, &error);
    if (!found.empty())
        warn(check, found,
             formatted(own_text_in_locale("a user other than root can change it, and so write the files a shell or "
                                          "PAM reads there before the menu (.pam_environment, .bashrc, .profile, "
                                          ".ssh/rc); chown root %s and chmod 755 it, and give %s a directory of "
                                          "their own inside"),
                       found.c_str(), check.user.name));
    for (const char* name : HOME_FILES) {
        std::string path = home + (home == "/" ? "" : "/") + name;
        if (!exists(path)) continue;
        // For the home "/home/ann" (9 characters) a step no longer than that is the home or lies
        // above it, and is skipped; "/home/ann/.bashrc" is longer and goes on to the warnings.
        std::string step = last_in_reach(path, &error);
        // The home itself was told; what lies inside it is told apart.
        if (step.empty() || step.size() <= home.size() || warn_directory(check, step)) continue;
        warn(check, step,
             formatted(own_text_in_locale("read before the menu, and a user other than root can change it; "
                                          "chown root and chmod go-w %s, or remove it"),
                       step.c_str()));
    }
}

}  // namespace

void check_login(Run& run) {
    char own_path[4096];
    // The values follow the order of Check's fields. The user is still blank here and is filled by
    // platform_user_named, so no check may run before that.
    Check check{run, UserFacts(), platform_own_program(own_path, sizeof own_path) ? own_path : run.self, 0, {}};
    UserFacts me;
    if (!platform_user(&me) || me.id != 0) die(CHECK_IMPOSSIBLE, own_text_in_locale("--check-login needs root"));
    if (!platform_user_named(run.options.check_login.c_str(), &check.user))
        die(CHECK_IMPOSSIBLE, own_text_in_locale("no such user %s"), run.options.check_login.c_str());
    std::string program = run.here + "/ruxmenu";
    if (!platform_is_executable(program.c_str())) program = search_path("ruxmenu", current_environment());
    check_login_shell(check);
    check_shells_file(check);
    // When no program is found, the wrapper takes its place in the list; it is judged there
    // anyway, so this adds no finding.
    check_system_files(check, program.empty() ? run.self : program);
    for (const char* service : {"sshd", "su", "login"})
        check_pam_file(check, std::string(PAM_DIRECTORY) + "/" + service, 0);
    check_sshd(check);
    check_home(check);
    if (check.found == 0)
        write_text(1, formatted(own_text_in_locale("%s: nothing found that leads out of the menu"), check.user.name) +
                          "\n");
    leave(check.found == 0 ? 0 : CHECK_FOUND);
}

}  // namespace run
