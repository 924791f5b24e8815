// Start-up through the program entry: verbose mode, the menu file name, the
// order of header and command-line settings, the defaults and the exit row.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"
#include "unit_files.h"
#include "unit_screen_model.h"

namespace {

// Each test runs in a temporary directory of its own: menu files, the launch
// file and the schedule file are real files there.
class Startup : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        enter();
    }
    // Values a second run in the same process must not inherit.
    static void forget_previous_run() {
        // The names must be null again because the first DF= or G= wins: a leftover name would
        // shut out the next run's. Colours and the base point are not put back here, so a loop
        // over several runs must not rely on their defaults.
        verbose_flag = 0;
        menu_file_name = nullptr;
        opened_menu_file_name = nullptr;
        launch_file_path = nullptr;
        schedule_file_name = nullptr;
    }
};

// A line is echoed in a field of exactly 70 bytes with a dot behind it: "REM G=out/" has 10, so 60
// blanks follow; a longer line is cut.
std::string echo(const std::string& line) {
    std::string padded = line.substr(0, 70);
    padded.resize(70, ' ');
    return padded + ".\r\n";
}

std::string state(int s) { return std::string(40, ' ') + "---->   " + std::to_string(s) + "\r\n"; }

// compare() takes at most the bytes that are there, so a text shorter than the prefix is simply
// unequal.
bool starts_with(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The length is tested first: with a shorter text the subtraction would wrap around and compare()
// would throw.
bool ends_with(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

TEST_F(Startup, VerboseLinesComeInOrderBeforeTheScreen) {
    write_file("menu.bat", "REM G=out/\n:1 One\n");
    mkdir("out", 0700);
    fake_key_at(2000, '1');
    EXPECT_EQ(0, fake_run_entry({"/opt/rux/ruxmenu", "/V", "menu.bat"}));
    // The order shows when things happen: G= is applied while the menu is being read, so its DIR
    // stands between the echo of the header line and the state after it. The start directory and
    // the launch file follow once the whole menu has been read.
    const std::string expected = " menufile = menu.bat\r\n"
                                 " menu file  menu.bat " +
                                 echo("REM G=out/") + "DIR" + state(3) +
                                 echo(":1 One") + " 1 成立！\r\n" + state(2) +
                                 "\r\nend\r\n"
                                 " 起動パス = /opt/rux/\r\n"
                                 " _t.bat is  out/_t.bat \r\n";
    const std::string output = fake_output();
    // Only the beginning is compared, since the drawn screen follows. On failure 40 bytes more
    // than expected are printed, to show where the two part.
    EXPECT_TRUE(starts_with(output, expected)) << output.substr(0, expected.size() + 40);
    EXPECT_EQ("menu.bat 1 \r\n", file_bytes("out/_t.bat"));
    EXPECT_STREQ("/opt/rux/", start_directory);
}

// The switch is looked for as " /V " with a blank on both sides, which is why its place among the
// arguments matters: followed by /F=1 it counts, as the last word it does not.
TEST_F(Startup, VerboseNeedsACapitalVWithABlankAfterIt) {
    write_file("menu.bat", ":1 One\n");
    fake_set_idle_limit(0);
    const struct { std::vector<std::string> arguments; int verbose; } cases[] = {
        {{"ruxmenu", "/V", "menu.bat"}, 1},
        {{"ruxmenu", "menu.bat", "/V"}, 0},   // the CR follows the last word
        {{"ruxmenu", "/v", "menu.bat"}, 0},
        {{"ruxmenu", "/Verbose", "menu.bat"}, 0},
        {{"ruxmenu", "menu.bat", "/V", "/F=1"}, 1},
    };
    for (const auto& c : cases) {
        // The trace reads two arguments after the program name, so every case needs at least three
        // words.
        SCOPED_TRACE(c.arguments[1] + " " + c.arguments[2]);
        forget_previous_run();
        fake_clear_output();
        EXPECT_EQ(1, fake_run_entry(c.arguments));   // the input ends the main loop
        EXPECT_EQ(c.verbose, verbose_flag);
        // Checks both directions: the trace line must be missing when the mode is off.
        EXPECT_EQ(c.verbose == 1, starts_with(fake_output(), " menufile = menu.bat\r\n"));
        EXPECT_STREQ("menu.bat", menu_file_name);
    }
}

// The count includes the program name and the options: ruxmenu, /F=2, dir.bat and /V make 4. That
// /V is the last word and so does not switch the trace on, which leaves the message first in the
// output.
TEST_F(Startup, MissingMenuFileIsReportedWithTheArgumentCount) {
    fake_set_idle_limit(0);
    mkdir("dir.bat", 0700);   // a directory is no menu file
    const struct { std::vector<std::string> arguments; const char* name; const char* count; } cases[] = {
        {{"ruxmenu", "missing.bat"}, "missing.bat", "2"},
        {{"ruxmenu"}, "RUXMENU.BAT", "1"},
        {{"ruxmenu", "/F=2", "dir.bat", "/V"}, "dir.bat", "4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        forget_previous_run();
        fake_clear_output();
        EXPECT_EQ(1, fake_run_entry(c.arguments));
        const std::string message = std::string("\a メニューファイル ") + c.name + " が見つかりません .... " +
                                    c.count + " \r\n";
        EXPECT_TRUE(starts_with(fake_output(), message)) << fake_output().substr(0, 80);
        EXPECT_EQ(nullptr, opened_menu_file_name);
        EXPECT_STREQ(c.name, menu_file_name);
    }
    // A menu that was not found leaves no key assigned and no sleep time set.
    EXPECT_EQ(std::string(36, ' '), key_map);
    EXPECT_EQ(0, sleep_minutes);
}

// In a shared directory the RUXMENU.BAT beside a missing name may be anyone's:
// a named file runs itself or nothing. Only '*' and '?' are wildcards.
TEST_F(Startup, ANamedMenuFileRunsItselfOrNothingNeverRuxmenuBat) {
    write_file("RUXMENU.BAT", ":1 Planted\n");
    write_file("menu[1].bat", ":1 Bracket\n");
    write_file("menu2.bat", ":1 Two\n");   // what the set [2] would match
    // A null launch means that the run must end with 1, report the name and write no launch file.
    const struct { const char* name; const char* launch; } cases[] = {
        {"menu[1].bat", "menu[1].bat 1 \r\n"},
        {"menu[2].bat", nullptr},
        {"missing.bat", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        forget_previous_run();
        // A file left by the case before would pass for one written by this run.
        remove("_T.BAT");
        fake_key_at(2000, '1');
        EXPECT_EQ(c.launch != nullptr ? 0 : 1, fake_run_entry({"ruxmenu", c.name}));
        EXPECT_STREQ(c.name, menu_file_name);
        EXPECT_EQ(c.launch == nullptr, fake_output().find("が見つかりません") != std::string::npos);
        // The label of RUXMENU.BAT must not appear even when the named file is missing.
        EXPECT_EQ(std::string::npos, fake_output().find("Planted"));
        if (c.launch != nullptr) EXPECT_EQ(c.launch, file_bytes("_T.BAT"));
        else EXPECT_NE(0, access("_T.BAT", F_OK));
    }
}

TEST_F(Startup, TheLastPlainArgumentNamesTheMenuFile) {
    write_file("a.bat", ":1 A\n");
    write_file("b.bat", ":1 B\n");
    fake_set_idle_limit(0);
    // Of the two names the later one counts; the options between and after them do not.
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "a.bat", "/F=3", "b.bat", "/W=1"}));
    EXPECT_STREQ("b.bat", opened_menu_file_name);
    EXPECT_STREQ("[1]:B", menu_slots[1].label);
}

TEST_F(Startup, ASlashArgumentNeverNamesTheMenuFile) {
    write_file("RUXMENU.BAT", ":1 One\n");
    fake_set_idle_limit(0);
    // With no plain argument the default name applies, although there is an argument.
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "/F=2"}));
    EXPECT_STREQ("RUXMENU.BAT", menu_file_name);
    EXPECT_EQ(32, frame_colour);   // and it went to the settings
}

