// The Windows program under wine, end to end. With standard output in a file,
// the same menu, keys and clock give the Windows program (its test build,
// whose clock stands still) the very bytes the POSIX program writes under a
// frozen libfaketime clock. Then the batch cycle in wine's cmd.exe, and the
// answers to a missing keyboard, the break key and an unwritable launch file.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "e2e_directory.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string POSIX_PROGRAM = RUXMENU_BINARY;
const std::string WINDOWS_BUILD = RUXMENU_WINDOWS_BUILD;
const std::string SOURCE = RUXMENU_SOURCE_DIR;
const std::string CLOCK = "2026-12-20 10:00:00";

const std::string MENU =
    "@ECHO OFF\r\n"
    "REM TITLE=ウィンドウズ\r\n"
    "GOTO %1\r\n"
    ":1 plain entry\r\n"
    ":2 with option\r\n"
    "REM ?=言葉を入れて：\r\n"
    ":3 row 24\r\n"
    "REM 24\r\n"
    ":B 表示\r\n"
    ":_SLEEP 1\r\n";

std::string utf8_from_cp932(const std::string& text) {
    iconv_t convert = iconv_open("UTF-8", "CP932");
    std::string out(text.size() * 3 + 1, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* to = out.data();
    size_t to_left = out.size();
    iconv(convert, &in, &in_left, &to, &to_left);
    iconv_close(convert);
    out.resize(out.size() - to_left);
    return out;
}

std::vector<std::string> wine_environment() {
    std::vector<std::string> environment = {"LANG=ja_JP.UTF-8", "RUXMENU_FIXED_CLOCK=" + CLOCK};
    struct stat status;
    std::string locales = WINDOWS_BUILD + "/locale";
    if (stat(locales.c_str(), &status) == 0) environment.push_back("LOCPATH=" + locales);
    if (const char* home = getenv("HOME")) environment.push_back(std::string("HOME=") + home);
    return environment;
}

// The program under wine-run, standard output into screen.bin when asked.
std::vector<std::string> wine_command(const std::string& program, const std::vector<std::string>& words,
                                      bool output_to_file) {
    std::vector<std::string> command = {"/bin/sh", "-c",
                                        output_to_file ? "exec sh \"$0\" \"$@\" > screen.bin" : "exec sh \"$0\" \"$@\"",
                                        SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix", program};
    command.insert(command.end(), words.begin(), words.end());
    return command;
}

void pause_reading(PtyRun& run, int ms) { pty_wait_for(run, "\x01never\x02", ms, run.output.size()); }

// Reads the terminal until the file has stopped growing for a while.
std::string settled_file(PtyRun& run, const std::string& path) {
    std::string last = read_file(path);
    for (int quiet = 0; quiet < 4;) {
        pause_reading(run, 100);
        std::string now = read_file(path);
        quiet = now == last ? quiet + 1 : 0;
        last = now;
    }
    return last;
}

// Reads the terminal until the file holds at least the bytes of want.
bool file_reaches(PtyRun& run, const std::string& path, const std::string& want, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        if (read_file(path).size() >= want.size()) return true;
        pause_reading(run, 50);
    }
    return false;
}

// Reads the terminal until the file holds needle after position from.
bool file_holds(PtyRun& run, const std::string& path, const std::string& needle, size_t from = 0) {
    for (int waited = 0; waited < 30000; waited += 50) {
        if (read_file(path).find(needle, from) != std::string::npos) return true;
        pause_reading(run, 50);
    }
    return false;
}

struct Outcome {
    std::string screen;
    std::string launch_file;
    int code = -1;
};

struct Scenario {
    const char* name;
    std::vector<std::string> steps;   // keys in CP932, one step after the screen before settled
};

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class ByteComparison : public ::testing::TestWithParam<Scenario> {
protected:
    std::string posix_dir, windows_dir;
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is not installed: the test command installs faketime";
        posix_dir = make_temporary_directory();
        windows_dir = make_temporary_directory();
        write_file(posix_dir + "/m.bat", MENU);
        write_file(windows_dir + "/m.bat", MENU);
    }
    void TearDown() override {
        remove_tree(posix_dir);
        remove_tree(windows_dir);
    }

    // The POSIX program sets the pace: after each step its screen settles, and
    // the screen it has then is what the Windows program must reach.
    Outcome run_posix(std::vector<size_t>* marks) {
        std::vector<std::string> environment = {"LD_PRELOAD=" + faketime_library(), "FAKETIME=" + CLOCK,
                                                "TZ=UTC"};
        PtyRun run = pty_start({"/bin/sh", "-c", "exec \"$0\" \"$@\" > screen.bin", POSIX_PROGRAM, "m.bat"},
                               environment, posix_dir);
        std::string path = posix_dir + "/screen.bin";
        EXPECT_TRUE(file_holds(run, path, SECONDS_CELL)) << "no main screen";
        marks->push_back(settled_file(run, path).size());
        for (const std::string& keys : GetParam().steps) {
            pty_send(run, keys);
            marks->push_back(settled_file(run, path).size());
        }
        Outcome outcome;
        outcome.code = pty_finish(run, PTY_PATIENCE_MS);
        outcome.screen = read_file(path);
        outcome.launch_file = read_file(posix_dir + "/_T.BAT");
        return outcome;
    }

    Outcome run_windows(const std::string& reference, const std::vector<size_t>& marks) {
        PtyRun run = pty_start(wine_command(WINDOWS_BUILD + "/tests/ruxmenu_fixed_clock.exe", {"m.bat"}, true),
                               wine_environment(), windows_dir);
        std::string path = windows_dir + "/screen.bin";
        const std::vector<std::string>& steps = GetParam().steps;
        for (size_t i = 0; i <= steps.size(); i++) {
            bool reached = file_reaches(run, path, reference.substr(0, marks[i]), 30000);
            EXPECT_TRUE(reached) << "step " << i << ": the screen stopped at " << read_file(path).size()
                                 << " bytes, short of " << marks[i];
            if (!reached) break;
            // A step without output gives nothing to wait for: a pause lets the key be taken.
            if (i > 0 && marks[i] == marks[i - 1]) pause_reading(run, 1500);
            if (i < steps.size()) pty_send(run, utf8_from_cp932(steps[i]));
        }
        Outcome outcome;
        outcome.code = pty_finish(run, PTY_PATIENCE_MS);
        outcome.screen = read_file(path);
        outcome.launch_file = read_file(windows_dir + "/_T.BAT");
        return outcome;
    }
};

}  // namespace

