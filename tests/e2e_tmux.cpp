// Every screen in a real terminal emulator: tmux at 80x25 with a UTF-8
// locale, the clock frozen by libfaketime, compared with the golden screens
// in tests/golden/ (GENERATE=1 writes them anew after a deliberate change).
#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <regex>
#include <string>
#include <vector>

#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string GOLDEN = std::string(RUXMENU_SOURCE_DIR) + "/tests/golden/";

// The screens are UTF-8 while this file's plain literals become Shift-JIS.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Display columns of a UTF-8 line, as a terminal counts them.
int columns(const std::string& utf8) {
    std::mbstate_t state{};
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    int total = 0;
    while (p < end) {
        wchar_t wide;
        size_t length = std::mbrtowc(&wide, p, end - p, &state);
        if (length == 0 || length > static_cast<size_t>(end - p)) return -1;
        total += wcwidth(wide);
        p += length;
    }
    return total;
}

// The text of a line from display column first (1-based) on.
std::string from_column(const std::string& utf8, int first) {
    std::mbstate_t state{};
    size_t at = 0;
    int column = 1;
    while (at < utf8.size() && column < first) {
        wchar_t wide;
        size_t length = std::mbrtowc(&wide, utf8.c_str() + at, utf8.size() - at, &state);
        if (length == 0 || length > utf8.size() - at) break;
        column += wcwidth(wide);
        at += length;
    }
    return utf8.substr(at);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

struct Tmux : ::testing::Test {
    std::string dir;
    std::string socket;
    int rows = 25;
    std::string then;   // a shell command after the program, which then runs under sh
    std::string locale = "C.UTF-8";
    std::string runner = PROGRAM + " menu.bat";   // what the pane runs
    virtual void prepare() {}                      // more files in dir before the start
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is missing: install faketime";
        ASSERT_EQ(system("tmux -V >/dev/null 2>&1"), 0) << "tmux is missing: install tmux";
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        dir = make_temporary_directory();
        write_file(dir + "/menu.bat", read_file(GOLDEN + "menu.bat"));
        write_file(dir + "/date.dat", read_file(GOLDEN + "date.dat"));
        prepare();
        socket = "ruxmenu-test-" + std::to_string(getpid());
        // A frozen clock: the seconds never change, so the screens are still.
        std::string command = "cd " + dir + " && exec env LC_ALL=" + locale + " TZ=UTC "
                              "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" +
                              faketime_library() + " FAKETIME='2026-12-20 10:15:30' " + runner;
        // With a command after the program the shell stays: it shares the
        // program's process group and catches Ctrl-C, so that it lives on to run
        // the command, as a job-control shell would.
        if (!then.empty()) command = "trap : INT QUIT; " + command.substr(0, command.find("exec ")) +
                                     command.substr(command.find("exec ") + 5) + "; " + then;
        std::string start = tmux("-f /dev/null new-session -d -x 80 -y " + std::to_string(rows) +
                                 " \"" + command + "\"");
        ASSERT_TRUE(wait_for("<< ")) << "no main screen";
    }
    void TearDown() override {
        tmux("kill-server");
        remove_tree(dir);
    }
    std::string tmux(const std::string& arguments) { return tmux_output(socket, arguments); }
    std::string screen() { return tmux("capture-pane -p"); }
    bool wait_for(const std::string& text) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            if (screen().find(text) != std::string::npos) return true;
            usleep(20000);
        }
        return false;
    }
    void keys(const std::string& arguments) { tmux("send-keys " + arguments); }
    // Too small, then large again: the notice, then the screen as it stood.
    void shrink_and_grow(const std::string& golden, const std::string& shown = "<< ",
                         const std::string& masked = "") {
        tmux("resize-window -x 60 -y 20");
        EXPECT_TRUE(wait_for("the terminal is 60x20, the menu needs 71x20")) << golden;
        tmux("resize-window -x 80 -y " + std::to_string(rows));
        EXPECT_TRUE(wait_for(shown)) << golden;
        expect_golden(golden, masked);
    }
    // Waits until the screen stops changing, then compares it with its
    // golden; a screen that differs is looked at again until the patience is
    // used up, as one that stood still for a moment may be one the program
    // was held up in the middle of drawing.
    void expect_golden(const std::string& name, const std::string& masked = "") {
        auto shown = [&] {
            std::string now = screen();
            return masked.empty() ? now : std::regex_replace(now, std::regex(masked), "=####");
        };
        std::string now = shown(), before;
        for (int i = 0; i < 50 && now != before; i++) {
            usleep(40000);
            before = now;
            now = shown();
        }
        std::string path = GOLDEN + name + ".txt";
        if (getenv("GENERATE") != nullptr) write_file(path, now);
        const std::string golden = read_file(path);
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; now != golden && pty_now_ms() < deadline;) {
            usleep(40000);
            now = shown();
        }
        EXPECT_EQ(now, golden) << "screen " << name << " differs from " << path;
    }
};

