// The real program on a terminal that this test plays: answers to the probe
// in each combination with the output checked byte for byte, resizes and
// continues at each screen, keys of every dialect, ^Z and fg.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <string>
#include <vector>

#include "console/terminal_encoding.h"
#include "e2e_directory.h"
#include "e2e_endings.h"
#include "e2e_screen.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;
const std::string PROBE = "\x1b[01;01H\x1b[6n\xc2\xa2\x1b[6n\xe2\x96\xa0\x1b[6n";
const std::string CLEAR = attr_seq(ATTR_NORMAL) + "\x1b[2J";
const std::string FRAME_TOP = move_to(FRAME_LEFT, FRAME_TOP_ROW) + std::string(FRAME_RIGHT, '=');
// Greek, Cyrillic and the black square: East Asian Ambiguous, so the padding
// blanks of a narrow terminal show in the bytes. No idle countdown: the
// frame is the same bytes however often it is drawn.
const char MENU[] =
    "REM TITLE=\x83\xbf\x83\xc0 \x84\x40\x84\x41 \x81\xa1\r\n"
    ":0 zero\r\n"
    ":1 one\r\n"
    "REM 24\r\n"
    ":2 two\r\n"
    "REM ?=Words please\r\n"
    ":A alpha\r\n";
const char START[] = "2026-12-20 10:15:30";   // frozen: no tick after the first

enum Answer { NONE, UTF8_NARROW, UTF8_WIDE, SJIS };

std::string frozen_clock() { return std::string("FAKETIME=") + START; }