// The diagnostic listing shows where each label lies in memory: those four
// hexadecimal digits differ from run to run and are masked.
std::string without_addresses(std::string bytes) {
    auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    for (size_t i = 0; i + 8 < bytes.size(); i++) {
        if (bytes[i] != ' ' || bytes[i + 1] != ' ' || bytes[i + 3] != '=') continue;
        bool address = true;
        for (size_t k = 4; k < 8; k++) address = address && hex(bytes[i + k]);
        if (address) bytes.replace(i + 4, 4, "....");
    }
    return bytes;
}

// Bytes from position on, with control and high bytes in hexadecimal.
TEST_P(ByteComparison, WindowsWritesThePosixBytes) {
    std::vector<size_t> marks;
    Outcome posix = run_posix(&marks);
    ASSERT_EQ(posix.code, 0) << "the POSIX run did not end with a launch file";
    Outcome windows = run_windows(posix.screen, marks);
    EXPECT_EQ(windows.code, posix.code);
    EXPECT_EQ(windows.launch_file, posix.launch_file);
    posix.screen = without_addresses(posix.screen);
    windows.screen = without_addresses(windows.screen);
    EXPECT_TRUE(windows.screen == posix.screen) << first_difference(windows.screen, posix.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, ByteComparison,
    ::testing::Values(
        Scenario{"Choice", {"1"}},
        Scenario{"OptionTextInJapaneseWithErasing", {"2", "ab日本\x08" "c語\r"}},
        Scenario{"EscapeRedrawTabAndRowTwentyFour", {"2", "\x1b", "\t", "\t", "@", "3"}},
        Scenario{"HelpScreensThenCalendarMoves", {"?", " ", " ", "*", "6", "2", "+", "q", "b"}},
        // F2, a key that does nothing: F1's help names Ctrl-Z only where it stops the program.
        Scenario{"FunctionAndArrowKeysThenChoice", {"\x1b[A", "\x1bOQ", "\x1b[3~", "\x1b[6~", "1"}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

namespace {

class WindowsProgram : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", MENU);
    }
    std::string program() const { return WINDOWS_BUILD + "/ruxmenu.exe"; }
    // Waits for the main screen on the terminal, or in screen.bin when the
    // command sends standard output there.
    PtyRun start(const std::vector<std::string>& command, bool screen_in_file = false) {
        PtyRun run = pty_start(command, wine_environment(), dir);
        if (screen_in_file) EXPECT_TRUE(file_holds(run, dir + "/screen.bin", SECONDS_CELL)) << "no main screen";
        else EXPECT_TRUE(pty_wait_for(run, utf8_from_cp932("ウィンドウズ"), PTY_PATIENCE_MS)) << "no main screen";
        pause_reading(run, 500);
        return run;
    }
};

}  // namespace

// Standard input that ends, is closed or is a file: the screen is drawn and
// the end of the input ends the program, as on POSIX: code 1, no launch file.
TEST_F(WindowsProgram, InputThatEndsOrIsClosedEndsTheProgramWithCodeOne) {
    for (const char* redirect : {"< /dev/null", "0<&-", "< m.bat"}) {
        std::string command = "exec sh \"$0\" \"$@\" " + std::string(redirect);
        PipedRun run = run_piped({"/bin/sh", "-c", command, SOURCE + "/scripts/wine-run",
                                  WINDOWS_BUILD + "/wine-prefix", program(), "m.bat"},
                                 wine_environment(), dir, "", 60000);
        EXPECT_EQ(run.code, 1) << redirect;
        EXPECT_NE(run.output.find("ウィンドウズ"), std::string::npos) << redirect << ": no main screen";
        EXPECT_EQ(read_file(dir + "/_T.BAT"), "") << redirect;
    }
}

// Input that ends at once, output into a pipe: both programs draw the same
// screen and end with code 1, leaving no byte of their own behind.
TEST_F(WindowsProgram, EndedInputGivesThePosixBytes) {
    PipedRun posix = run_piped({POSIX_PROGRAM, "m.bat"},
                               {"LD_PRELOAD=" + faketime_library(), "FAKETIME=" + CLOCK, "TZ=UTC"}, dir, "");
    PipedRun windows = run_piped({"/bin/sh", SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix",
                                  WINDOWS_BUILD + "/tests/ruxmenu_fixed_clock.exe", "m.bat"},
                                 wine_environment(), dir, "", 60000);
    EXPECT_EQ(posix.code, 1);
    EXPECT_EQ(windows.code, 1);
    EXPECT_NE(posix.output.find("ウィンドウズ"), std::string::npos);
    EXPECT_TRUE(windows.output == posix.output) << first_difference(windows.output, posix.output);
}

TEST_F(WindowsProgram, LaunchFileThatCannotBeWrittenIsReportedWithCodeTwo) {
    write_file(dir + "/g.bat", "REM G=no-such-directory/\r\n" + MENU);
    PtyRun run = start({"/bin/sh", "-c", "exec sh \"$0\" \"$@\" 2> errors.txt", SOURCE + "/scripts/wine-run",
                        WINDOWS_BUILD + "/wine-prefix", program(), "g.bat"});
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 2);
    // A console of code page 932: the message in Japanese, from the catalog beside the program.
    EXPECT_NE(read_file(dir + "/errors.txt").find("起動ファイル no-such-directory/_t.bat を書けません: No such file or directory"),
              std::string::npos)
        << read_file(dir + "/errors.txt");
}

// The release as unpacked: on a console of code page 932 (wine under a
// Japanese locale) the program's own messages come in Japanese from the
// catalog the zip carries beside it; under another locale in English, the
// POSIX program's bytes.
TEST_F(WindowsProgram, ReleaseSpeaksJapaneseOnACodePage932Console) {
    const std::string release = "ruxmenu-" RUXMENU_VERSION "-windows";
    shell_output("cd '" + dir + "' && cmake -E tar xf '" + WINDOWS_BUILD + "/" + release + ".zip'");
    const std::string unpacked = dir + "/" + release;
    ASSERT_NE(read_file(unpacked + "/locale/ja/LC_MESSAGES/ruxmenu.mo"), "") << "no catalog in the zip";
    const std::string english_help = run_piped({POSIX_PROGRAM, "--help"}, {"LC_ALL=C"}, dir, "").output;
    struct Case {
        const char* lang;
        std::string help_start, block_error;
    } cases[] = {
        {"ja_JP.UTF-8", "使い方: ruxmenu [/V] [/KEY=value ...] [menufile]\n",
         "ruxmenu: メニューファイル missing.bat を読めません\r\n"},
        {"C", english_help, "ruxmenu: cannot read the menu file missing.bat\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        std::vector<std::string> environment = wine_environment();
        environment[0] = std::string("LANG=") + c.lang;
        std::vector<std::string> wine = {"/bin/sh", SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix",
                                         unpacked + "/RUXMENU.EXE"};
        std::vector<std::string> help = wine, block = wine;
        help.push_back("--help");
        block.insert(block.end(), {"--block", "missing.bat", "1"});
        PipedRun shown = run_piped(help, environment, dir, "", 60000);
        EXPECT_EQ(shown.code, 0);
        EXPECT_EQ(shown.output.rfind(c.help_start, 0), 0u) << first_difference(shown.output, c.help_start);
        PipedRun refused = run_piped(block, environment, dir, "", 60000);
        EXPECT_EQ(refused.code, 1);
        EXPECT_EQ(refused.errors, c.block_error);
    }
}

// The break key ends the program at once with code 1; the terminal that
// stood for the console is in its old mode again.
TEST_F(WindowsProgram, BreakKeyEndsWithCodeOneAndTheConsoleComesBack) {
    PtyRun run = start({"/bin/sh", "-c",
                        "trap true INT; stty -g > before.txt; sh \"$0\" \"$@\"; echo $? > code.txt; stty -g > after.txt",
                        SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix", program(), "m.bat"});
    pty_send(run, "\x03");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(read_file(dir + "/code.txt"), "1\n");
    EXPECT_EQ(read_file(dir + "/after.txt"), read_file(dir + "/before.txt"));
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "");
}

// The words and the command tail come from the process's own command line,
// in CP932 whatever the system's code page: a Japanese menu file name is
// found and written back; " /V " is seen in the tail, and the start
// directory is the program's path cut after its last backslash.
TEST_F(WindowsProgram, CommandLineInJapaneseVerboseTailAndStartDirectory) {
    const std::string name = "メニュー.bat";
    write_file(dir + "/" + utf8_from_cp932(name), MENU);
    PtyRun run = start(wine_command(program(), {"/V", utf8_from_cp932(name)}, true), true);
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), name + " 1 \r\n");
    std::string screen = read_file(dir + "/screen.bin");
    EXPECT_NE(screen.find(" menufile = " + name + "\r\n"), std::string::npos);
    std::string directory = "Z:" + WINDOWS_BUILD + "/";
    for (char& c : directory)
        if (c == '/') c = '\\';
    EXPECT_NE(screen.find(" 起動パス = " + directory + "\r\n"), std::string::npos)
        << screen.substr(0, 600);
}

// A menu file in UTF-8 reads as its Shift-JIS text, as on POSIX.
TEST_F(WindowsProgram, MenuFileInUtf8ShowsItsShiftJisText) {
    write_file(dir + "/u.bat", utf8_from_cp932(MENU));
    PtyRun run = start(wine_command(program(), {"u.bat"}, true), true);
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_NE(read_file(dir + "/screen.bin").find("ウィンドウズ"), std::string::npos);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "u.bat 1 \r\n");
}