// Frame bars at columns 1, 42 and 71 and the 71-column edges: what a
// converted character of the wrong width would move.
void expect_main_frame(const std::string& text) {
    std::vector<std::string> rows = lines_of(text);
    ASSERT_GE(rows.size(), 20u);
    for (int row = 1; row <= 20; row++) {
        const std::string& line = rows[row - 1];
        if (row == 1) {
            EXPECT_EQ(columns(line.substr(0, line.rfind('=') + 1)), 71);
            continue;
        }
        EXPECT_EQ(line[0], '|') << "row " << row;
        EXPECT_EQ(from_column(line, 71).substr(0, 1), "|") << "row " << row;
        // Row 19 carries the seconds over the middle bar.
        if (row >= 13 && row <= 18) {
            EXPECT_EQ(from_column(line, 42).substr(0, 1), "|") << "row " << row;
        }
    }
}

}  // namespace

TEST_F(Tmux, MainScreenBothPages) {
    std::string first = screen();
    expect_main_frame(first);
    // The clock fills columns 2 to 41 of rows 13 to 19.
    std::vector<std::string> rows = lines_of(first);
    for (int row = 13; row <= 19; row++) {
        std::string clock = from_column(rows[row - 1], 2);
        EXPECT_EQ(columns(clock.substr(0, clock.size() - from_column(rows[row - 1], 42).size())), 40)
            << "clock row " << row;
    }
    expect_golden("main_page_0");
    shrink_and_grow("main_page_0");
    keys("Tab");
    ASSERT_TRUE(wait_for("[tab] change menu"));
    expect_main_frame(screen());
    expect_golden("main_page_1");
    shrink_and_grow("main_page_1");   // the page shown stays
}

TEST_F(Tmux, CalendarScreen) {
    keys("'*'");
    ASSERT_TRUE(wait_for("Calender system"));
    expect_golden("calendar_2026_12_20");
    shrink_and_grow("calendar_2026_12_20");
    keys("Right");   // the next day, then back to the main screen
    ASSERT_TRUE(wait_for("{21}"));
    keys("Down");
    ASSERT_TRUE(wait_for("{28}"));
    keys("Home");
    ASSERT_TRUE(wait_for("{20}"));
    keys("6");
    ASSERT_TRUE(wait_for("{21}"));
    keys("q");
    ASSERT_TRUE(wait_for("{20}"));
    expect_main_frame(screen());
}

TEST_F(Tmux, OptionInputWithJapaneseTypedAndErased) {
    keys("2");
    ASSERT_TRUE(wait_for(utf8(u8"検索する言葉")));
    keys("-l '" + utf8(u8"日本語の検索") + "'");
    ASSERT_TRUE(wait_for(utf8(u8"日本語の検索")));
    keys("BSpace BSpace");   // one erasure a character, both its columns
    ASSERT_TRUE(wait_for(utf8(u8"日本語の    _")));   // erased columns turn blank
    expect_golden("option_input");
    // The text typed so far comes back, the field whole again after it.
    shrink_and_grow("option_input_redrawn");
    keys("Left Right Home End");   // ignored, never a cancel
    expect_golden("option_input_redrawn");
    keys("Enter");
    for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS;
         access((dir + "/_T.BAT").c_str(), F_OK) != 0 && pty_now_ms() < deadline;)
        usleep(20000);
    EXPECT_EQ(read_file(dir + "/_T.BAT"), "menu.bat 2 日本語の\r\n");
}

TEST_F(Tmux, DiagnosticListingAndCalendarHelp) {
    keys("'?'");
    ASSERT_TRUE(wait_for("Sleeping time 5"));
    // Label addresses differ from run to run.
    expect_golden("diagnostic_listing", "=[0-9a-f]{4}");
    shrink_and_grow("diagnostic_listing", "Sleeping time 5", "=[0-9a-f]{4}");
    keys("x");
    ASSERT_TRUE(wait_for("Raduze"));
    expect_golden("calendar_help", "=[0-9a-f]{4}");
    keys("x");
    ASSERT_TRUE(wait_for("<< "));
    // On a cleared screen: nothing of the listing beside or below the frame.
    expect_golden("main_page_0");
}