std::vector<std::string> environment(const std::string& locale) {
    return {"LD_PRELOAD=" + faketime_library(), frozen_clock(), "TZ=UTC", "LC_ALL=" + locale,
            "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

// The program's clock at a tenth of the machine's pace: its 100 ms for a
// sequence's next byte become 1 s, so bytes a test sends 50 ms apart stay one
// sequence however long a busy machine holds the test up.
std::vector<std::string> slow_clock() {
    std::vector<std::string> slow = environment("C.UTF-8");
    for (std::string& entry : slow)
        if (entry.rfind("FAKETIME=", 0) == 0) entry = std::string("FAKETIME=@") + START + " x0.1";
    return slow;
}

std::string converted(const std::string& sjis, bool wide) {
    sjis_set_ambiguous_wide(wide);
    SjisStream s{};
    std::string out(sjis_utf8_capacity(sjis.size()), '\0');
    size_t n = sjis_to_utf8(&s, reinterpret_cast<const unsigned char*>(sjis.data()), sjis.size(),
                            out.data());
    out.resize(n);
    return out;
}

// Replies to the probe's three reports as such a terminal would.
void answer(PtyRun& run, Answer kind) {
    if (kind == NONE) return;
    int cent = kind == SJIS ? 2 : 1;
    int square = kind == UTF8_NARROW ? 1 : 2;
    std::string reply = "\x1b[1;1R\x1b[1;" + std::to_string(1 + cent) + "R\x1b[1;" +
                        std::to_string(1 + cent + square) + "R";
    pty_send(run, reply);
}

void resize(PtyRun& run, int columns, int rows) {
    struct winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    ioctl(run.master, TIOCSWINSZ, &size);   // the kernel sends SIGWINCH
}

// Reads until nothing came for quiet_ms.
void settle(PtyRun& run, int quiet_ms = 300) {
    for (;;) {
        size_t before = run.output.size();
        pty_wait_for(run, "\x01never\x01", quiet_ms, before);
        if (run.output.size() == before) return;
    }
}

struct TerminalE2E : TemporaryDirectory {
    void SetUp() override {
        ASSERT_NE(faketime_library(), "") << "libfaketime is missing: install faketime";
        ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
        TemporaryDirectory::SetUp();
        write_file(dir + "/m.bat", MENU);
    }
    PtyRun start(const std::string& locale = "C.UTF-8") {
        PtyRun run = pty_start({PROGRAM, "m.bat"}, environment(locale), dir);
        EXPECT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << "no first frame";
        return run;
    }
    std::string launch_file() { return read_file(dir + "/_T.BAT"); }
    // The first frame as output that is no terminal gets it: the program's own bytes.
    std::string plain_frame(const std::string& setting = "LC_ALL=C") {
        std::string command = "sleep 1 | exec " + PROGRAM + " m.bat >frame.out";
        std::vector<std::string> env = environment("C");
        env.push_back(setting);
        PipedRun piped = run_piped({"/bin/sh", "-c", command}, env, dir, "");
        EXPECT_EQ(piped.code, 1);
        return read_file(dir + "/frame.out");
    }
};

}  // namespace

TEST_F(TerminalE2E, ProbeAnswersDecideTheOutputByteForByte) {
    // The main screen, then the first tick's clock and seconds.
    const std::string frame = plain_frame();
    const std::string clock = "\x1b[00m\x1b[13;02H";
    size_t tick_at = frame.find(clock, frame.find(clock) + 1);
    ASSERT_NE(tick_at, std::string::npos);
    const std::string screen = frame.substr(0, tick_at), tick = frame.substr(tick_at);
    auto in = [&](int form, const std::string& part) {
        return form == SJIS ? part : converted(part, form == UTF8_WIDE);
    };
    ASSERT_NE(in(UTF8_NARROW, frame), in(UTF8_WIDE, frame)) << "the fixture holds ambiguous characters";
    struct Case {
        const char* what;
        const char* locale;
        Answer kind;
        int guess, measured;
    } cases[] = {
        {"UTF-8 locale, UTF-8 narrow", "C.UTF-8", UTF8_NARROW, UTF8_NARROW, UTF8_NARROW},
        {"UTF-8 locale, ambiguous wide", "C.UTF-8", UTF8_WIDE, UTF8_NARROW, UTF8_WIDE},
        {"UTF-8 locale, not UTF-8", "C.UTF-8", SJIS, UTF8_NARROW, SJIS},
        {"UTF-8 locale, no answer", "C.UTF-8", NONE, UTF8_NARROW, UTF8_NARROW},
        {"C locale, UTF-8 narrow", "C", UTF8_NARROW, SJIS, UTF8_NARROW},
        {"C locale, ambiguous wide", "C", UTF8_WIDE, SJIS, UTF8_WIDE},
        {"C locale, like a Shift-JIS console", "C", SJIS, SJIS, SJIS},
        {"C locale, no answer", "C", NONE, SJIS, SJIS},
    };
    for (const Case& c : cases) {
        PtyRun run = pty_start({PROGRAM, "m.bat"}, environment(c.locale), dir);
        ASSERT_TRUE(pty_wait_for(run, PROBE, PTY_PATIENCE_MS)) << c.what;
        answer(run, c.kind);
        settle(run);
        kill(run.pid, SIGTERM);
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 128 + SIGTERM) << c.what;
        std::string first = PROBE + in(c.guess, screen);
        std::string end = EXIT_BELOW_FRAME;
        if (c.guess == c.measured) {
            EXPECT_EQ(run.output, first + in(c.guess, tick) + end) << c.what;
            continue;
        }
        // The answer came after the first tick, or before it.
        std::string redrawn = CLEAR + in(c.measured, screen) + in(c.measured, tick) + end;
        std::string late = first + in(c.guess, tick) + redrawn, early = first + redrawn;
        EXPECT_TRUE(run.output == late || run.output == early) << c.what;
    }
}

TEST_F(TerminalE2E, ResizeAtEachScreenRedrawsItAndTooSmallShowsANotice) {
    PtyRun run = start();
    struct Step {
        const char* screen;
        std::string keys;
        std::string shown;   // what the redraw at the full size holds
    } steps[] = {
        {"main screen", "", "<< "},
        {"calendar", "*6", "{21}"},
        {"back on the main screen", "q", "<< "},
        {"option input", "2ab", "=ab"},
    };
    for (const Step& s : steps) {
        pty_send(run, s.keys);
        settle(run, 200);
        size_t mark = run.output.size();
        resize(run, 60, 20);
        ASSERT_TRUE(pty_wait_for(run, "the terminal is 60x20, the menu needs 71x20", PTY_PATIENCE_MS, mark))
            << s.screen;
        mark = run.output.size();
        resize(run, 80, 25);
        ASSERT_TRUE(pty_wait_for(run, CLEAR, PTY_PATIENCE_MS, mark)) << s.screen;
        ASSERT_TRUE(pty_wait_for(run, s.shown, PTY_PATIENCE_MS, mark)) << s.screen;
        EXPECT_NE(run.output.find(FRAME_TOP, mark), std::string::npos) << s.screen;
    }
    // Typed while the notice showed: keys go on working.
    resize(run, 60, 20);
    settle(run, 200);
    pty_send(run, "c\r");
    EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
    EXPECT_EQ(launch_file(), "m.bat 2 abc\r\n");
}