// The whole cycle in wine's cmd.exe: the menu, an entry with an option word
// in Japanese (with an '&', which the example menu shows as a character),
// its block in the menu file run with the word, the menu again, and the quit
// entry, which ends the loop.
TEST_F(WindowsProgram, BatchCycleRunsTheChosenBlockAndComesBackUntilQuit) {
    for (const char* name : {"RUXMENU-RUN.BAT", "RUXMENU.BAT"}) {
        std::string text = read_file(SOURCE + "/windows/" + name);
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << name << ": a line without CR LF";
        write_file(dir + "/" + name, text);
    }
    write_file(dir + "/date.dat", read_file(SOURCE + "/examples/date.dat"));
    write_file(dir + "/ruxmenu.exe", read_file(program()));
    PtyRun run = pty_start(wine_command("cmd", {"/c", "RUXMENU-RUN.BAT"}, false), wine_environment(), dir);
    const std::string entry = utf8_from_cp932("[3]:言葉を表示する");
    ASSERT_TRUE(pty_wait_for(run, entry, PTY_PATIENCE_MS)) << "no menu";
    pause_reading(run, 500);
    pty_send(run, "3");
    ASSERT_TRUE(pty_wait_for(run, utf8_from_cp932("表示する言葉："), PTY_PATIENCE_MS));
    pause_reading(run, 300);
    pty_send(run, utf8_from_cp932("こと&ば") + "\r");
    size_t mark = run.output.size();
    ASSERT_TRUE(pty_wait_for(run, utf8_from_cp932("選ばれた言葉は「こと&ば」です。"), PTY_PATIENCE_MS, mark))
        << "the entry's block did not run with the option word";
    mark = run.output.size();
    pause_reading(run, 500);
    pty_send(run, "\r");   // PAUSE
    ASSERT_TRUE(pty_wait_for(run, entry, PTY_PATIENCE_MS, mark)) << "the menu did not come back";
    pause_reading(run, 500);
    pty_send(run, "q");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "") << "the loop leaves no launch file behind";
}