// F1 on either screen: its keys on a screen of their own; any key brings
// back the screen it was pressed on, whole, on a cleared screen.
TEST_F(Tmux, KeyHelpOnBothScreens) {
    keys("F1");
    ASSERT_TRUE(wait_for("Keys of the menu screen"));
    expect_golden("key_help_main");
    shrink_and_grow("key_help_main", "Keys of the menu screen");
    keys("x");
    ASSERT_TRUE(wait_for("<< "));
    expect_golden("main_page_0");
    keys("'*'");
    ASSERT_TRUE(wait_for("Calender system"));
    keys("F1");
    ASSERT_TRUE(wait_for("Keys of the calendar"));
    expect_golden("key_help_calendar");
    keys("x");
    ASSERT_TRUE(wait_for("Calender system"));
    expect_golden("calendar_2026_12_20");
    keys("q");
    ASSERT_TRUE(wait_for("{20}"));
    expect_golden("main_page_0");
}

// The most common default size: the frame fits, and row 24 is the last one.
struct Tmux24 : Tmux {
    Tmux24() {
        rows = 24;
        then = "printf PROMPT; sleep 60";
    }
};

TEST_F(Tmux24, MainScreenCalendarAndTheExitRow) {
    expect_main_frame(screen());
    expect_golden("main_page_0_80x24");
    keys("'*'");
    ASSERT_TRUE(wait_for("Calender system"));
    expect_golden("calendar_2026_12_20_80x24");
    keys("q");
    ASSERT_TRUE(wait_for("{20}"));
    keys("C-c");   // the cursor goes below the frame: row 21, column 1
    ASSERT_TRUE(wait_for("PROMPT"));
    std::vector<std::string> rows_shown = lines_of(screen());
    ASSERT_GE(rows_shown.size(), 21u);
    EXPECT_EQ(rows_shown[20], "PROMPT");
    expect_main_frame(screen());
}

TEST_F(Tmux24, EntryStartingOnRow24EndsOnTheLastRow) {
    // A "REM 24" entry: the exit row is the terminal's last, and the line
    // end after it scrolls the frame up by one row.
    keys("1");
    ASSERT_TRUE(wait_for("PROMPT"));
    expect_golden("exit_row_24_80x24");
    std::vector<std::string> rows_shown = lines_of(screen());
    ASSERT_EQ(rows_shown.size(), 24u);
    EXPECT_EQ(rows_shown[23], "PROMPT");
}

// The wrapper under LC_ALL=C in a UTF-8 terminal: the program's probe finds
// UTF-8, so the words typed reach the entry as UTF-8 whatever the locale
// says, and the next start draws UTF-8 from its first frame.
struct TmuxWrapper : Tmux {
    TmuxWrapper() {
        locale = "C";
        runner = std::string(RUXMENU_RUN_BINARY) + " --program " + PROGRAM + " w.bat";
    }
    void prepare() override {
        write_file(dir + "/w.bat",
                   "REM TITLE=言葉の入力\r\n"
                   ":1 words\r\n"
                   "REM ?=Type words\r\n"
                   "printf %s \"$1\" >words.out\r\n"
                   ":2 壊す\r\n"
                   "exit 3\r\n"
                   ":9 quit\r\n"
                   "exit 99\r\n");
    }
};

TEST_F(TmuxWrapper, TypedWordsReachTheEntryInTheTerminalsEncoding) {
    ASSERT_TRUE(wait_for(utf8(u8"言葉の入力"))) << "the probe found UTF-8";
    keys("1");
    ASSERT_TRUE(wait_for("Type words"));
    keys("-l '" + utf8(u8"東京") + "'");
    ASSERT_TRUE(wait_for(utf8(u8"東京")));
    keys("Enter");
    for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS;
         access((dir + "/words.out").c_str(), F_OK) != 0 && pty_now_ms() < deadline;)
        usleep(20000);
    EXPECT_EQ(read_file(dir + "/words.out"), utf8(u8"東京"));
    // The next start's screen, the option prompt gone, and its title right.
    bool again = false;
    for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; !again && pty_now_ms() < deadline;) {
        std::string now = screen();
        again = now.find("Type words") == std::string::npos && now.find(utf8(u8"言葉の入力")) != std::string::npos;
        if (!again) usleep(20000);
    }
    EXPECT_TRUE(again) << screen();
    expect_main_frame(screen());
    keys("9");
}

// The line below a failed entry names its title as the terminal shows text,
// not in the locale's ASCII.
TEST_F(TmuxWrapper, TheLineAfterAFailedEntryShowsItsTitleAsTheTerminalDoes) {
    ASSERT_TRUE(wait_for(utf8(u8"言葉の入力"))) << "the probe found UTF-8";
    keys("2");
    ASSERT_TRUE(wait_for(utf8(u8"[2] 壊す: exit status 3 - press a key for the menu"))) << screen();
    keys("x");
    ASSERT_TRUE(wait_for("[9]")) << screen();
    keys("9");
}