TEST_F(Startup, HeaderSettingsComeBeforeTheCommandLine) {
    // Each keyword has its own rule for two values. G= and DF= keep the first, so the header wins.
    // KC= goes digit by digit: the header gives 31/32, then KC=5 makes it 35/32.
    write_file("menu.bat", "REM G=head/\nREM DF=x.dat\nREM F=4\nREM KC=12\n:1 One\n");
    // Both schedule files exist, so the choice between them cannot come from one being missing.
    write_file("x.dat", "");
    write_file("y.dat", "");
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "menu.bat", "/G=cmd/", "/DF=y.dat", "/F=1", "/KC=5"}));
    EXPECT_STREQ("head/_t.bat", launch_file_path);
    EXPECT_STREQ("x.dat", schedule_file_name);
    EXPECT_EQ(31, frame_colour);   // the header's F=4 left the default colour
    EXPECT_EQ(35, calendar_colour_1);
    EXPECT_EQ(32, calendar_colour_2);
}

TEST_F(Startup, DefaultsFillWhatNoKeywordSet) {
    write_file("menu.bat", ":1 One\n");
    write_file("date.dat", "");
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "menu.bat"}));
    // The default is in capitals, while G= puts the lower-case _t.bat behind its directory; on
    // file systems that tell case apart these are two different files.
    EXPECT_STREQ("_T.BAT", launch_file_path);
    EXPECT_STREQ("date.dat", schedule_file_name);
    EXPECT_STREQ("", start_directory);   // a program path without '/'
}