TEST_F(TerminalE2E, ListingRedrawnAfterAResize) {
    PtyRun run = start();
    pty_send(run, "?");
    ASSERT_TRUE(pty_wait_for(run, " GO is ", PTY_PATIENCE_MS));
    size_t mark = run.output.size();
    resize(run, 100, 30);
    ASSERT_TRUE(pty_wait_for(run, " GO is ", PTY_PATIENCE_MS, mark));
    EXPECT_NE(run.output.find(CLEAR, mark), std::string::npos);
    pty_send(run, "x");
    ASSERT_TRUE(pty_wait_for(run, "Raduze", PTY_PATIENCE_MS, mark));
    pty_send(run, "x");
    ASSERT_TRUE(pty_wait_for(run, FRAME_TOP, PTY_PATIENCE_MS, run.output.size()));
    kill(run.pid, SIGTERM);
    pty_finish(run, PTY_PATIENCE_MS);
}

TEST_F(TerminalE2E, ArrowAndFunctionKeysOfEachDialect) {
    struct Case {
        const char* dialect;
        std::string right, down, page_up, year_up;   // no year_up: the console's own Shift+PgUp
    } cases[] = {
        {"xterm", "\x1b[C", "\x1b[B", "\x1b[5~", "\x1b[5;5~"},
        {"xterm application mode", "\x1bOC", "\x1bOB", "\x1b[5~", "\x1b[5;2~"},
        {"linux console", "\x1b[C", "\x1b[B", "\x1b[5~", ""},
        {"rxvt with Shift", "\x1b[c", "\x1b[b", "\x1b[5~", "\x1b[5$"},
        {"tmux", "\x1b[C", "\x1b[B", "\x1b[5~", "\x1b[5;5~"},
    };
    for (const Case& c : cases) {
        PtyRun run = start();
        pty_send(run, "*");
        ASSERT_TRUE(pty_wait_for(run, "Calender system", PTY_PATIENCE_MS)) << c.dialect;
        size_t mark = run.output.size();
        pty_send(run, c.right + c.down);   // 20 December, a day on, a week on
        ASSERT_TRUE(pty_wait_for(run, "{28}", PTY_PATIENCE_MS, mark)) << c.dialect;
        mark = run.output.size();
        pty_send(run, c.page_up);
        ASSERT_TRUE(pty_wait_for(run, "2026-11-28", PTY_PATIENCE_MS, mark)) << c.dialect;
        if (!c.year_up.empty()) {
            mark = run.output.size();
            pty_send(run, c.year_up);
            ASSERT_TRUE(pty_wait_for(run, "2025-11-28", PTY_PATIENCE_MS, mark)) << c.dialect;
        }
        pty_send(run, "q");   // any other key leaves
        ASSERT_TRUE(pty_wait_for(run, "{20}", PTY_PATIENCE_MS, mark)) << c.dialect;
        mark = run.output.size();
        pty_send(run, "2");
        ASSERT_TRUE(pty_wait_for(run, "Words", PTY_PATIENCE_MS, mark)) << c.dialect;
        // Arrows, Home, End, Insert, F-keys: ignored; Delete erases like DEL.
        pty_send(run, "ab" + c.right + "\x1b[D\x1b[H\x1b[4~\x1b[2~\x1bOP\x1b[[A\x1b[24~" + "c" +
                          "\x1b[3~" + "d\r");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << c.dialect;
        EXPECT_EQ(launch_file(), "m.bat 2 abd\r\n") << c.dialect;
    }
}