namespace {

// A menu whose entry shows the words the block got, %0 to %9, as cmd's echo
// of a REM line (which cmd acts on in no way): "#REM [%0][%1]...[%9]".
const std::string WORDS_MENU =
    "@ECHO OFF\r\n"
    "REM TITLE=引数の確認\r\n"
    "GOTO %1\r\n"
    ":1 words\r\n"
    "REM ?=words:\r\n"
    "SET RUXMENU_QUIT=1\r\n"
    "SET RUXPROBE=late\r\n"
    "SET PROMPT=#\r\n"
    "ECHO ON\r\n"
    "REM [%0][%1][%2][%3][%4][%5][%6][%7][%8][%9]\r\n"
    "@ECHO OFF\r\n";
// A file that runs only by mistake: the first word of a split name, or the
// look-alike that a best-fit mapping or a '?' wildcard would open.
const std::string DECOY_MENU = "@SET RUXMENU_QUIT=1\r\n@ECHO #REM decoy [%0][%1][%2]\r\n";

struct CmdCase {
    const char* name;
    std::string menu_file;   // the name given to RUXMENU-RUN (UTF-8)
    const char* decoy;       // a file cmd runs when the name is split or mapped
    std::string typed;       // the option text (CP932)
    std::string words;       // the block's %0 to %9 (CP932); empty: refused
    // An entry of the shipped windows/RUXMENU.BAT instead, which must show
    // words (when not empty) and run nothing of the typed text.
    const char* shipped_entry = nullptr;
};

void PrintTo(const CmdCase& c, std::ostream* out) { *out << c.name; }

class CmdCycle : public WindowsProgram, public ::testing::WithParamInterface<CmdCase> {};

}  // namespace

// The batch cycle in wine's cmd.exe with what cmd would act on in the option
// text and in the menu file name: the block gets each word as typed and cmd
// runs nothing of it; a name reaches the program whole, is quoted in the
// launch line, and one that has no Shift-JIS form is refused, not mapped
// to another file. The screen and the echo go to a file: wine's console
// would draw them cell by cell.
TEST_P(CmdCycle, OptionWordsAndNamesReachTheBlockAsTyped) {
    const CmdCase& c = GetParam();
    write_file(dir + "/RUXMENU-RUN.BAT", read_file(SOURCE + "/windows/RUXMENU-RUN.BAT"));
    write_file(dir + "/ruxmenu.exe", read_file(WINDOWS_BUILD + "/tests/ruxmenu_fixed_clock.exe"));
    write_file(dir + "/" + c.menu_file, c.shipped_entry ? read_file(SOURCE + "/windows/RUXMENU.BAT") : WORDS_MENU);
    if (c.decoy != nullptr) write_file(dir + "/" + c.decoy, DECOY_MENU);
    std::vector<std::string> environment = wine_environment();
    environment.push_back("RUXPROBE=early");
    std::vector<std::string> command = {"/bin/sh", "-c", "exec sh \"$0\" \"$@\" > screen.bin 2> errors.txt",
                                        SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix",
                                        "cmd", "/c", "RUXMENU-RUN.BAT", c.menu_file};
    PtyRun run = pty_start(command, environment, dir);
    std::string screen = dir + "/screen.bin";
    if (c.shipped_entry != nullptr) {
        const std::string title = "ruxmenu のメニュー";
        ASSERT_TRUE(file_holds(run, screen, title)) << "no menu";
        pause_reading(run, 500);
        size_t before = read_file(screen).size();
        pty_send(run, c.shipped_entry);
        ASSERT_TRUE(file_holds(run, screen, "：", before)) << "no option prompt";
        pause_reading(run, 300);
        pty_send(run, utf8_from_cp932(c.typed) + "\r");
        size_t mark = read_file(screen).size();
        // The block ends at its PAUSE; then the menu again, and the quit entry.
        settled_file(run, screen);
        pty_send(run, "\r");
        ASSERT_TRUE(file_holds(run, screen, title, mark)) << "the menu did not come back";
        pause_reading(run, 500);
        pty_send(run, "q");
        EXPECT_EQ(pty_finish(run, 30000), 0);
        EXPECT_NE(read_file(screen).find(c.words, mark), std::string::npos) << read_file(screen).substr(mark);
        EXPECT_EQ(read_file(dir + "/inj.txt"), "") << "the typed text ran";
        return;
    }
    if (c.words.empty()) {
        EXPECT_EQ(pty_finish(run, 60000), 0);
        EXPECT_NE(read_file(dir + "/errors.txt").find(": a character of this word has no Shift-JIS form"),
                  std::string::npos)
            << read_file(dir + "/errors.txt");
        EXPECT_EQ(read_file(screen).find("#REM"), std::string::npos) << "another file ran";
        return;
    }
    ASSERT_TRUE(file_holds(run, screen, "引数の確認")) << "no menu";
    pause_reading(run, 500);
    pty_send(run, "1");
    ASSERT_TRUE(file_holds(run, screen, " words: ")) << "no option prompt";
    pause_reading(run, 300);
    pty_send(run, utf8_from_cp932(c.typed) + "\r");
    ASSERT_TRUE(file_holds(run, screen, "#REM ")) << "no block ran";
    EXPECT_EQ(pty_finish(run, 30000), 0);
    std::string output = read_file(screen);
    size_t start = output.find("#REM ") + 5;
    std::string words = output.substr(start, output.find("\r\n", start) - start);
    words.erase(words.find_last_not_of(' ') + 1);
    EXPECT_EQ(words, c.words);
    EXPECT_EQ(read_file(dir + "/inj.txt"), "") << "the typed text ran";
}

