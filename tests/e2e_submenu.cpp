// Menus opened over menus, in tmux (its own mouse mode off, so the clicks
// reach the program): the wrapper's --submenu three deep, Esc and the right
// button back at each level onto the entry left lit, and one Ctrl-C ending
// the whole stack with the terminal as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string WRAPPER = std::string(RUXMENU_RUN_BINARY);
const std::string REVERSE = "\x1b[7m";

// SGR press and release of button at column, row, as a terminal sends them.
std::string click(int column, int row, int button = 0) {
    std::string at = std::to_string(button) + ";" + std::to_string(column) + ";" + std::to_string(row);
    return "\x1b[<" + at + "M\x1b[<" + at + "m";
}

// A menu titled title whose entry 1 opens next as a submenu (none: a plain
// entry that leaves a mark), whose entry 2 waits half a minute, and whose
// entry B, on the letters page, leaves a mark of its own, and RAN on the
// screen for a second.
std::string menu(const std::string& title, const std::string& next) {
    std::string opens = next.empty() ? "echo " + title + " >>ran\n"
                                     : "\"$RUXMENU_RUN\" --submenu \"$RUXMENU_DIR/" + next + "\"\n";
    return "REM TITLE=" + title + "\n:0 nothing\n:1 open\n" + opens + ":2 wait\nprintf WAITING; sleep 30\n" +
           ":B letter\necho " + title + "-B >>ran\nprintf RAN; sleep 1\n";
}

struct Submenus : ::testing::Test {
    std::string dir, socket;
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is missing: install faketime";
        ASSERT_EQ(system("tmux -V >/dev/null 2>&1"), 0) << "tmux is missing: install tmux";
        dir = make_temporary_directory();
        write_file(dir + "/top.bat", menu("TOP", "one.bat"));
        write_file(dir + "/one.bat", menu("ONE", "two.bat"));
        write_file(dir + "/two.bat", menu("TWO", ""));
        socket = "ruxmenu-submenu-" + std::to_string(getpid());
        // The shell around the wrapper shares its process group and catches
        // Ctrl-C, so that it lives on to write the code, as a job-control shell would.
        std::string command = "trap : INT QUIT; cd " + dir + " && stty -g >before; env LC_ALL=C.UTF-8 TZ=UTC "
                              "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 LD_PRELOAD=" +
                              faketime_library() + " FAKETIME='2026-12-20 10:15:30' " + WRAPPER +
                              " --program " + PROGRAM + " top.bat; echo \\$? >code; stty -g >after; "
                              "printf ENDED; sleep 60";
        tmux("-f /dev/null new-session -d -x 80 -y 25 \"" + command + "\"");
        tmux("set-option -g mouse off");
        ASSERT_TRUE(wait_for("<< TOP >>")) << "no main screen";
    }
    void TearDown() override {
        tmux("kill-server");
        remove_tree(dir);
    }
    std::string tmux(const std::string& arguments) { return tmux_output(socket, arguments); }
    // The screen with its attributes, so that a highlight shows.
    std::string screen() { return tmux("capture-pane -p -e"); }
    bool wait_for(const std::string& text) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            if (screen().find(text) != std::string::npos) return true;
            usleep(20000);
        }
        return false;
    }
    // One key, and the screen's answer to it before the next.
    void key(const std::string& name, const std::string& then) {
        tmux("send-keys " + name);
        EXPECT_TRUE(wait_for(then)) << name << " gave no " << then;
    }
    void report(const std::string& bytes, const std::string& then) {
        tmux("send-keys -l '" + bytes + "'");
        EXPECT_TRUE(wait_for(then)) << "the click gave no " << then;
    }
    // The row the highlight is on, 0 for none: the line that holds reverse video.
    int lit_row() {
        std::string text = screen();
        size_t at = text.find(REVERSE);
        if (at == std::string::npos) return 0;
        int row = 1;
        for (size_t p = 0; p < at; ++p) row += text[p] == '\n';
        return row;
    }
    bool wait_lit(int row) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            if (lit_row() == row) return true;
            usleep(20000);
        }
        return false;
    }
    // After an entry: its RAN, then the menu drawn anew without it, which
    // the program shows only once it reads keys (a key sent before would be
    // type-ahead, dropped).
    void wait_menu_back(const std::string& title) {
        EXPECT_TRUE(wait_for("RAN")) << "the entry did not run";
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            std::string now = screen();
            if (now.find(title) != std::string::npos && now.find("RAN") == std::string::npos) return;
            usleep(20000);
        }
        ADD_FAILURE() << title << " did not come back";
    }
    // The menu titled title drawn anew: the text gone is gone from the screen.
    bool wait_drawn_without(const std::string& title, const std::string& gone) {
        for (long long deadline = pty_now_ms() + PTY_PATIENCE_MS; pty_now_ms() < deadline;) {
            std::string now = screen();
            if (now.find(title) != std::string::npos && now.find(gone) == std::string::npos) return true;
            usleep(20000);
        }
        return false;
    }
    std::string file(const std::string& name) { return read_file(dir + "/" + name); }
};

}  // namespace