namespace {
// A writable array, because the argument vector holds pointers to plain char. It lies outside the
// function since fake_run takes a function without parameters, and the test reads it again after
// the run.
char program_path[] = "/usr/bin/ruxmenu";
char* program_arguments[] = {program_path, nullptr};
void run_from_program_path() {
    // The same vector goes to both calls, the platform first, as at the start of a real process.
    platform_start(1, program_arguments);
    program_entry(1, program_arguments);
}
}  // namespace

// The argument vector is what `ps` and `pgrep -f` show: the start directory
// is cut from a copy.
TEST_F(Startup, TheProgramPathStaysWhole) {
    // No menu file is written here, so the run ends with 1; the start directory is set all the
    // same.
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run(run_from_program_path));
    EXPECT_STREQ("/usr/bin/", start_directory);
    EXPECT_STREQ("/usr/bin/ruxmenu", program_path);
}

TEST_F(Startup, CommandLineSettingsComeBeforeTheDefaults) {
    write_file("menu.bat", ":1 One\n");
    write_file("y.dat", "");
    fake_set_idle_limit(0);
    // Settings count on either side of the menu name. The directory cmd is never created: the
    // input ends before anything is launched.
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "/G=cmd/", "menu.bat", "/DF=y.dat"}));
    EXPECT_STREQ("cmd/_t.bat", launch_file_path);
    EXPECT_STREQ("y.dat", schedule_file_name);
}

TEST_F(Startup, CursorEndsOnTheExitRowOfAnEntry) {
    write_file("menu.bat", ":1 One\n");
    fake_key_at(2000, '1');
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "menu.bat"}));
    // The comparison is anchored at the end, so these must be the very last bytes: the move, the
    // normal attribute, then the line end.
    EXPECT_TRUE(ends_with(fake_output(), move_to(EXIT_COLUMN, EXIT_ROW_NORMAL) + attr_seq(ATTR_NORMAL) + "\r\n"));
    EXPECT_EQ("menu.bat 1 \r\n", file_bytes("_T.BAT"));
}

TEST_F(Startup, CursorEndsOnRow24ForARow24Entry) {
    // The 24 stands below the entry it applies to and moves the exit row for that entry.
    write_file("menu.bat", ":2 Two\nREM 24\n");
    fake_key_at(2000, '2');
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "menu.bat"}));
    EXPECT_TRUE(ends_with(fake_output(), move_to(EXIT_COLUMN, EXIT_ROW_LOW) + attr_seq(ATTR_NORMAL) + "\r\n"));
}

TEST_F(Startup, ExitRowMovesWithTheBasePoint) {
    write_file("menu.bat", "REM B=0502\n:1 One\n");
    fake_key_at(2000, '1');
    // The header's base point comes first and wins. With 10, 10 from the command line the cursor
    // would end on row 12, column 11.
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "menu.bat", "/B=1010"}));
    // Row 2 and column 1 moved by the base point (5, 2) of the header.
    EXPECT_TRUE(ends_with(fake_output(), "\x1b[04;06H" + attr_seq(ATTR_NORMAL) + "\r\n"));
}

TEST_F(Startup, SleepLaunchEndsOnRowOne) {
    // No key is queued: after one minute the menu launches by itself, which the clock check below
    // confirms. The launch file then holds an empty line first and _SLEEP in place of a key.
    write_file("menu.bat", ":_SLEEP 1\n:1 One\n");
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "menu.bat"}));
    EXPECT_TRUE(ends_with(fake_output(), move_to(EXIT_COLUMN, 1) + attr_seq(ATTR_NORMAL) + "\r\n"));
    EXPECT_EQ("\r\nmenu.bat _SLEEP\r\n", file_bytes("_T.BAT"));
    EXPECT_GE(fake_now_ms(), 60000);
}