// (wine's cmd expands a '%' in a word once more where the block uses the
// word, where Windows does not: the block sets RUXPROBE to "late", and
// "early" would be the launch line's own expansion.)
INSTANTIATE_TEST_SUITE_P(
    Windows, CmdCycle,
    ::testing::Values(
        CmdCase{"Injection", "m.bat", nullptr, "x&echo INJECTED>inj.txt",
                "[m.bat][1][x&echo][INJECTED>inj.txt][][][][][][]"},
        CmdCase{"EachCharacterCmdActsOn", "m.bat", nullptr, "R&D a|b c<d e>f g^h (i) j!k! %RUXPROBE%",
                "[m.bat][1][R&D][a|b][c<d][e>f][g^h][(i)][j!k!][late]"},
        CmdCase{"QuotedWordsKeepTheirBlanks", "m.bat", nullptr, "\"a b\" \"&|<>^()!%RUXPROBE%\" x",
                "[m.bat][1][\"a b\"][\"&|<>^()!late\"][x][][][][][]"},
        CmdCase{"QuoteLeftOpen", "m.bat", nullptr, "x \"y & z|w", "[m.bat][1][x][\"y & z|w][][][][][][]"},
        // Trail bytes '|', '\\' and '^' belong to their characters.
        CmdCase{"TwoByteCharacters", "m.bat", nullptr, "ポ&表／ ポ", "[m.bat][1][ポ&表／][ポ][][][][][][]"},
        CmdCase{"NameWithABlank", "a b.bat", "a.bat", "R&D", "[\"a b.bat\"][1][R&D][][][][][][][]"},
        CmdCase{"NameWithWhatCmdActsOn", "R&D (1).bat", "R.bat", "x",
                "[\"R&D (1).bat\"][1][x][][][][][][][]"},
        // "menü.bat" (best fit: "menu.bat") and Hangul "가.bat" (no fit: "?.bat"), in UTF-8.
        CmdCase{"NameWithoutShiftJisFormByBestFit", "men\xC3\xBC.bat", "menu.bat", "", ""},
        CmdCase{"NameWithoutShiftJisFormAtAll", "\xEA\xB0\x80.bat", "x.bat", "", ""},
        // The shipped menu's entries that use the word: a listing, and the word shown.
        CmdCase{"ShippedMenuListsTheWord", "RUXMENU.BAT", nullptr, "x&ver>inj.txt", "", "2"},
        CmdCase{"ShippedMenuShowsTheWord", "RUXMENU.BAT", nullptr, "x&ver>inj.txt",
                "選ばれた言葉は「x&ver>inj.txt」です。", "3"}),
    [](const ::testing::TestParamInfo<CmdCase>& info) { return std::string(info.param.name); });

namespace {

// The loop of RUXMENU-RUN.EXE: an entry that works, one that fails, one
// that opens a submenu, and the batch loop's way out.
const std::string LOOP_MENU =
    "@ECHO OFF\r\n"
    "REM TITLE=ループ\r\n"
    "GOTO %1\r\n"
    ":1 works\r\n"
    "ECHO works-ran\r\n"
    "GOTO END\r\n"
    ":2 fails\r\n"
    "DIR no-such-file > NUL 2> NUL\r\n"
    "GOTO END\r\n"
    ":3 submenu\r\n"
    "\"%RUXMENU_RUN%\" --submenu sub.bat\r\n"
    "GOTO END\r\n"
    ":Q quit\r\n"
    "SET RUXMENU_QUIT=1\r\n"
    "GOTO END\r\n"
    ":END\r\n";
const std::string SUBMENU =
    "@ECHO OFF\r\n"
    "REM TITLE=サブメニュー\r\n"
    "GOTO %1\r\n"
    ":1 inner\r\n"
    "ECHO inner-ran\r\n";

// A batch file that runs RUXMENU-RUN.EXE with the words typed after it, as a
// user's own would, the private directories in tmp\ beside it (wine keeps
// TEMP from the terminal's environment), and ends with its code.
std::string through_batch(const std::string& typed) {
    return "@ECHO OFF\r\nSET TEMP=%CD%\\tmp\r\n" + typed + "\r\nEXIT %ERRORLEVEL%\r\n";
}

// The release unpacked in the test's directory, the programs with the
// catalog beside them, and the loop's menus there.
class RunLoop : public WindowsProgram {
protected:
    std::string release;
    void SetUp() override {
        WindowsProgram::SetUp();
        const std::string name = "ruxmenu-" RUXMENU_VERSION "-windows";
        shell_output("cd '" + dir + "' && cmake -E tar xf '" + WINDOWS_BUILD + "/" + name + ".zip'");
        release = dir + "/" + name;
        ASSERT_NE(read_file(release + "/RUXMENU-RUN.EXE"), "") << "no RUXMENU-RUN.EXE in the zip";
        mkdir((release + "/tmp").c_str(), 0755);
        write_file(release + "/loop.bat", LOOP_MENU);
        write_file(release + "/sub.bat", SUBMENU);
        write_file(release + "/words.bat", WORDS_MENU);
        write_file(release + "/go.bat", through_batch("RUXMENU-RUN.EXE %*"));
    }
    std::vector<std::string> wine(const std::vector<std::string>& words) {
        std::vector<std::string> command = {"/bin/sh", SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix",
                                            "cmd", "/c"};
        command.insert(command.end(), words.begin(), words.end());
        return command;
    }
    // The loop on the console (the terminal), its menu shown.
    PtyRun start_loop(const std::vector<std::string>& words, const std::string& title = "ループ") {
        PtyRun run = pty_start(wine(words), wine_environment(), release);
        EXPECT_TRUE(pty_wait_for(run, utf8_from_cp932(title), PTY_PATIENCE_MS)) << "no menu";
        pause_reading(run, 500);
        return run;
    }
    // Sends key; whether text is shown after it.
    bool answer_to(PtyRun& run, const std::string& key, const std::string& text) {
        size_t mark = run.output.size();
        pty_send(run, key);
        bool shown = pty_wait_for(run, utf8_from_cp932(text), PTY_PATIENCE_MS, mark);
        pause_reading(run, 500);
        return shown;
    }
    // Whether text is shown after the last after.
    bool shown_after(PtyRun& run, const std::string& after, const std::string& text) {
        size_t mark = run.output.rfind(utf8_from_cp932(after));
        bool shown = mark != std::string::npos && pty_wait_for(run, utf8_from_cp932(text), PTY_PATIENCE_MS, mark);
        pause_reading(run, 500);
        return shown;
    }
    void expect_nothing_left() {
        EXPECT_EQ(read_file(release + "/_T.BAT"), "") << "a launch file is left";
        EXPECT_EQ(shell_output("ls -A '" + release + "/tmp'"), "") << "a private directory is left";
    }
};

}  // namespace

