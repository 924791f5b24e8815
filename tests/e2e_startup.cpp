// The real program at start-up: the verbose trace, the missing menu file, and
// menu files and command lines that are hostile or broken.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <string>

#include "e2e_directory.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

// Starts the built program in a fresh temporary directory and checks its output bytes, exit status
// and the files it leaves. The tests put their menu files in the fixture's directory, then start
// the program on pipes, or on a pseudo-terminal where a key has to be sent. On pipes the input is
// empty, so a menu that opens soon meets the end of input and exits with 1; that status therefore
// stands beside a check of the output, which tells the cases apart.
const std::string PROGRAM = RUXMENU_BINARY;
const std::string FRAME_TOP = std::string(71, '=');

// Keeps the final slash, so "/a/b/ruxmenu" gives "/a/b/". Without a slash, rfind gives npos,
// adding 1 wraps to 0 and the result is empty.
std::string program_directory() { return PROGRAM.substr(0, PROGRAM.rfind('/') + 1); }

// One traced menu line: the text cut or padded to 70 bytes, a dot, then the state right-aligned in
// two columns on a second row, so 3 is written as " 3". The first row with its CR LF is 73 bytes,
// which the trace test relies on.
std::string echo_line(const std::string& line, int state) {
    std::string padded = line.substr(0, 70);
    padded.resize(70, ' ');
    return padded + ".\r\n" + std::string(40, ' ') + "---->  " +
           (state < 10 ? " " : "") + std::to_string(state) + "\r\n";
}

struct E2E : TemporaryDirectory {
    void TearDown() override {
        // Removing the directory's entries needs write and search permission on it, so the owner's
        // rights are set before the base class cleans up.
        chmod(dir.c_str(), 0700);
        TemporaryDirectory::TearDown();
    }
    PipedRun run(const std::vector<std::string>& words, const std::string& input = "") {
        std::vector<std::string> arguments = {PROGRAM};
        arguments.insert(arguments.end(), words.begin(), words.end());
        return run_piped(arguments, {"TZ=UTC"}, dir, input, 60000);
    }
};

}  // namespace

TEST_F(E2E, VerboseTraceThenTheScreenThenTheExitRow) {
    write_file(dir + "/m.bat", "REM TITLE=Test menu\r\nREM KC=12\r\n:1 one\r\nREM 24\r\necho\r\n");
    PtyRun run = pty_start({PROGRAM, "/V", "m.bat"}, {"TZ=UTC"}, dir);
    ASSERT_TRUE(pty_wait_for(run, FRAME_TOP, PTY_PATIENCE_MS));
    // No line break follows the file name here: the first echoed line continues on the same row.
    std::string want = " menufile = m.bat\r\n menu file  m.bat ";
    want += echo_line("REM TITLE=Test menu", 3) + echo_line("REM KC=12", 3);
    std::string define = echo_line(":1 one", 2);
    // The message for a recognised entry comes between the two rows of the echo. The cut at 73 is
    // 70 bytes of text, the dot and CR LF.
    want += define.substr(0, 73) + " 1 成立！\r\n" + define.substr(73);
    want += echo_line("REM 24", 2) + echo_line("echo", 0) + "\r\nend\r\n";
    want += " 起動パス = " + program_directory() + "\r\n";
    want += " _t.bat is  _T.BAT \r\n";
    want += "\r\n DATE file is disappear !\r\n";
    // Only the front is compared, because the screen follows the trace in the same output.
    EXPECT_EQ(run.output.substr(0, want.size()), want);
    ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));   // the seconds: the loop runs
    pty_send(run, "1");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    // The blank after the key is written even when the entry takes no words.
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "m.bat 1 \r\n");
    const std::string ending = move_to(EXIT_COLUMN, EXIT_ROW_LOW) + attr_seq(ATTR_NORMAL) + "\r\n";   // REM 24: exit row 24
    // Must stop the test here if the output is too short: the subtraction below would wrap and
    // substr would throw.
    ASSERT_GE(run.output.size(), ending.size());
    EXPECT_EQ(run.output.substr(run.output.size() - ending.size()), ending);
}