namespace {

const std::string WRAPPER = std::string(RUXMENU_RUN_BINARY);

// The wrapper as a new user starts it: by its absolute path, in tmux, with
// a home of its own; the program in it on the frozen clock.
struct TmuxNewUser : ::testing::Test {
    std::string dir;
    std::string socket;
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is missing: install faketime";
        ASSERT_EQ(system("tmux -V >/dev/null 2>&1"), 0) << "tmux is missing: install tmux";
        dir = make_temporary_directory();
        socket = "ruxmenu-wrapper-test-" + std::to_string(getpid());
        ASSERT_EQ(system(("mkdir -p '" + dir + "/home' '" + dir + "/My Menus' '" + dir + "/work'").c_str()), 0);
    }
    void TearDown() override {
        tmux("kill-server");
        remove_tree(dir);
    }
    // Runs the wrapper with these (shell-quoted) arguments in the directory
    // work; its exit code shows as "wrapper-rc=N" after it.
    void start(const std::string& arguments) {
        // The shell catches Ctrl-C, to live on and print the code.
        std::string command = "trap : INT QUIT; cd '" + dir + "/work' && env LC_ALL=C.UTF-8 TZ=UTC HOME='" + dir +
                              "/home' XDG_CONFIG_HOME= ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 "
                              "LD_PRELOAD=" + faketime_library() + " FAKETIME='2026-12-20 10:15:30' " +
                              WRAPPER + " --program " + PROGRAM + " " + arguments +
                              "; echo wrapper-rc=\\$?; sleep 60";
        tmux("-f /dev/null new-session -d -x 80 -y 25 \"" + command + "\"");
    }
    std::string tmux(const std::string& arguments) { return tmux_output(socket, arguments); }
    std::string screen() { return tmux("capture-pane -p"); }
    bool wait_for(const std::string& text, bool shown = true) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            if ((screen().find(text) != std::string::npos) == shown) return true;
            usleep(20000);
        }
        return false;
    }
};

}  // namespace

// A failing entry's error stays readable under a line that names the entry
// and its code, until a key brings the menu back; the shell's own message
// names the menu file, the entry and the file's line.
TEST_F(TmuxNewUser, FailedEntryStaysUntilAKey) {
    write_file(dir + "/My Menus/menu.bat",
               utf8(u8"REM TITLE=My Menus\n:1 一覧\nls /\n:C 複写\ncp /存在しない.txt /tmp/\n"
                    u8":2 壊れた\nREM ?=言葉\nno_such_command_xyz \"$@\"\n"));
    start("'" + dir + "/My Menus/menu.bat'");
    ASSERT_TRUE(wait_for("<< ")) << screen();
    tmux("send-keys C");
    const std::string result = utf8(u8"[C] 複写: exit status 1 - press a key for the menu");
    ASSERT_TRUE(wait_for(result)) << screen();
    EXPECT_NE(screen().find(utf8(u8"cp: cannot stat '/存在しない.txt'")), std::string::npos) << screen();
    tmux("send-keys x");
    ASSERT_TRUE(wait_for(result, false)) << screen();
    ASSERT_TRUE(wait_for("<< ")) << screen();
    tmux("send-keys 2");
    ASSERT_TRUE(wait_for("=_")) << screen();
    tmux("send-keys Enter");
    ASSERT_TRUE(wait_for(utf8(u8"[2] 壊れた: exit status 127 - press a key for the menu"))) << screen();
    // "menu.bat [2]: 8: ..." from dash, "menu.bat [2]: line 8: ..." from bash as sh.
    EXPECT_TRUE(std::regex_search(screen(), std::regex(R"(menu\.bat \[2\]: (line )?8: no_such_command_xyz)")))
        << screen();
    EXPECT_EQ(screen().find("ruxmenu-run."), std::string::npos) << screen();
    tmux("send-keys Space");
    ASSERT_TRUE(wait_for("exit status 127", false)) << screen();
    ASSERT_TRUE(wait_for("<< ")) << screen();
    tmux("send-keys C-c");
    EXPECT_TRUE(wait_for("wrapper-rc=1")) << screen();
}

// No menu file named, none here and none in the home: plain words and no
// menu; after --init the starter menu shows.
TEST_F(TmuxNewUser, NoMenuFileThenTheStarterMenu) {
    start("");
    ASSERT_TRUE(wait_for("wrapper-rc=66")) << screen();
    std::string shown = screen();
    EXPECT_NE(shown.find("--init"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("<< "), std::string::npos) << shown;
    tmux("kill-server");
    ASSERT_EQ(system(("HOME='" + dir + "/home' " + WRAPPER + " --init >/dev/null").c_str()), 0);
    start("");
    EXPECT_TRUE(wait_for("My menu")) << screen();
    EXPECT_TRUE(wait_for("[9]:Quit")) << screen();
    tmux("send-keys 9");
    EXPECT_TRUE(wait_for("wrapper-rc=0")) << screen();
}