TEST(StartupText, FindSubstring) {
    const char text[] = "\x0c /V menu.bat\r";
    EXPECT_EQ(text + 1, find_substring(text, " /V "));
    EXPECT_EQ(nullptr, find_substring(text, " /v "));
    // The needle matches up to the end of the text and has one character more: the search must
    // stop at the terminator and report nothing.
    EXPECT_EQ(nullptr, find_substring(text, "menu.bat\r!"));
    EXPECT_EQ(text + 5, find_substring(text, "menu"));
    EXPECT_EQ(nullptr, find_substring("", " /V "));
    // A text that ends inside the needle is no match.
    EXPECT_EQ(nullptr, find_substring(" /", " /V "));
}

TEST(StartupText, CutToDirectory) {
    const struct { const char* path; const char* directory; } cases[] = {
        {"/opt/rux/ruxmenu", "/opt/rux/"},
        {"ruxmenu", ""},
        {"bin/", "bin/"},
        {"/ruxmenu", "/"},
        {"", ""},
        {"\x95\x5C/ruxmenu", "\x95\x5C/"},   // a trail byte 0x5C, then the separator
#ifdef _WIN32
        {"a/b\\c", "a/b\\"},
        {"C:\\rux\\\x95\x5C.exe", "C:\\rux\\"},   // the 0x5C of the two-byte character cuts nothing
#else
        {"a/b\\c", "a/"},   // the backslash is no separator here
#endif
    };
    for (const auto& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(path.data(), cut_to_directory(path.data()));
        EXPECT_STREQ(c.directory, path.c_str()) << c.path;
    }
}

#ifndef _WIN32   // on Windows the menu program answers the wrapper
// The wrapper asks the launch line and the block in its own process, cycle
// after cycle: each answer is the one a fresh copy gives, nothing of the
// one before (a refused line, a block not found) is carried over, and its
// standard output stays open. The other questions are left to a copy.
TEST_F(Startup, WrapperQuestionsAnsweredOneAfterAnotherInOneProcess) {
    ASSERT_TRUE(write_file("menu.bat", "REM TITLE=t\n:1 one\nREM x\necho one\n:2 empty\nREM only\n:3 three\necho 3\n"));
    const std::string long_line = "menu.bat 1 " + std::string(400, 'w') + "\r\n";
    const struct {
        std::vector<std::string> question;
        std::string input;
        int status;
        std::string answer;
    } cases[] = {
        {{"--launch-line", "menu.bat"}, "menu.bat 1\r\n", 0, "m\n1\n"},
        {{"--launch-line", "menu.bat"}, long_line, 4, ""},
        {{"--launch-line", "menu.bat"}, "other.bat 3 a  b\r\n", 0, "mother.bat\n3\na\nb\n"},
        {{"--launch-line", "menu.bat"}, "\r\n", 3, "m"},
        {{"--numbered-block", "menu.bat", "1"}, "", 0, "\n\n\necho one\n"},
        {{"--numbered-block", "menu.bat", "7"}, "", 2, ""},
        {{"--block", "menu.bat", "2"}, "", 3, ""},
        {{"--block", "menu.bat", "3"}, "", 0, "echo 3\n"},
        {{"--entry-title", "menu.bat", "1"}, "", -1, ""},
        {{"--launch-path", "menu.bat"}, "", -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.question[0] + " " + c.question.back());
        ASSERT_TRUE(write_file("line", c.input));
        int input = open("line", O_RDONLY);
        ASSERT_GE(input, 0);
        std::vector<std::string> words = {"ruxmenu"};
        words.insert(words.end(), c.question.begin(), c.question.end());
        std::vector<char*> argv;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        char* text = nullptr;
        size_t length = 0;
        EXPECT_EQ(c.status, answer_question_in_memory(static_cast<int>(words.size()), argv.data(), input, &text, &length));
        close(input);
        EXPECT_EQ(c.answer, text != nullptr ? std::string(text, length) : std::string());
        free(text);
        EXPECT_NE(-1, fcntl(STDOUT_FILENO, F_GETFD));
    }
}
#endif