TEST_F(E2E, MissingMenuFileIsReportedWithBellAndArgumentCount) {
    PipedRun result = run({"nothing.bat"});
    EXPECT_EQ(result.code, 1);   // input ended: no entry can be chosen
    // The message must be the very first output. At two bytes per Japanese character it is 57
    // bytes, so it fits in the 60 searched. The 2 counts the program's own name and the one word.
    EXPECT_EQ(result.output.substr(0, 60).find("\a メニューファイル nothing.bat が見つかりません .... 2 \r\n"), 0u);
    EXPECT_NE(result.output.find(FRAME_TOP), std::string::npos);
    EXPECT_EQ(access((dir + "/_T.BAT").c_str(), F_OK), -1);
}

// Another user's RUXMENU.BAT in a shared directory never runs in place of
// the named file: '[' is a byte of the name, and a missing name runs nothing.
TEST_F(E2E, TheNamedMenuFileRunsOrNothingDoes) {
    write_file(dir + "/RUXMENU.BAT", ":1 Planted\n");
    // Read as a pattern, this name would match menu1.bat, which does not exist here, so Bracket
    // can show only if the brackets are taken literally.
    write_file(dir + "/menu[1].bat", ":1 Bracket\n");
    write_file(dir + "/menu2.bat", ":1 Two\n");   // what the set [2] would match
    struct Case { const char* name; std::string shows; };
    const Case cases[] = {
        {"menu[1].bat", "[1]:Bracket"},
        {"menu[2].bat", "\a メニューファイル menu[2].bat が見つかりません .... 2 \r\n"},
        {"nothing.bat", "\a メニューファイル nothing.bat が見つかりません .... 2 \r\n"},
    };
    for (const Case& c : cases) {
        PipedRun result = run({c.name});
        EXPECT_EQ(result.code, 1) << c.name;   // input ended
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << c.name;
        EXPECT_EQ(result.output.find("Planted"), std::string::npos) << c.name;
        EXPECT_EQ(result.output.find("Two"), std::string::npos) << c.name;
    }
}

// The real program's own path, a menu file name and a UTF-8 header's G= and
// DF= (kept as the file holds them) carry OSC 0 and OSC 52: the trace shows
// each neutralised and no sequence reaches the terminal.
TEST_F(E2E, HostileNamesNeverReachTheTerminalAsSequences) {
    const std::string osc0 = "\x1b]0;owned\x07", osc52 = "\x1b]52;c;eA==\x07";
    ASSERT_EQ(mkdir((dir + "/" + osc0).c_str(), 0700), 0);
    // The link puts the sequence into the path the program is called by; the trace is expected to
    // show that path, not the link's target.
    ASSERT_EQ(symlink(PROGRAM.c_str(), (dir + "/" + osc0 + "/ruxmenu").c_str()), 0);
    // The title's bytes are UTF-8, which makes the trace report the file as UTF-8.
    write_file(dir + "/" + osc52 + ".bat",
               "REM TITLE=\xE3\x81\x82\nREM G=" + osc0 + "/\nREM DF=" + osc52 + ".dat\n:1 one\n");
    write_file(dir + "/" + osc52 + ".dat", ":2026/12/20:x\n");
    // Built by hand because run() puts PROGRAM first, and here the first word must be the link.
    std::vector<std::string> arguments = {dir + "/" + osc0 + "/ruxmenu", "/V", osc52 + ".bat"};
    PipedRun result = run_piped(arguments, {"TZ=UTC"}, dir, "", 60000);
    EXPECT_EQ(result.code, 1);
    // Looks for ESC ] alone, since the screen's own positions and colours legitimately use ESC [.
    EXPECT_EQ(result.output.find("\x1b]"), std::string::npos);
    // ESC and BEL each become one question mark; the printable bytes between them stay.
    const std::string shown0 = "?]0;owned?", shown52 = "?]52;c;eA==?";
    for (const std::string& line : {" menufile = " + shown52 + ".bat\r\n", " menu file  " + shown52 + ".bat ",
                                    " " + shown52 + ".bat: UTF-8\r\n", "/" + shown0 + "/\r\n",
                                    " _t.bat is  " + shown0 + "/_t.bat \r\n"})
        EXPECT_NE(result.output.find(line), std::string::npos) << line;
}