// An entry that ends well brings the menu back at once; one that fails
// (its ERRORLEVEL) leaves its line in Japanese on the console and the menu
// waits for a key. The batch loop's RUXMENU_QUIT=1 ends the loop.
TEST_F(RunLoop, FailedEntryPausesUntilAKey) {
    PtyRun run = start_loop({"go.bat", "loop.bat"});
    ASSERT_TRUE(answer_to(run, "1", "works-ran"));
    ASSERT_TRUE(shown_after(run, "works-ran", "ループ")) << "the menu did not come back";
    ASSERT_TRUE(answer_to(run, "2", "[2] fails: 終了コード 1 - 何かキーを押すとメニューに戻ります"))
        << "no pause after the failed entry";
    size_t mark = run.output.size();
    pause_reading(run, 1500);
    EXPECT_EQ(run.output.find(utf8_from_cp932("ループ"), mark), std::string::npos) << "the menu came back unasked";
    ASSERT_TRUE(answer_to(run, " ", "ループ")) << "a key did not bring the menu back";
    pty_send(run, "q");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    expect_nothing_left();
}

// An entry opens a submenu over the menu (its own entries run there); Esc
// goes back to the menu that opened it, which goes on.
TEST_F(RunLoop, SubmenuOpensAndEscGoesBack) {
    PtyRun run = start_loop({"go.bat", "loop.bat"});
    ASSERT_TRUE(answer_to(run, "3", "サブメニュー")) << "no submenu";
    ASSERT_TRUE(answer_to(run, "1", "inner-ran"));
    ASSERT_TRUE(shown_after(run, "inner-ran", "サブメニュー")) << "the submenu did not come back after its entry";
    ASSERT_TRUE(answer_to(run, "\x1b", "ループ")) << "Esc did not go back";
    ASSERT_TRUE(answer_to(run, "1", "works-ran")) << "the menu that opened the submenu did not go on";
    pty_send(run, "q");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    expect_nothing_left();
}

// A click on an entry, as the console hands it to the menu, chooses it.
TEST_F(RunLoop, ClickChoosesAnEntry) {
    write_file(release + "/CLICK.EXE", read_file(WINDOWS_BUILD + "/tests/console_click.exe"));
    write_file(release + "/click.bat", through_batch("START /B CLICK.EXE [1]:works\r\nRUXMENU-RUN.EXE loop.bat"));
    PtyRun run = start_loop({"click.bat"});
    ASSERT_TRUE(pty_wait_for(run, "works-ran", PTY_PATIENCE_MS)) << "the click chose nothing";
    ASSERT_TRUE(shown_after(run, "works-ran", "ループ"));
    pty_send(run, "q");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    expect_nothing_left();
}

// --run: one entry without the menu, its words as given (cmd runs nothing
// of them), its code (a failure's too); a missing entry refused. What the Windows build cannot do is refused, never half done.
TEST_F(RunLoop, RunOneEntryAndWhatWindowsRefuses) {
    const struct {
        const char* typed;            // the batch file's line
        int code;
        std::string output, errors;   // held by standard output and error (CP932)
    } cases[] = {
        {"RUXMENU-RUN.EXE --run loop.bat 1", 0, "works-ran", ""},
        // words.bat ends with RUXMENU_QUIT=1: the loop's end, 99.
        {"RUXMENU-RUN.EXE --run words.bat 1 \"a b\" \"x&echo INJECTED>inj.txt\" R^&D %%RUXPROBE%%", 99,
         "#REM [words.bat][1][\"a b\"][\"x&echo INJECTED>inj.txt\"][R&D][late]", ""},
        {"RUXMENU-RUN.EXE --run loop.bat 2", 1, "", ""},
        {"RUXMENU-RUN.EXE --run loop.bat 7", 65, "", "RUXMENU-RUN: 7 という項目は loop.bat にありません"},
        {"RUXMENU-RUN.EXE --shell cmd loop.bat", 64, "", "--shell (RUXMENU_SHELL): Windows では使えません"},
        {"RUXMENU-RUN.EXE --login", 64, "", "--login: Windows では使えません"},
        {"RUXMENU-RUN.EXE --confined loop.bat", 64, "", "--confined: Windows では使えません"},
    };
    std::vector<std::string> environment = wine_environment();
    environment.push_back("RUXPROBE=early");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        write_file(release + "/case.bat", through_batch(c.typed));
        PipedRun run = run_piped(wine({"case.bat"}), environment, release, "", 60000);
        EXPECT_EQ(run.code, c.code) << run.errors;
        EXPECT_NE(run.output.find(c.output), std::string::npos) << run.output;
        EXPECT_NE(run.errors.find(c.errors), std::string::npos) << run.errors;
    }
    EXPECT_EQ(read_file(release + "/inj.txt"), "") << "a word of --run ran";
    expect_nothing_left();
}

// A menu file name without a Shift-JIS form is refused, never mapped to its
// look-alike, whatever the system's code page.
TEST_F(RunLoop, NameWithoutShiftJisFormIsRefused) {
    write_file(release + "/menu.bat", "@ECHO OFF\r\nGOTO %1\r\n:1 decoy\r\nECHO decoy-ran\r\n");
    std::vector<std::string> command = {"/bin/sh", SOURCE + "/scripts/wine-run", WINDOWS_BUILD + "/wine-prefix",
                                        release + "/RUXMENU-RUN.EXE", "--run", "men\xC3\xBC.bat", "1"};
    PipedRun run = run_piped(command, wine_environment(), release, "", 60000);
    EXPECT_EQ(run.code, 2) << run.errors;
    EXPECT_NE(run.errors.find(": この語にはシフトJISにない文字があります"), std::string::npos) << run.errors;
    EXPECT_EQ(run.output.find("decoy-ran"), std::string::npos) << "the look-alike ran";
}