TEST_F(Submenus, ThreeDeepWithKeysClicksEscAndOneCtrlC) {
    // Arrows and Enter: entry 1 of TOP lit on row 3, then chosen.
    key("Down", REVERSE);
    tmux("send-keys Down");
    ASSERT_TRUE(wait_lit(3));
    key("Enter", "<< ONE >>");
    // A click on ONE's entry 1 opens TWO.
    report(click(20, 3), "<< TWO >>");
    // The letters page by PgDn, B lit by the arrows, run by Enter; TWO comes
    // back after it, on its first page and plain.
    key("PgDn", "letter");
    key("Down", REVERSE);
    key("Down", REVERSE);
    tmux("send-keys Enter");
    wait_menu_back("<< TWO >>");
    EXPECT_EQ(file("ran"), "TWO-B\n");
    // Esc back to ONE, a right click back to TOP, each on the entry it opened
    // the submenu from: a click lights nothing, the arrows lit entry 1.
    key("Escape", "<< ONE >>");
    EXPECT_EQ(lit_row(), 0);
    report(click(40, 9, 2), "<< TOP >>");
    EXPECT_TRUE(wait_lit(3));
    // Enter on the entry left lit goes down again; a click on TOP's letters
    // page runs its B.
    key("Enter", "<< ONE >>");
    key("Escape", "<< TOP >>");
    key("Tab", "letter");
    tmux("send-keys -l '" + click(5, 3) + "'");
    wait_menu_back("<< TOP >>");
    EXPECT_EQ(file("ran"), "TWO-B\nTOP-B\n");
    // Three deep again, then one Ctrl-C: every menu ends, once.
    key("1", "<< ONE >>");
    key("1", "<< TWO >>");
    key("C-c", "ENDED");
    EXPECT_EQ(file("code"), "1\n");
    EXPECT_EQ(file("before"), file("after")) << "stty -g before and after";
    std::string shown = tmux("capture-pane -p");
    EXPECT_EQ(shown.find("<<"), std::string::npos) << "a clean screen:\n" << shown;
    EXPECT_EQ(shown.find("ENDED"), 0u) << "on the top row of a cleared screen:\n" << shown;
}

// Ctrl-C during an entry of the deepest menu reaches the shells of the
// blocks that opened it too; it must end that entry alone: one line about
// it, one key, the menu again, and Esc back through every level.
TEST_F(Submenus, CtrlCDuringAnEntryEndsThatEntryAloneThreeDeep) {
    key("1", "<< ONE >>");
    key("1", "<< TWO >>");
    key("2", "WAITING");
    key("C-c", "SIGINT");
    usleep(300000);   // a menu above that took it for its own would say so by now
    std::string paused = tmux("capture-pane -p");
    EXPECT_NE(paused.find("[2] wait: ended by SIGINT"), std::string::npos) << paused;
    EXPECT_EQ(paused.find("[1] open"), std::string::npos) << "a menu above paused too:\n" << paused;
    tmux("send-keys Space");
    EXPECT_TRUE(wait_drawn_without("<< TWO >>", "SIGINT")) << tmux("capture-pane -p");
    tmux("send-keys Escape");
    EXPECT_TRUE(wait_drawn_without("<< ONE >>", "SIGINT")) << tmux("capture-pane -p");
    tmux("send-keys Escape");
    EXPECT_TRUE(wait_drawn_without("<< TOP >>", "SIGINT")) << tmux("capture-pane -p");
    key("C-c", "ENDED");
    EXPECT_EQ(file("code"), "1\n");
    EXPECT_EQ(file("before"), file("after")) << "stty -g before and after";
}