TEST_F(E2E, VerboseSwitchNeedsABlankAfterIt) {
    write_file(dir + "/m.bat", ":1 one\n");
    struct Case { std::vector<std::string> words; bool verbose; };
    const Case cases[] = {
        {{"/V", "m.bat"}, true},
        {{"m.bat", "/V"}, false},           // the CR follows the last word
        {{"/v", "m.bat"}, false},
        {{std::string(130, 'x'), "/V", "m.bat"}, false},   // beyond the command tail
    };
    for (const Case& c : cases) {
        PipedRun result = run(c.words);
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the trace opens the output.
        EXPECT_EQ(result.output.rfind(" menufile = ", 0) == 0, c.verbose) << c.words[0].size();
        EXPECT_EQ(result.code, 1);
    }
}

TEST_F(E2E, HostileMenuFilesGetADefinedAnswer) {
    mkdir((dir + "/adir.bat").c_str(), 0700);
    // Opening a FIFO without a writer for reading normally blocks, so a program that did so would
    // hang instead of reporting the name.
    mkfifo((dir + "/fifo.bat").c_str(), 0600);
    write_file(dir + "/empty.bat", "");
    // The last line has no line feed and must still count as an entry.
    write_file(dir + "/nolf.bat", "REM x\n:7 seven");
    const char nul_bytes[] = "\0\0:1 one\nREM \0x\n:2 two\0junk\n";
    // The explicit length keeps the embedded NULs; minus 1 drops only the literal's terminator.
    // The blanks expected after "two" show that the entry's text stops at the NUL.
    write_file(dir + "/nul.bat", std::string(nul_bytes, sizeof nul_bytes - 1));
    std::string long_lines;
    for (int i = 0; i < 3; i++) long_lines += std::string(100000, 'L') + "\n";
    write_file(dir + "/long.bat", long_lines + ":4 four\n");
    // The fixed seed gives the same garbage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string garbage(1 << 20, '\0');
    for (char& c : garbage) c = static_cast<char>(random());
    write_file(dir + "/garbage.bat", garbage);
    write_file(dir + "/locked.bat", ":5 five\n");
    // Root can read the file despite mode 0, so the case asks only for the frame, which is drawn
    // whether or not the file can be read.
    chmod((dir + "/locked.bat").c_str(), 0);
    struct Case { std::string name; std::string shows; };
    const Case cases[] = {
        {"adir.bat", "adir.bat が見つかりません"}, {"fifo.bat", "fifo.bat が見つかりません"}, {"empty.bat", FRAME_TOP},
        {"nolf.bat", "[7]:seven"},   {"nul.bat", "[2]:two   "},        {"long.bat", "[4]:four"},
        {"garbage.bat", FRAME_TOP},  {"locked.bat", FRAME_TOP},
    };
    for (const Case& c : cases) {
        PipedRun result = run({c.name});
        EXPECT_EQ(result.code, 1) << c.name;
        EXPECT_NE(result.output.find(c.shows), std::string::npos) << c.name;
    }
}

TEST_F(E2E, FiftyMegabyteMenuFileIsReadToItsEnd) {
    std::string chunk;
    for (int i = 0; i < 1000; i++) chunk += "REM filler line of a batch file that the menu skips\n";
    // A chunk is 1000 lines of 52 bytes, 52,000 in all, so the loop passes 52,428,800 bytes after
    // 1009 chunks.
    std::string big;
    while (big.size() < 50u * 1024 * 1024) big += chunk;
    write_file(dir + "/big.bat", big + ":Z last entry\n");
    PipedRun result = run({"big.bat"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.output.find(FRAME_TOP), std::string::npos);
    EXPECT_EQ(result.output.find("RUXMENU.BAT"), std::string::npos);
}

TEST_F(E2E, HelpAndVersionStandAloneOnTheCommandLine) {
    PipedRun help = run({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_EQ(help.output.rfind("usage: ruxmenu [/V] [/KEY=value ...] [menufile]\n", 0), 0u);
    for (const char* word : {"/KC=", "/W=", "/F=", "/B=", "/TC=", "/DF=", "/G=", "Exit status", "128+n"})
        EXPECT_NE(help.output.find(word), std::string::npos) << word;
    PipedRun version = run({"--version"});
    EXPECT_EQ(version.code, 0);
    // The whole output is compared, so nothing may be printed around the version.
    EXPECT_EQ(version.output, "ruxmenu " RUXMENU_VERSION "\n");
    // Beside other words it is a menu file name like any other.
    PipedRun mixed = run({"--help", "/V"});
    EXPECT_EQ(mixed.code, 1);
    EXPECT_NE(mixed.output.find(FRAME_TOP), std::string::npos);
}