TEST_F(TerminalE2E, LoneEscapeAndSplitSequences) {
    {   // ESC [ and A 50 ms later: one key, Up, ignored by the option input
        PtyRun run = pty_start({PROGRAM, "m.bat"}, slow_clock(), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS));
        pty_send(run, "2ab");
        ASSERT_TRUE(pty_wait_for(run, "=ab", PTY_PATIENCE_MS));
        pty_send(run, "\x1b[");
        usleep(50000);
        pty_send(run, "A");
        usleep(50000);
        pty_send(run, "\x1b[1");
        usleep(50000);
        pty_send(run, "5~c\r");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
        EXPECT_EQ(launch_file(), "m.bat 2 abc\r\n");
    }
    {   // ESC, then '[' once the ESC has cancelled: two keys; 'A' chooses A
        PtyRun run = start();
        pty_send(run, "2ab");
        ASSERT_TRUE(pty_wait_for(run, "=ab", PTY_PATIENCE_MS));
        size_t mark = run.output.size();
        pty_send(run, "\x1b");
        ASSERT_TRUE(pty_wait_for(run, FRAME_TOP, PTY_PATIENCE_MS, mark)) << "the lone ESC cancelled";
        pty_send(run, "[");
        settle(run, 200);
        pty_send(run, "A");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0);
        EXPECT_EQ(launch_file(), "m.bat A \r\n");
    }
}