// --init writes the starter menu as %APPDATA%\ruxmenu\menu.bat (and an empty
// schedule beside it), never over one that is there; the loop started where
// no RUXMENU.BAT is shows it, and its quit entry ends the loop.
TEST_F(RunLoop, InitWritesTheUsersMenuThatTheLoopTakes) {
    const std::string empty = release + "/empty";
    mkdir(empty.c_str(), 0755);
    mkdir((empty + "/tmp").c_str(), 0755);
    const std::string appdata = "SET APPDATA=%CD%\\appdata\r\n";
    write_file(empty + "/init.bat", through_batch(appdata + "..\\RUXMENU-RUN.EXE --init\r\nECHO first %ERRORLEVEL%\r\n"
                                                            "..\\RUXMENU-RUN.EXE --init\r\nECHO again %ERRORLEVEL%"));
    write_file(empty + "/user.bat", through_batch(appdata + "..\\RUXMENU-RUN.EXE"));
    PipedRun init = run_piped(wine({"init.bat"}), wine_environment(), empty, "", 60000);
    EXPECT_NE(init.output.find("first 0"), std::string::npos) << init.output << init.errors;
    EXPECT_NE(init.output.find("again 73"), std::string::npos) << init.output << init.errors;
    std::string menu = read_file(empty + "/appdata/ruxmenu/menu.bat");
    EXPECT_EQ(menu.rfind("@ECHO OFF\r\nREM TITLE=My menu\r\n", 0), 0u) << menu;
    EXPECT_NE(menu.find("\r\nGOTO %1\r\n"), std::string::npos) << menu;
    struct stat status;
    EXPECT_EQ(stat((empty + "/appdata/ruxmenu/date.dat").c_str(), &status), 0) << "no schedule file";
    PtyRun run = pty_start(wine({"user.bat"}), wine_environment(), empty);
    ASSERT_TRUE(pty_wait_for(run, "My menu", PTY_PATIENCE_MS)) << "the loop did not take the user's menu";
    pause_reading(run, 500);
    pty_send(run, "9");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(shell_output("ls -A '" + empty + "/tmp'"), "") << "a private directory is left";
}

namespace {

std::vector<std::string> rows_of(const std::string& text) {
    std::vector<std::string> rows;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        rows.push_back(text.substr(start, end - start));
    return rows;
}

// Whether every character of a UTF-8 row is ASCII, half-width katakana or
// two columns wide: the rows whose cells the POSIX program's UTF-8
// conversion pads nowhere. (It adds a blank after a character a terminal
// draws narrower than its two Shift-JIS bytes, such as Greek letters, box
// lines or the clock's squares; a console draws those in one cell.)
bool without_padded_characters(const std::string& row) {
    std::mbstate_t state{};
    for (size_t at = 0; at < row.size();) {
        wchar_t wide;
        size_t length = std::mbrtowc(&wide, row.c_str() + at, row.size() - at, &state);
        if (length == 0 || length > row.size() - at) return false;
        bool half_width_kana = wide >= 0xFF61 && wide <= 0xFF9F;
        if (wide >= 0x80 && !half_width_kana && wcwidth(wide) != 2) return false;
        at += length;
    }
    return true;
}

// wine's environment as words for env in a tmux command, the clock of the
// test build standing at clock.
std::string tmux_wine_environment(const std::string& clock) {
    std::string environment;
    for (const std::string& entry : wine_environment())
        if (entry.rfind("RUXMENU_FIXED_CLOCK=", 0) != 0) environment += "'" + entry + "' ";
    return environment + "RUXMENU_FIXED_CLOCK='" + clock + "'";
}

// The Windows program on wine's console, shown by tmux, against the golden
// screens of the POSIX program on a UTF-8 terminal (tests/golden/).
struct ConsoleScreen : ::testing::Test {
    std::string dir;
    std::string socket = "ruxmenu-windows-" + std::to_string(getpid());
    void SetUp() override {
        ASSERT_EQ(system("tmux -V >/dev/null 2>&1"), 0) << "tmux is missing: install tmux";
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        dir = make_temporary_directory();
        for (const char* name : {"menu.bat", "date.dat"})
            write_file(dir + "/" + name, read_file(SOURCE + "/tests/golden/" + name));
        std::string command = "cd " + dir + " && exec env " + tmux_wine_environment("2026-12-20 10:15:30") +
                              " sh " + SOURCE + "/scripts/wine-run " + WINDOWS_BUILD + "/wine-prefix " +
                              WINDOWS_BUILD + "/tests/ruxmenu_fixed_clock.exe menu.bat";
        tmux("-f /dev/null new-session -d -x 80 -y 25 \"" + command + "\"");
    }
    void TearDown() override {
        tmux("kill-server");
        remove_tree(dir);
    }
    std::string tmux(const std::string& arguments) { return tmux_output(socket, arguments); }
    // The screen once it holds text and has stopped changing.
    std::string settled_screen(const std::string& text) {
        std::string now, before;
        for (int i = 0; i < 1500 && now.find(text) == std::string::npos; i++) {
            usleep(20000);
            now = tmux("capture-pane -p");
        }
        for (int i = 0; i < 50 && now != before; i++) {
            usleep(100000);
            before = now;
            now = tmux("capture-pane -p");
        }
        return now;
    }
    // The rows of the golden that hold no padded character; a screen that
    // differs is captured again until the patience is used up, as one that
    // stood still for a moment may be one wine was held up in drawing.
    bool golden_rows_match(const std::vector<std::string>& want, const std::string& screen) {
        std::vector<std::string> got = rows_of(screen);
        if (got.size() != want.size()) return false;
        for (size_t row = 0; row < want.size(); row++)
            if (without_padded_characters(want[row]) && got[row] != want[row]) return false;
        return true;
    }
    void expect_golden_rows(std::string screen, const std::string& name, size_t minimum) {
        std::vector<std::string> want = rows_of(read_file(SOURCE + "/tests/golden/" + name + ".txt"));
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS;
             !golden_rows_match(want, screen) && pty_now_ms() < deadline;) {
            usleep(100000);
            screen = tmux("capture-pane -p");
        }
        std::vector<std::string> got = rows_of(screen);
        ASSERT_EQ(got.size(), want.size()) << screen;
        size_t compared = 0;
        for (size_t row = 0; row < want.size(); row++) {
            if (!without_padded_characters(want[row])) continue;
            compared++;
            EXPECT_EQ(got[row], want[row]) << name << ", row " << row + 1;
        }
        EXPECT_GE(compared, minimum) << name;
    }
};

}  // namespace

