// ruxmenu-run's own rules: its command line, the environment of a confined
// run, and the verdicts on the files of a confined run, on facts and on a
// tree of fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "run/run.h"

namespace {

// Acts as an environment in which nothing is set: it gives null whatever name it is asked for, so
// the cases using it depend on their words alone.
const char* no_settings(const char*) { return nullptr; }

// Three settings are present and the rest come back as null, as with getenv. All three values
// matter to the precedence test, which overrides two of them and leaves the third to stand.
const char* some_settings(const char* name) {
    if (strcmp(name, "RUXMENU_PAUSE") == 0) return "never";
    if (strcmp(name, "RUXMENU_SHELL") == 0) return "dash";
    if (strcmp(name, "RUXMENU_KEEP_SCREEN") == 0) return "1";
    return nullptr;
}

// The rest is compared only when parsed is RUN; the refused cases leave it empty because nothing
// is claimed about options.words after a refusal.
struct OptionCase {
    std::vector<std::string> words;
    run::Parsed parsed;
    std::vector<std::string> rest;   // what goes to the program (or --run)
};

TEST(RunOptions, UnknownOptionsAreRefusedAndTheRestIsThePrograms) {
    // Neighbouring rows show where option reading stops. "--run m.bat" is refused, yet "--run
    // m.bat 1 --pause x" runs, and its --pause stays an ordinary word for the program. In the last
    // row --submenu and --keep-screen are taken off and only s.bat is left.
    const OptionCase cases[] = {
        {{"--bogus"}, run::Parsed::USAGE, {}},
        {{"-v", "m.bat"}, run::Parsed::USAGE, {}},
        {{"--keep-screen=1"}, run::Parsed::USAGE, {}},
        {{"--pause"}, run::Parsed::USAGE, {}},
        {{"--run", "m.bat"}, run::Parsed::USAGE, {}},
        {{"--submenu"}, run::Parsed::USAGE, {}},
        {{"--check-login"}, run::Parsed::USAGE, {}},
        {{"--check-login="}, run::Parsed::USAGE, {}},
        {{"--launch-file="}, run::Parsed::EMPTY_LAUNCH, {}},
        {{"--launch-file", ""}, run::Parsed::EMPTY_LAUNCH, {}},
        {{"-h"}, run::Parsed::RUN, {"-h"}},
        {{"--", "--version"}, run::Parsed::RUN, {"--version"}},
        {{"--", "-x.bat", "--bogus"}, run::Parsed::RUN, {"-x.bat", "--bogus"}},
        {{"m.bat", "--bogus"}, run::Parsed::RUN, {"m.bat", "--bogus"}},
        {{"/V", "m.bat"}, run::Parsed::RUN, {"/V", "m.bat"}},
        {{"--run", "m.bat", "1", "--pause", "x"}, run::Parsed::RUN, {"m.bat", "1", "--pause", "x"}},
        {{"--submenu", "--keep-screen", "s.bat"}, run::Parsed::RUN, {"s.bat"}},
    };
    for (const OptionCase& c : cases) {
        // A new Options for each row, so that words read for one case cannot satisfy the next. The
        // first word labels a failure, which is why a row needs at least one.
        run::Options options;
        EXPECT_EQ(run::read_options(c.words, no_settings, &options), c.parsed) << c.words[0];
        if (c.parsed == run::Parsed::RUN) { EXPECT_EQ(options.words, c.rest) << c.words[0]; }
    }
}

TEST(RunOptions, OptionsStandOverTheEnvironment) {
    run::Options options;
    // Both spellings of an option with a value are used, joined by = and as the next word.
    // keep_screen has no option here, so its true value can only come from RUXMENU_KEEP_SCREEN.
    ASSERT_EQ(run::read_options({"--pause=always", "--shell", "bash", "m.bat"}, some_settings, &options),
              run::Parsed::RUN);
    EXPECT_EQ(options.pause_mode, "always");
    EXPECT_EQ(options.pause_source, "--pause");
    EXPECT_EQ(options.shell, "bash");
    EXPECT_TRUE(options.keep_screen);
    run::Options from_environment;
    run::read_options({}, some_settings, &from_environment);
    EXPECT_EQ(from_environment.pause_mode, "never");
    EXPECT_EQ(from_environment.pause_source, "RUXMENU_PAUSE");
    EXPECT_EQ(from_environment.shell, "dash");
}

TEST(RunEnvironment, AConfinedRunKeepsOnlyPlainLocaleAndTerminalValues) {
    // Of the caller's values only TERM, LANG and LANGUAGE come through. LC_ALL holds a path and
    // LC_TIME is empty, so both are dropped, while PATH, HOME and RUXMENU_CONFINED are replaced by
    // values the caller has no say in.
    run::Environment caller = {"PATH=.:/home/u/bin",       "LD_PRELOAD=/tmp/x.so", "IFS=x",
                               "TERM=xterm-256color",      "LANG=ja_JP.UTF-8",     "LC_ALL=/home/u/locale",
                               "LC_TIME=",                 "HOME=/tmp/fake",       "RUXMENU_CONFINED=",
                               "confined_path=x",          "LANGUAGE=ja:en"};
    run::Environment built = run::confined_environment(caller, "clerk", "/home/clerk", "/usr/bin/ruxmenu-run");
    run::Environment expected = {"HOME=/home/clerk",    "USER=clerk",      "LOGNAME=clerk",
                                 "SHELL=/usr/bin/ruxmenu-run", "RUXMENU_CONFINED=1",
                                 "PATH=/usr/local/bin:/usr/bin:/bin", "TERM=xterm-256color",
                                 "LANG=ja_JP.UTF-8",    "LANGUAGE=ja:en"};
    EXPECT_EQ(built, expected);
}

// Builds facts without touching a file: type is f, d or l, and the value-initialised struct leaves
// each field not set here at zero. The link count of 1 describes a file with a single name.
FileFacts facts(unsigned owner, unsigned mode, char type) {
    FileFacts f{};
    f.owner = owner;
    f.mode = mode;
    f.regular = type == 'f';
    f.directory = type == 'd';
    f.link = type == 'l';
    f.links = 1;
    return f;
}

TEST(RunConfined, VerdictsOnWhatWasOpened) {
    struct Case {
        FileFacts directory, entry;
        bool out_of_reach;
        const char* what;
    };
    // Each verdict weighs an entry together with the directory that holds it. Mode 0664 has the
    // group write bit, so the file itself can be changed; a 0775 directory lets the group swap
    // root's file for another. In a 01777 directory the sticky bit keeps others from renaming or
    // removing root's entry, so there the entry's owner decides.
    const Case cases[] = {
        {facts(0, 0755, 'd'), facts(0, 0644, 'f'), true, "root's file in root's directory"},
        {facts(0, 0755, 'd'), facts(1000, 0644, 'f'), false, "a user's file"},
        {facts(0, 0755, 'd'), facts(0, 0664, 'f'), false, "a group may write the file"},
        {facts(0, 0755, 'd'), facts(0, 0646, 'f'), false, "anyone may write the file"},
        {facts(0, 0775, 'd'), facts(0, 0644, 'f'), false, "a group may replace it"},
        {facts(0, 01777, 'd'), facts(0, 0755, 'd'), true, "root's directory in /tmp"},
        {facts(0, 01777, 'd'), facts(1000, 0755, 'd'), false, "a user's directory in /tmp"},
        {facts(0, 01777, 'd'), facts(1000, 0777, 'l'), false, "a user's link in /tmp"},
        {facts(0, 0755, 'd'), facts(0, 0777, 'l'), true, "root's link: its mode means nothing"},
        {facts(1000, 0755, 'd'), facts(0, 0644, 'f'), true, "judged in the next step: the directory itself"},
        {facts(0, 0755, 'd'), facts(0, 01777, 'd'), true, "a sticky directory: judged for what is in it"},
    };
    for (const Case& c : cases) EXPECT_EQ(run::out_of_reach(c.directory, c.entry), c.out_of_reach) << c.what;
}

// A tree of fixtures: what a user could change is found wherever it lies on
// the way, through links, and the last such step named as walked.
class ConfinedTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping returns from SetUp with root still empty, which TearDown relies on to know that
        // there is nothing to remove.
        if (geteuid() != 0) GTEST_SKIP() << "the fixtures need files of another owner (root only)";
        char base[] = "/tmp/run-tests.XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        root = base;
        chmod(root.c_str(), 0755);
    }
    void TearDown() override {
        if (!root.empty()) { ASSERT_EQ(system(("rm -rf '" + root + "'").c_str()), 0); }
    }
    // Makes one fixture below root; its parent directory must have been made first. The mode is
    // ignored for a link, and a link's target is relative to the directory the link lies in. A
    // failed assertion leaves only this helper, not the test that called it.
    void make(const std::string& name, unsigned mode, unsigned owner, char type, const char* target = nullptr) {
        std::string path = root + "/" + name;
        if (type == 'd') { ASSERT_EQ(mkdir(path.c_str(), mode), 0); }
        if (type == 'f') {
            FILE* file = fopen(path.c_str(), "w");
            ASSERT_NE(file, nullptr);
            fclose(file);
        }
        if (type == 'l') { ASSERT_EQ(symlink(target, path.c_str()), 0); }
        // mkdir and fopen are subject to the umask: under 022 a directory asked for as 0775 would
        // come out as 0755 and lose the very bit under test. chmod sets the mode exactly, but it
        // follows links, so they are left out.
        if (type != 'l') { ASSERT_EQ(chmod(path.c_str(), mode), 0); }
        // lchown changes the owner of a link itself; chown would change that of its target.
        ASSERT_EQ(lchown(path.c_str(), owner, owner), 0);
    }
    std::string in_reach(const std::string& name) {
        int error = 0;
        std::string found = run::last_in_reach(root + "/" + name, &error);
        // Drops root and the slash after it, so /tmp/run-tests.abc123/etc/open.bat becomes
        // etc/open.bat. An empty answer means nothing was found, and a finding has to lie below
        // root for the cut to work.
        return found.empty() ? std::string() : found.substr(root.size() + 1);
    }
    std::string root;
};

