// ruxmenu-run's start: who runs it and how (a login shell, confined), the
// command line, then --init, --run, or the loop.
#include <cstring>

#include "console/console.h"
#include "run/run.h"

#ifndef RUXMENU_SYSTEM_DIRECTORY
// Taken only when the build defines no directory itself. Two names are looked up under it in this
// file: "confined", whose mere existence turns the confined setting on, and "menu.bat", the system
// menu.
#define RUXMENU_SYSTEM_DIRECTORY "/etc/ruxmenu"
#endif

namespace run {

// Where the system menu and the confined setting live: fixed when the
// program is built, never taken from the environment. A relative setting
// ("../etc", a test's build) is taken from this program's own file.
std::string system_directory() {
    std::string setting = RUXMENU_SYSTEM_DIRECTORY;
    if (setting[0] == '/') return setting;
    char path[4096];
    // Without the program's own path the setting hangs from the root: "../etc" gives "/../etc",
    // which is /etc, since the root is its own parent.
    if (!platform_own_program(path, sizeof path)) return "/" + setting;
    std::string directory = path;
    directory.erase(directory.rfind('/'));
    // Each leading "../" takes one directory off the text of the path; the file system is not
    // asked. With the program at /opt/rux/bin/ruxmenu-run and the setting "../etc", directory goes
    // from /opt/rux/bin to /opt/rux, setting becomes "etc", and the result is /opt/rux/etc.
    while (setting.compare(0, 3, "../") == 0) {
        directory.erase(directory.rfind('/'));
        setting.erase(0, 3);
    }
    return directory + "/" + setting;
}

namespace {

// The same name must serve both ends: make_private_directory hands the directory over under it,
// and decide in a submenu checks RUXMENU_PARENT against it.
constexpr char PARENT_PROOF[] = "RUXMENU_PARENT_FD";
#ifdef _WIN32
constexpr char PROGRAM_NAME[] = "RUXMENU.EXE";
constexpr const char* PROGRAM_PLACES[] = {"\\RUXMENU.EXE"};
constexpr char TEMPORARY_VARIABLE[] = "TEMP";
#else
constexpr char PROGRAM_NAME[] = "ruxmenu";
constexpr const char* PROGRAM_PLACES[] = {"/ruxmenu", "/build/ruxmenu"};
constexpr char TEMPORARY_VARIABLE[] = "TMPDIR";
#endif
// Windows separates a path's directories with '\\' as well.
const char SEPARATORS[] = {'/', BACKSLASH_SEPARATES_DIRECTORIES ? '\\' : '/', '\0'};

// Works on the text alone: "/usr/bin/x" gives "/usr/bin", "/x" gives "/", and a bare "x" gives
// ".".
std::string directory_of(const std::string& path) {
    size_t slash = path.find_last_of(SEPARATORS);
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// False for a path that cannot be looked up as well as for a directory or a device, so callers can
// go straight on to their next choice.
bool regular_file(const std::string& path) {
    FileFacts facts;
    return platform_path_facts(path.c_str(), &facts, true) && facts.regular;
}

// Has to run before decide, which compares run.self with the user's login shell, and before
// find_program, which searches from run.here. An absolute name is taken as it stands, a relative
// one with a slash is joined to PWD, and a bare one ("ruxmenu-run", or "-ruxmenu-run" from login)
// is left to the platform. Nothing is normalized: "./ruxmenu-run" in /a becomes
// "/a/./ruxmenu-run".
void find_self(Run& run, const char* zeroth) {
    char path[4096];
    if (strchr(zeroth, '/') != nullptr && zeroth[0] == '/') run.self = zeroth;
    else if (strchr(zeroth, '/') != nullptr && platform_environment("PWD") != nullptr)
        run.self = std::string(platform_environment("PWD")) + "/" + zeroth;
    else if (platform_own_program(path, sizeof path)) run.self = path;
    else run.self = zeroth;
    run.here = directory_of(run.self);
    run.me = zeroth;
    size_t name = run.me.find_last_of(SEPARATORS);
    if (name != std::string::npos) run.me.erase(0, name + 1);
    if (!run.me.empty() && run.me[0] == '-') run.me.erase(0, 1);   // a login shell's name
    // Windows: the name as a command prompt takes it, RUXMENU-RUN.
    std::string suffix = run.me.size() > 4 ? run.me.substr(run.me.size() - 4) : std::string();
    // Only the copy is put in upper case, so that ".exe" matches in any case while run.me keeps
    // its own letters. A name of four characters or fewer has an empty suffix and is never cut
    // down to nothing.
    for (char& c : suffix) c = static_cast<char>(upper_byte(c));
    if (BACKSLASH_SEPARATES_DIRECTORIES && suffix == ".EXE") run.me.erase(run.me.size() - 4);
}

// The environment of a confined run, built from nothing, becomes this
// process's own: nothing of the caller's reaches a message, a lookup or a job.
void confine_environment(Run& run, const UserFacts* user) {
    if (user == nullptr) die(1, own_text_in_locale("the user is not in the password database"));
    Environment built = confined_environment(current_environment(), user->name, user->home, run.self);
    // The entries only point into the strings of built, so built must stay alive and unchanged
    // until the call below; the null pointer ends the list.
    std::vector<const char*> entries;
    for (const std::string& entry : built) entries.push_back(entry.c_str());
    entries.push_back(nullptr);
    platform_set_environment(entries.data());
}

// The program beside this one, in build/ beside it, or on PATH.
void find_program(Run& run) {
    run.program = run.options.program;
    if (run.program.empty() && run.options.submenu && !run.confined) {
        // An empty RUXMENU_PROGRAM counts as none, and the search below goes on. A confined run
        // does not look at the variable at all.
        const char* handed = platform_environment("RUXMENU_PROGRAM");
        if (handed != nullptr) run.program = handed;
    }
    if (run.program.empty()) {
        for (const char* candidate : PROGRAM_PLACES)
            if (run.program.empty() && platform_is_executable((run.here + candidate).c_str())) run.program = run.here + candidate;
        if (run.program.empty()) run.program = search_path(PROGRAM_NAME, current_environment());
        if (run.program.empty())
            die(NOT_FOUND_CODE, own_text_in_locale("cannot find ruxmenu beside %s or on PATH; use --program PATH"),
                run.self.c_str());
    }
    // This test covers every source, --program and RUXMENU_PROGRAM included. Directories carry
    // execute permission too, hence the second condition.
    FileFacts facts;
    if (!platform_is_executable(run.program.c_str()) ||
        (platform_path_facts(run.program.c_str(), &facts, true) && facts.directory))
        die(NOT_FOUND_CODE, own_text_in_locale("cannot run %s"), run.program.c_str());
}

// A word of one '/' and no '=' that names no file: the program would take it
// for a switch; to the user it is a path like any other.
std::string missing_slash_word(const std::vector<std::string>& words) {
    // Any ordinary word clears what was remembered, so only a missing slash word with no ordinary
    // word after it is returned. With no file /foo, {"menu.bat", "/foo"} gives "/foo" and {"/foo",
    // "menu.bat"} gives nothing. Switches such as "/V" or "/G=dir" are passed over without
    // clearing, so {"/foo", "/V"} still gives "/foo".
    std::string last;
    for (const std::string& word : words) {
        if (word == "/V" || (word[0] == '/' && word.find('=') != std::string::npos)) continue;
        FileFacts facts;
        if (word[0] == '/' && word.find('/', 1) == std::string::npos && !platform_path_facts(word.c_str(), &facts, false))
            last = word;
        else
            last.clear();
    }
    return last;
}

std::string answer_or_none(const Answer& answer) {
    std::string text = answer.text;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text.empty() ? own("no answer") : text;
}

// The menu file as the program finds it, or the user's own.
void find_menu_file(Run& run) {
    // A reference, not a copy: a menu appended below also becomes an argument of every later start
    // of the program in run_loop.
    std::vector<std::string>& words = run.options.words;
    std::string slash_word = missing_slash_word(words);
    if (!slash_word.empty()) die(NO_MENU_CODE, own_text_in_locale("menu file %s: no such file"), slash_word.c_str());
    std::vector<std::string> question = {"--menu-file"};
    question.insert(question.end(), words.begin(), words.end());
    Answer answer = ask(question, -1, std::string());
    std::string named = answer.text;
    if (!named.empty() && named.back() == '\n') named.pop_back();
    // Status 3 alone is no failure: if the name that came with it is a regular file, that file is
    // used. Only otherwise is the user's own menu tried.
    if (answer.status == 3 && !regular_file(named)) {
        std::string user_menu = user_menu_file();
        if (!regular_file(user_menu)) {
            note(own_text_in_locale("no menu file: none was named, this directory has no RUXMENU.BAT, and there is no %s"),
                 user_menu.c_str());
            note(own_text_in_locale("name one (%s MENUFILE), or write a starter menu there with: %s --init"),
                 run.me.c_str(), run.me.c_str());
            leave(NO_MENU_CODE);
        }
        words.push_back(user_menu);
        question.push_back(user_menu);
        // The question is put again with the user's menu in it, and the program must answer with
        // exactly that path. Otherwise the program would go on to read the added word as something
        // other than the menu file.
        answer = ask(question, -1, std::string());
        named = answer.text;
        if (!named.empty() && named.back() == '\n') named.pop_back();
        if (answer.status != 0 || named != user_menu)
            die(NO_MENU_CODE, own_text_in_locale("menu file %s: the program does not take it for one"), user_menu.c_str());
    }
    run.menu_file = named;
    // Status 3 gets this far only with a name already found to be a regular file; any other status
    // but 0 ends the run.
    if (answer.status == 0) check_menu_file(run.menu_file);
    else if (answer.status != 3)
        die(1, own_text_in_locale("%s cannot name the menu file: %s"), run.program.c_str(), answer_or_none(answer).c_str());
}

void make_private_directory(Run& run) {
    const char* tmpdir = platform_environment(TEMPORARY_VARIABLE);
    std::string base = tmpdir != nullptr && tmpdir[0] != '\0' ? tmpdir : "/tmp";
    // A relative TMPDIR is marked as one: "tmp" becomes "./tmp".
    if (base[0] != '/' && !BACKSLASH_SEPARATES_DIRECTORIES) base = "./" + base;
    char path[4096];
    if (platform_make_private_directory(base.c_str(), path, sizeof path) != 0) {
        // base differs from "/tmp" only when TMPDIR was set and not empty, so tmpdir is never null
        // in this message.
        if (base != "/tmp") note(own_text_in_locale("note: cannot make a directory in TMPDIR %s; using /tmp"), tmpdir);
        if (platform_make_private_directory("/tmp", path, sizeof path) != 0)
            die(1, own_text_in_locale("cannot make a private directory"));
    }
    run.private_directory = path;
    platform_hand_directory(path, PARENT_PROOF);
}

// Needs the private directory made and the menu words settled. A path from the options wins
// without asking the program.
void find_launch_file(Run& run) {
    run.launch = run.options.launch;
    if (!run.launch.empty()) return;
    std::vector<std::string> question = {"--launch-path"};
    question.insert(question.end(), run.options.words.begin(), run.options.words.end());
    Answer answer = ask(question, -1, std::string());
    if (answer.status == 0) {
        run.launch = first_line(answer.text);
    } else if (answer.status == 3) {
        // The program named no launch path, so the file goes into the private directory. For
        // /tmp/x the program gets the word "/G=/tmp/x/" and the loop reads /tmp/x/_t.bat. The flag
        // makes run_loop skip the lock, and the loop's checks on who wrote the file are relaxed,
        // so it must be set only together with this path.
        run.own_launch_directory = true;
        run.launch = run.private_directory + "/_t.bat";
        run.options.words.insert(run.options.words.begin(), "/G=" + run.private_directory + "/");
    } else {
        die(1, own_text_in_locale("%s cannot name the launch file: %s"), run.program.c_str(), answer_or_none(answer).c_str());
    }
}

// The path has to be absolute because a confined run_loop moves between the menu's directory and
// the home directory; a relative name would mean a different file in each.
void check_confined_menu(Run& run) {
    if (run.menu_file.empty() || run.menu_file[0] != '/')
        die(NO_MENU_CODE, own_text_in_locale("menu file %s: a confined run needs an absolute path"), run.menu_file.c_str());
    check_confined_files(run);
}

// A login run (as someone's login shell, or --login) finds its menu itself;
// a confined one only ever the system's.
void find_login_menu(Run& run, const UserFacts* user) {
    if (!platform_input_is_terminal()) die(1, own_text_in_locale("the menu needs a terminal"));
    if (!run.confined) {
        // These only fill gaps; a value the caller already has stays. SHELL below is different and
        // is always set to this program.
        std::vector<std::pair<const char*, std::string>> defaults = {
            {"HOME", user != nullptr ? user->home : ""}, {"PATH", CONFINED_PATH},
            {"USER", user != nullptr ? user->name : ""}};
        Environment environment = current_environment();
        for (auto& setting : defaults)
            if (find_value(environment, setting.first) == nullptr) set_value(&environment, setting.first, setting.second);
        // Must follow the loop above, which makes sure that USER has an entry to copy.
        if (find_value(environment, "LOGNAME") == nullptr) set_value(&environment, "LOGNAME", find_value(environment, "USER"));
        set_value(&environment, "SHELL", run.self);
        std::vector<const char*> entries;
        for (const std::string& entry : environment) entries.push_back(entry.c_str());
        entries.push_back(nullptr);
        platform_set_environment(entries.data());
    }
    const char* home = platform_environment("HOME");
    run.home = home != nullptr ? home : "/";
    if (platform_change_directory(run.home.c_str()) != 0) {
        // run.home follows the fallback, because a confined run_loop returns to it after each run
        // of the menu.
        run.home = "/";
        platform_change_directory("/");
    }
    if (!run.options.words.empty()) return;
    std::string menu = run.confined ? std::string() : user_menu_file();
    // The user's own menu comes first and the system's second. In a confined run menu is empty
    // here, so only the system's is left.
    if (menu.empty() || !regular_file(menu)) menu = system_directory() + "/menu.bat";
    if (!regular_file(menu) && run.confined)
        die(NO_MENU_CODE, own_text_in_locale("no menu: %s does not exist"), menu.c_str());
    if (!regular_file(menu))
        die(NO_MENU_CODE, own_text_in_locale("no menu: neither %s nor %s exists"), user_menu_file().c_str(), menu.c_str());
    run.options.words = {menu};
}

// Who runs this, and how: as someone's login shell with the confined setting
// on, every way in (whatever words su or sshd pass) is the system menu,
// confined; only a submenu of such a run, which holds its opener's private
// directory, opens another menu.
Parsed decide(Run& run, std::vector<std::string> words, bool dash, const UserFacts* user) {
    bool our_shell = user != nullptr && user->shell[0] != '\0' && platform_same_file(user->shell, run.self.c_str());
    FileFacts facts;
    bool confined_by_system = platform_path_facts((system_directory() + "/confined").c_str(), &facts, true);
    bool command = !words.empty() && words[0] == "-c";   // sshd's and su -c's: it never runs
    // For a user whose shell this is, su -c 'ls' arrives as {"-c", "ls"}: login becomes true, the
    // words are dropped, and the menu opens instead of the command.
    bool login = dash || ((words.empty() || command) && our_shell);
    if (login && command) words.clear();
    Parsed parsed = read_options(words, platform_environment, &run.options);
    if (run.options.login) login = true;
    // Any value that is not empty counts, even "0".
    const char* outer = platform_environment("RUXMENU_CONFINED");
    run.confined = run.options.confined || (outer != nullptr && outer[0] != '\0');
    const char* parent = platform_environment("RUXMENU_PARENT");
    if (confined_by_system && our_shell) {
        // All three are needed: the submenu option, RUXMENU_PARENT, and the directory really
        // handed over. The variable alone does not let a run choose its menu.
        bool opened_by_us = run.options.submenu && parent != nullptr && platform_handed_directory(parent, PARENT_PROOF);
        Options kept = run.options;
        // Every option from the command line is discarded, and read_options fills the fresh set
        // from an empty word list and the environment. Only the submenu flag and the words come
        // back, and only for a proven submenu whose line parsed as a run. Setting parsed to RUN
        // keeps a bad command line from ending in the usage text instead of the menu.
        run.options = Options();
        read_options({}, platform_environment, &run.options);
        if (opened_by_us && parsed == Parsed::RUN) {
            run.options.submenu = true;
            run.options.words = kept.words;
        }
        parsed = Parsed::RUN;
        login = true;
    }
    // This also catches a login by --login or a leading dash when the program is not the user's
    // registered shell.
    if (login && confined_by_system) run.confined = true;
    // Written back because the options may have been replaced above.
    run.options.login = login;
    if (run.options.submenu && parent != nullptr) run.parent_directory = parent;
    return parsed;
}

// A Windows console has no confined login, and cmd.exe runs the blocks
// there: those options are refused rather than half done.
void refuse_what_windows_lacks(const Run& run) {
#ifdef _WIN32
    const char* option = run.options.login      ? "--login"
                         : run.confined          ? "--confined"
                         : !run.options.check_login.empty() ? "--check-login"
                         : run.options.shell != "sh" ? "--shell (RUXMENU_SHELL)"
                                                 : nullptr;
    if (option != nullptr)
        die(USAGE_CODE, own_text_in_locale("%s: not on Windows, where cmd.exe runs the blocks and there is no confined login"),
            option);
#else
    (void)run;
#endif
}

}  // namespace

// Every step depends on those before it: who and where we are, then the options, the environment,
// the signals, and only then the menu and the jobs. The state is static because current keeps
// pointing at it for the rest of the process.
[[noreturn]] void start(int argc, char** argv) {
    static Run state;
    Run& run = state;
    current = &run;
    // Read first, so that it still names the process that started this one if that process ends
    // during the set-up.
    run.parent_at_start = platform_parent_id();
    find_self(run, argc > 0 ? argv[0] : "ruxmenu-run");
    std::vector<std::string> words(argv + (argc > 0 ? 1 : 0), argv + argc);
    UserFacts user;
    bool known = platform_user(&user);
    // The id is needed even without a password entry: the loop compares it with the owner of the
    // launch file.
    run.user_id = known ? user.id : platform_user_id();
    // Must come before confine_environment, since decide reads RUXMENU_CONFINED and RUXMENU_PARENT
    // from the caller's environment.
    Parsed parsed = decide(run, words, argc > 0 && argv[0][0] == '-', known ? &user : nullptr);
    run.terminal_given = platform_environment("RUXMENU_TERMINAL") != nullptr;
    if (run.confined) {
        if (!known) die(1, own_text_in_locale("cannot tell who the user is"));
        confine_environment(run, &user);
        run.options.shell = "sh";   // nothing the caller exported chooses the blocks' shell
        run.terminal_given = false;
        platform_end_with_parent(run.parent_at_start);
    }
    // Only now is run.confined final, and it decides whether keyboard stops are ignored.
    watch_signals(run);
    platform_prepare_conversions();
    run.tty_out = platform_output_is_terminal();
    if (parsed == Parsed::USAGE) {
        print_usage(2);
        leave(USAGE_CODE);
    }
    if (parsed == Parsed::EMPTY_LAUNCH) die(USAGE_CODE, own_text_in_locale("empty launch file path"));
    if (run.options.help) {
        print_help();
        leave(0);
    }
    if (run.options.version) {
        write_text(1, std::string("ruxmenu-run ") + RUXMENU_VERSION + "\n");
        leave(0);
    }
    refuse_what_windows_lacks(run);
#ifndef _WIN32
    if (!run.options.check_login.empty()) check_login(run);
#endif
    read_system_settings(run);
    if (run.options.login || run.confined) find_login_menu(run, known ? &user : nullptr);
    const std::string& mode = run.options.pause_mode;
    if (mode != "always" && mode != "failure" && mode != "never")
        die(USAGE_CODE, own_text_in_locale("%s: no such pause mode %s (always, failure or never)"),
            run.options.pause_source.c_str(), mode.c_str());
    // Looked up after find_login_menu, which may have supplied PATH. A missing "sh" is let through
    // here; any other shell that is not found ends the run.
    run.shell_path = search_path(run.options.shell, current_environment());
    if (run.options.shell != "sh" && run.shell_path.empty())
        die(NOT_FOUND_CODE, own_text_in_locale("cannot find the shell %s"), run.options.shell.c_str());
    if (run.options.init) {
        if (!run.options.words.empty() || run.options.run_only) {
            print_usage(2);
            leave(USAGE_CODE);
        }
        init_user_menu(run);
    }
    find_program(run);
    std::vector<std::string>& rest = run.options.words;
    // Runs a single entry and leaves, with no menu screen and no launch file. The words are the
    // menu file, the key, then the entry's own words, so at least two must be there.
    if (run.options.run_only) {
        make_private_directory(run);
        check_menu_file(rest[0]);
        run.menu_file = rest[0];
        if (run.confined) check_confined_menu(run);
        // The key as the menu screen takes it: a letter in either case.
        std::string key = rest[1];
        // "q" becomes "Q", while a longer key such as "_SLEEP" is left as it is.
        if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') key[0] = static_cast<char>(key[0] - 'a' + 'A');
        bool ran = false;
        int code = logged_choice(run, rest[0], key, std::vector<std::string>(rest.begin() + 2, rest.end()), &ran);
        leave(code);
    }
    // The program's own one-shot options write no launch file.
    if (rest.size() == 1 && (rest[0] == "--help" || rest[0] == "-h" || rest[0] == "--version"))
        leave(run_program_job(run, rest, current_environment()));
    // The order matters: the menu is settled and checked before a directory is made for the run,
    // and find_launch_file needs both that directory and the final words. run_loop does not
    // return; it ends the process itself.
    find_menu_file(run);
    if (run.confined) check_confined_menu(run);
    make_private_directory(run);
    find_launch_file(run);
    run_loop(run);
}

}  // namespace run

int main(int argc, char** argv) {
#ifdef _WIN32
    platform_take_arguments(argc, argv);   // not the system's code page, nor its look-alikes
#endif
    run::start(argc, argv);
}