TEST_F(ConsoleScreen, MainScreenPagesAndCalendarMatchTheGoldenScreens) {
    expect_golden_rows(settled_screen("-9-"), "main_page_0", 15);
    tmux("send-keys Tab");
    expect_golden_rows(settled_screen("[tab] change menu"), "main_page_1", 15);
    tmux("send-keys @");   // the redraw shows the first page again, under the calendar
    settled_screen("-9-");
    tmux("send-keys '*'");
    expect_golden_rows(settled_screen("Calender system"), "calendar_2026_12_20", 15);
    tmux("send-keys C-PPage");   // Ctrl+PgUp as wine's console hands it on: a year back
    EXPECT_NE(settled_screen("2025-12-20").find("2025-12-20"), std::string::npos);
}

namespace {

// The batch cycle of the release (RUXMENU-RUN.BAT, the example menu and
// schedule) in wine's cmd.exe on a terminal in tmux; the program is the test
// build, its clock standing still. wine's cmd.exe ends at once at the
// terminal's interrupt (cmd.exe on Windows waits for the program and asks
// whether to end the batch job); the shell around it stays.
struct BatchCycleScreen : ::testing::Test {
    std::string dir;
    std::string socket = "ruxmenu-cycle-" + std::to_string(getpid());
    void SetUp() override {
        ASSERT_EQ(system("tmux -V >/dev/null 2>&1"), 0) << "tmux is missing: install tmux";
        dir = make_temporary_directory();
        for (const char* name : {"RUXMENU-RUN.BAT", "RUXMENU.BAT"})
            write_file(dir + "/" + name, read_file(SOURCE + "/windows/" + name));
        write_file(dir + "/date.dat", read_file(SOURCE + "/examples/date.dat"));
        write_file(dir + "/ruxmenu.exe", read_file(WINDOWS_BUILD + "/tests/ruxmenu_fixed_clock.exe"));
    }
    void TearDown() override {
        tmux("kill-server");
        remove_tree(dir);
    }
    // Starts the cycle; the shell then runs after_cycle. (tmux's own LC_ALL
    // would keep wine's cmd.exe from Japanese.)
    void start_cycle(const std::string& after_cycle) {
        std::string command = "cd " + dir + " && trap true INT && env -u LC_ALL " + tmux_wine_environment(CLOCK) +
                              " sh " + SOURCE + "/scripts/wine-run " + WINDOWS_BUILD +
                              "/wine-prefix cmd /c RUXMENU-RUN.BAT; " + after_cycle + "; exec sleep 600";
        tmux("-f /dev/null new-session -d -x 80 -y 25 \"" + command + "\"");
        ASSERT_TRUE(screen_holds(utf8_from_cp932("[4]:予定表を見る"))) << "no menu:\n" << tmux("capture-pane -p");
        usleep(500000);
    }
    std::string tmux(const std::string& arguments) { return tmux_output(socket, arguments); }
    bool screen_holds(const std::string& text) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline; usleep(100000))
            if (tmux("capture-pane -p").find(text) != std::string::npos) return true;
        return false;
    }
    int cursor_row() { return atoi(tmux("display -p '#{cursor_y}'").c_str()) + 1; }
    static bool is_frame_row(const std::string& row) { return row.rfind("|", 0) == 0 || row.rfind("===", 0) == 0; }
};

}  // namespace

// Ctrl-C at the menu: the program's way out, through the cycle as well,
// puts the cursor below the frame, where cmd's question and the prompt
// follow (before it the cursor stands after the countdown bar, on the
// frame's bottom edge).
TEST_F(BatchCycleScreen, CtrlCAtTheMenuPutsTheCursorBelowTheFrame) {
    start_cycle("true");
    tmux("send-keys C-c");
    for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; cursor_row() <= 20 && pty_now_ms() < deadline;)
        usleep(100000);
    EXPECT_GT(cursor_row(), 20) << tmux("capture-pane -p");
    std::vector<std::string> rows = rows_of(tmux("capture-pane -p"));
    ASSERT_GE(rows.size(), 20u);
    EXPECT_EQ(rows[0].rfind("===", 0), 0u) << "the frame moved: " << rows[0];
    EXPECT_TRUE(rows[19].rfind("|=", 0) == 0 && rows[19].size() == 71 && rows[19].back() == '|')
        << "the frame's bottom edge: " << rows[19];
}

// Ctrl-C in an entry of the example menu (at its PAUSE): the entry began on
// a cleared screen, so the prompt stands below its output, in no frame.
TEST_F(BatchCycleScreen, CtrlCInAnEntryOfTheExampleMenuLeavesNoFrameAroundThePrompt) {
    start_cycle("echo PROMPT-MARK");
    tmux("send-keys 3");
    ASSERT_TRUE(screen_holds(utf8_from_cp932("表示する言葉："))) << tmux("capture-pane -p");
    usleep(300000);
    tmux("send-keys abc Enter");
    ASSERT_TRUE(screen_holds(utf8_from_cp932("選ばれた言葉は「abc」です。"))) << tmux("capture-pane -p");
    usleep(1000000);   // cmd.exe at the PAUSE
    tmux("send-keys C-c");
    ASSERT_TRUE(screen_holds("PROMPT-MARK")) << tmux("capture-pane -p");
    for (const std::string& row : rows_of(tmux("capture-pane -p")))
        EXPECT_FALSE(is_frame_row(row)) << "a row of the frame is left: " << row;
}