// Cut after the introducer, or inside a cursor report, and the tail sent
// later: the tail is never a key, on the main screen, in the calendar or in
// the option input. On the slow clock the second in which a cut-off tail is
// dropped is 10 s: a tail sent 3 s later is cut off and dropped however long
// a busy machine holds either side up.
TEST_F(TerminalE2E, ASequenceCutOffDropsItsTailOnEveryScreen) {
    struct Case {
        const char* what;
        std::string before, head, tail, after, launched;
    } cases[] = {
        {"main screen, ESC [ | A", "", "\x1b[", "A", "1", "m.bat 1 \r\n"},
        {"main screen, ESC [ 1 | 5;2~", "", "\x1b[1", "5;2~", "1", "m.bat 1 \r\n"},
        {"main screen, a report cut", "", "\x1b[1;", "2R", "1", "m.bat 1 \r\n"},
        {"calendar, ESC [ [ | A", "*", "\x1b[[", "A", "6", ""},
        {"option input, ESC [ | A", "2ab", "\x1b[", "A", "c\r", "m.bat 2 abc\r\n"},
    };
    for (const Case& c : cases) {
        PtyRun run = pty_start({PROGRAM, "m.bat"}, slow_clock(), dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.what;
        pty_send(run, c.before);
        settle(run, 200);
        pty_send(run, c.head);
        usleep(3000000);
        pty_send(run, c.tail);
        settle(run, 300);
        size_t mark = run.output.size();
        pty_send(run, c.after);
        if (c.launched.empty()) {   // the calendar is still open: 6 moves its cursor
            EXPECT_TRUE(pty_wait_for(run, "{21}", PTY_PATIENCE_MS, mark)) << c.what;
            kill(run.pid, SIGTERM);
            pty_finish(run, PTY_PATIENCE_MS);
            continue;
        }
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << c.what;
        EXPECT_EQ(launch_file(), c.launched) << c.what;
    }
}

// ^Z gives the shell its terminal as it was, with its lines below the frame;
// fg takes the terminal back and redraws the screen that was showing, the
// main screen or the calendar at its cursor, without a key.
TEST_F(TerminalE2E, SuspendGivesTheShellItsTerminalAndFgRedrawsWithoutAKey) {
    const std::string fresh = fresh_terminal_mode();
    PtyRun shell = pty_start({"/bin/sh", "-i"}, {"TZ=UTC", "PS1=$ ", "ENV=", "LC_ALL=C.UTF-8"}, dir);
    ASSERT_TRUE(pty_wait_for(shell, "$ ", PTY_PATIENCE_MS));
    pty_send(shell, PROGRAM + " m.bat\r");
    ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, PTY_PATIENCE_MS));
    // ^Z and fg on the screen showing: afterwards it shows again, whole.
    auto stop_and_continue = [&](const std::string& shown) {
        size_t mark = shell.output.size();
        ASSERT_TRUE(pty_suspend(shell, PTY_PATIENCE_MS));
        EXPECT_EQ(terminal_mode(shell.master), fresh);
        // The shell's "Stopped" line and prompt go below the frame, not where
        // the program's cursor was.
        EXPECT_NE(shell.output.find(EXIT_BELOW_FRAME, mark), std::string::npos);
        mark = shell.output.size();
        pty_send(shell, "fg\r");
        ASSERT_TRUE(pty_wait_for(shell, CLEAR, PTY_PATIENCE_MS, mark)) << "cleared after fg";
        ASSERT_TRUE(pty_wait_for(shell, shown, PTY_PATIENCE_MS, mark));
        EXPECT_NE(shell.output.find(FRAME_TOP, mark), std::string::npos);
        EXPECT_FALSE(echo_is_on(shell.master)) << "raw again";
    };
    {
        SCOPED_TRACE("main screen");
        stop_and_continue(SECONDS_CELL);
    }
    if (HasFatalFailure()) return;
    // The shell hands the program the harness's fixed clock: Sunday 20 December 2026.
    size_t before_calendar = shell.output.size();
    pty_send(shell, "*");
    ASSERT_TRUE(pty_wait_for(shell, "Calender system", PTY_PATIENCE_MS, before_calendar));
    ASSERT_TRUE(pty_wait_for(shell, "{20}", PTY_PATIENCE_MS, before_calendar)) << "the calendar opens on today";
    size_t before_move = shell.output.size();
    pty_send(shell, "6");
    ASSERT_TRUE(pty_wait_for(shell, "{21}", PTY_PATIENCE_MS, before_move)) << "the cursor moved a day on";
    {
        SCOPED_TRACE("calendar at its cursor");
        stop_and_continue("{21}");
    }
    if (HasFatalFailure()) return;
    // Keys go on working: back to the main screen, the redraw key repaints
    // it, a choice ends the program. The clock's tick after the frame shows
    // that the key was dealt with (type-ahead until then is dropped).
    for (const char* key : {"q", "@"}) {
        size_t mark = shell.output.size();
        pty_send(shell, key);
        ASSERT_TRUE(pty_wait_for(shell, FRAME_TOP, PTY_PATIENCE_MS, mark)) << key;
        ASSERT_TRUE(pty_wait_for(shell, SECONDS_CELL, PTY_PATIENCE_MS,
                                 shell.output.find(FRAME_TOP, mark))) << key;
    }
    pty_send(shell, "0");
    ASSERT_TRUE(pty_wait_for(shell, "$ ", PTY_PATIENCE_MS, shell.output.size()));
    EXPECT_EQ(launch_file(), "m.bat 0 \r\n");
    EXPECT_EQ(terminal_mode(shell.master), fresh);
    pty_send(shell, "exit\r");
    EXPECT_EQ(pty_finish(shell, PTY_PATIENCE_MS), 0);
}