TEST_F(ConfinedTree, FindsWhatAUserCouldChange) {
    make("etc", 0755, 0, 'd');
    make("etc/menu.bat", 0644, 0, 'f');
    make("etc/open.bat", 0666, 0, 'f');
    // The name starts with two dots but is an ordinary file, so it must not be walked as a step to
    // the parent directory.
    make("etc/..lib", 0644, 4242, 'f');
    // The group write bit matters here: it puts root's menu.bat inside within reach, whereas the
    // verdict table passes root's file in a user's 0755 directory.
    make("users", 0775, 4242, 'd');
    make("users/menu.bat", 0644, 0, 'f');
    make("sticky", 01777, 0, 'd');
    make("sticky/kiosk", 0777, 4242, 'l', "../etc");
    make("sticky/rootlink", 0777, 0, 'l', "../etc");
    make("sticky/away", 0777, 0, 'l', "../users/menu.bat");
    EXPECT_EQ(in_reach("etc/menu.bat"), "");
    EXPECT_EQ(in_reach("etc/open.bat"), "etc/open.bat");
    EXPECT_EQ(in_reach("etc/..lib"), "etc/..lib");
    EXPECT_EQ(in_reach("users/menu.bat"), "users/menu.bat");
    // kiosk and rootlink lead to the same root-owned file and differ only in the owner of the
    // link, so the first answer is the link and the second is empty.
    EXPECT_EQ(in_reach("sticky/kiosk/menu.bat"), "sticky/kiosk");
    EXPECT_EQ(in_reach("sticky/rootlink/menu.bat"), "");
    // The link's target is joined to the directory of the link and not shortened, hence the .. in
    // the middle of the expected path.
    EXPECT_EQ(in_reach("sticky/away"), "sticky/../users/menu.bat");
    // A root's link to a user's file: the file is named, not the way to it.
    make("users/own.bat", 0644, 4242, 'f');
    make("etc/link.bat", 0777, 0, 'l', "../users/own.bat");
    EXPECT_EQ(in_reach("etc/link.bat"), "etc/../users/own.bat");
}

}  // namespace