// Through the wrapper: the first start asks the terminal, the next ones are
// handed what it found and ask nothing; the words typed at the option input
// reach the entry in the terminal's own encoding, whatever the locale says.
TEST_F(TerminalE2E, WrapperHandsTheFindingOnAndWordsKeepTheTerminalsEncoding) {
    const std::string WRAPPER = std::string(RUXMENU_RUN_BINARY);
    const std::string TOKYO_UTF8 = "\xe6\x9d\xb1\xe4\xba\xac", TOKYO_SJIS = "\x93\x8c\x8b\x9e";
    write_file(dir + "/w.bat",
               "REM TITLE=words\r\n"
               ":1 words\r\n"
               "REM ?=Type words\r\n"
               "printf %s \"$1\" >words.out\r\n"
               ":9 quit\r\n"
               "exit 99\r\n");
    struct Case {
        const char* what;
        const char* locale;
        Answer kind;
        std::string typed, received;
    } cases[] = {
        {"a UTF-8 terminal under C", "C", UTF8_NARROW, TOKYO_UTF8, TOKYO_UTF8},
        {"a Shift-JIS terminal under a UTF-8 locale", "C.UTF-8", SJIS, TOKYO_SJIS, TOKYO_SJIS},
        {"a terminal that never answers, under C", "C", NONE, TOKYO_SJIS, TOKYO_SJIS},
        // The euro sign and an emoji have no Shift-JIS form: one '?' each.
        {"characters without a Shift-JIS form", "C.UTF-8", UTF8_NARROW,
         "a\xe2\x82\xac" "b" "\xf0\x9f\x98\x80" "c", "a?b?c"},
    };
    for (const Case& c : cases) {
        std::remove((dir + "/words.out").c_str());
        PtyRun run = pty_start({WRAPPER, "--program", PROGRAM, "w.bat"},
                               environment(c.locale), dir);
        ASSERT_TRUE(pty_wait_for(run, PROBE, PTY_PATIENCE_MS)) << c.what;
        answer(run, c.kind);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.what;
        pty_send(run, "1");
        ASSERT_TRUE(pty_wait_for(run, "Type words", PTY_PATIENCE_MS)) << c.what;
        size_t mark = run.output.size();
        pty_send(run, c.typed + "\r");
        // The entry has run and the menu is back: its second start.
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS, mark)) << c.what;
        EXPECT_EQ(read_file(dir + "/words.out"), c.received) << c.what;
        EXPECT_EQ(run.output.find("\x1b[6n", mark), std::string::npos) << c.what << ": asked again";
        pty_send(run, "9");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << c.what;
    }
}

// A terminal that cannot place the cursor gets one plain line and exit code
// 1: no question, no mouse request, no frame, not one escape byte, and its
// mode as before; redirected output still gets the screen's bytes.
TEST_F(TerminalE2E, ADumbTerminalGetsOneLineAndNoScreen) {
    const std::string fresh = fresh_terminal_mode();
    for (const char* locale : {"C", "C.UTF-8"}) {
        std::vector<std::string> env = environment(locale);
        env.push_back("TERM=dumb");
        PtyRun run = pty_start({PROGRAM, "m.bat"}, env, dir);
        EXPECT_EQ(pty_wait_exit(run.pid, PTY_PATIENCE_MS), 1) << locale;
        EXPECT_EQ(terminal_mode(run.master), fresh) << locale;
        run.pid = -1;   // reaped: pty_finish only drains the terminal
        pty_finish(run, PTY_PATIENCE_MS);
        EXPECT_EQ(run.output, "ruxmenu: the menu needs a screen terminal; TERM=dumb cannot place the cursor\r\n")
            << locale;
        EXPECT_EQ(launch_file(), "") << locale;
    }
    const std::string frame = plain_frame();
    EXPECT_NE(frame.find(SECONDS_CELL), std::string::npos);
    EXPECT_EQ(plain_frame("TERM=dumb"), frame) << "output not a terminal: the screen as ever";
}

// A finding handed over stands for the probe: no question, the form it
// names from the first frame on.
TEST_F(TerminalE2E, AHandedFindingIsNeverAsked) {
    const std::string frame = plain_frame();
    const std::string top = frame.substr(0, frame.find(SECONDS_CELL));
    struct Case {
        const char* what;
        std::string setting;
        int form;
    } cases[] = {
        {"utf8 under C", "RUXMENU_TERMINAL=utf8", UTF8_NARROW},
        {"utf8-wide under C", "RUXMENU_TERMINAL=utf8-wide", UTF8_WIDE},
        {"none under C", "RUXMENU_TERMINAL=none", SJIS},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = environment("C");
        env.push_back(c.setting);
        PtyRun run = pty_start({PROGRAM, "m.bat"}, env, dir);
        ASSERT_TRUE(pty_wait_for(run, SECONDS_CELL, PTY_PATIENCE_MS)) << c.what;
        pty_send(run, "0");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 0) << c.what;
        std::string expected = c.form == SJIS ? top : converted(top, c.form == UTF8_WIDE);
        EXPECT_EQ(run.output.find(expected), 0u) << c.what << first_difference(run.output, expected);
        EXPECT_EQ(run.output.find("\x1b[6n"), std::string::npos) << c.what;
    }
}
