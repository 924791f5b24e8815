// The terminal as it is: keys sent as escape sequences, the probe of how the
// terminal draws, redraws after a resize or a continue, the too-small notice,
// where the cursor goes on the way out, and texts from files kept harmless.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

using namespace std::string_literals;

// Kept at file scope because fake_run is handed a plain function without arguments, so
// read_all_keys has no other place to leave its result.
std::vector<int> keys_read;
void read_all_keys() {
    // The loop has no exit of its own: it stops when something inside read_key leaves it and
    // fake_run hands control back. That is why each key is stored at once in keys_read rather than
    // returned.
    for (;;) keys_read.push_back(read_key());
}

// Keys read from bytes that all arrive at once.
std::vector<int> keys_of(const std::string& bytes) {
    // The vector is shared by all cases, so it is emptied before a run; otherwise the keys of the
    // previous case would lead the result.
    keys_read.clear();
    fake_keys(bytes);
    fake_run(read_all_keys);
    return keys_read;
}

// The entries are spread over two pages: 0 and 1 stand on the first, and a Tab brings up A and B.
// The "?=" line follows B and gives it an option prompt, so pressing B opens the option input,
// while 0 and 1 launch at once.
const char MENU[] =
    "REM TITLE=Terminal\r\n"
    ":0 Zero\r\n"
    ":1 One\r\n"
    ":A Alpha\r\n"
    ":B Bravo\r\n"
    "REM ?=Words please\r\n";

// The probe every start on a terminal sends first; the clear and the top
// bar that begin every full redraw.
const char PROBE[] = "\x1b[01;01H\x1b[6n\xc2\xa2\x1b[6n\xe2\x96\xa0\x1b[6n";
// A redraw writes this pair and the first draw does not, so counting it gives the number of
// redraws. It contains the attribute reset, so a bare "\x1b[2J" elsewhere would not match.
const std::string CLEAR = attr_seq(ATTR_NORMAL) + "\x1b[2J";
// The first draw and each full redraw write this bar once, so a run with one redraw shows it twice
// and CLEAR once.
const std::string FRAME_TOP = move_to(FRAME_LEFT, FRAME_TOP_ROW) + std::string(FRAME_RIGHT, '=');

size_t count_of(const std::string& hay, const std::string& needle) {
    return find_all(hay, needle).size();
}

// Looks from the end, so that a test judges the state drawn last and not an earlier one. A missing
// mark gives an empty string; a later find in it then fails, which makes a screen that never
// opened count as a failure.
std::string after_last(const std::string& out, const std::string& mark) {
    size_t at = out.rfind(mark);
    return at == std::string::npos ? std::string() : out.substr(at + mark.size());
}

// The whole program in a temporary directory with the menu above.
class Terminal : public TemporaryDirectory {
protected:
    // The base class and enter() come first because menu.bat is written by a relative name. The
    // clock stands at twenty past, away from the full hour at which the chime sounds. alarm() ends
    // the whole test process by SIGALRM after 60 seconds if a run hangs, and each new call
    // replaces the one before.
    void SetUp() override {
        TemporaryDirectory::SetUp();
        enter();
        write_file("menu.bat", MENU);
        fake_set_clock(2026, 12, 20, 10, 20, 0);
        fake_set_idle_limit(3000);
        alarm(60);
    }
    // What one run leaves behind that the next must not inherit.
    static void fresh() {
        // The program keeps its options in globals, so a test that starts it several times must
        // put them back: /B= moves the base point, a Tab changes the page, /CH=0 silences the
        // chime. The launch file is removed so that "<missing>" speaks of the coming run.
        // Terminal, locale form, probe answer and environment are left as they are, so a test may
        // set those before or after this call.
        fake_set_clock(2026, 12, 20, 10, 20, 0);
        fake_clear_output();
        std::filesystem::remove("_T.BAT");
        base_column = base_row = 0;
        menu_file_name = nullptr;
        opened_menu_file_name = nullptr;
        launch_file_path = nullptr;
        schedule_file_name = nullptr;
        current_page = 0;
        chime_enabled = true;
    }
    // Extra arguments go between the program name and menu.bat, and the result is the program's
    // exit code. Tests that need another menu file or another program path call fake_run_entry
    // themselves.
    int run(std::vector<std::string> extra = {}) {
        std::vector<std::string> arguments = {"ruxmenu"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        arguments.push_back("menu.bat");
        return fake_run_entry(arguments);
    }
    // When nothing was launched the file does not exist and the result is the text "<missing>",
    // which the tests compare against directly.
    static std::string launch_file() { return file_bytes("_T.BAT"); }
};

}  // namespace

// ---- keys ----

TEST(Keys, SequencesOfEveryDialectBecomeOneKey) {
    // The bytes of a row arrive together, so timing plays no part here. Modifiers are dropped
    // except where a key of its own exists: "\x1b[1;5A" is Ctrl with Up and gives KEY_UP, but
    // "\x1b[5;5~" is Ctrl with PgUp and gives KEY_CTRL_PAGE_UP. A literal such as "\x1b" "0" is
    // split because a hex escape swallows all hex digits that follow it.
    struct Case {
        const char* dialect;
        std::string bytes;
        std::vector<int> keys;
    } cases[] = {
        {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
        {"xterm application cursor", "\x1bOA\x1bOB\x1bOC\x1bOD",
         {KEY_UP, KEY_DOWN, KEY_RIGHT, KEY_LEFT}},
        {"xterm Home End", "\x1b[H\x1b[F\x1bOH\x1bOF", {KEY_HOME, KEY_END, KEY_HOME, KEY_END}},
        {"xterm with modifiers", "\x1b[1;5A\x1b[1;2D\x1b[5;5~\x1b[1;2P",
         {KEY_UP, KEY_LEFT, KEY_CTRL_PAGE_UP, KEY_F1}},
        {"xterm editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {KEY_INSERT, KEY_DELETE, KEY_PAGE_UP, KEY_PAGE_DOWN}},
        {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {KEY_F1, KEY_F2, KEY_F3, KEY_F4}},
        {"xterm F5-F12", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
         {KEY_F5, KEY_F6, KEY_F7, KEY_F8, KEY_F9, KEY_F10, KEY_F11, KEY_F12}},
        {"linux console F1-F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
         {KEY_F1, KEY_F2, KEY_F3, KEY_F4, KEY_F5}},
        {"linux console and tmux Home End", "\x1b[1~\x1b[4~", {KEY_HOME, KEY_END}},
        {"rxvt Home End F1-F4", "\x1b[7~\x1b[8~\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
         {KEY_HOME, KEY_END, KEY_F1, KEY_F2, KEY_F3, KEY_F4}},
        {"rxvt with Shift and Ctrl", "\x1b[2$\x1b[5^\x1b[3@\x1b[a\x1bOd",
         {KEY_INSERT, KEY_CTRL_PAGE_UP, KEY_DELETE, KEY_UP, KEY_LEFT}},
        {"other sequences", "\x1b[200~\x1b[I\x1b[?1;2c\x1b[99~\x1bOx",
         {KEY_OTHER_SEQUENCE, KEY_OTHER_SEQUENCE, KEY_OTHER_SEQUENCE, KEY_OTHER_SEQUENCE,
          KEY_OTHER_SEQUENCE}},
        {"Alt with a key", "\x1bx\x1b" "0", {KEY_OTHER_SEQUENCE, KEY_OTHER_SEQUENCE}},
        {"a cursor report is no key", "a\x1b[3;5Rb", {'a', 'b'}},
        {"an old-style mouse report is no key", "a\x1b[M 05\x1b[M#05b", {'a', 'b'}},
        {"ESC before a sequence", "\x1b\x1b[A", {0x1B, KEY_UP}},
        {"ESC before a control byte", "\x1b\r", {0x1B, '\r'}},
        {"a broken sequence leaves the breaking byte", "\x1b[1\r", {'\r'}},
        {"bytes around", "3\x1b[D4", {'3', KEY_LEFT, '4'}},
    };
    // Comparing the whole vector also catches surplus keys: a cursor report between 'a' and 'b'
    // must leave exactly those two. The dialect is printed on failure because the raw bytes would
    // be hard to read.
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), c.keys) << c.dialect;
}

// The rows hold the waiting times from both sides. A rest that comes 50 ms after ESC still joins
// it, while 200 ms after a lone ESC it is a key of its own. Once "ESC [" has begun, a rest after
// 300 ms is thrown away, and after 2000 ms it is typed text again.
TEST(Keys, TimingDecidesBetweenALoneEscapeAndASequence) {
    struct Case {
        const char* what;
        std::vector<std::pair<long long, std::string>> arrivals;
        std::vector<int> keys;
    } cases[] = {
        {"a lone ESC", {{1000, "\x1b"}}, {0x1B}},
        {"ESC, then '[' 200 ms later: two keys", {{1000, "\x1b"}, {1200, "["}}, {0x1B, '['}},
        {"ESC [ then A 50 ms later", {{1000, "\x1b["}, {1050, "A"}}, {KEY_UP}},
        {"ESC [1 then 5~ 50 ms later", {{1000, "\x1b[1"}, {1050, "5~"}}, {KEY_F5}},
        {"ESC then [A 50 ms later", {{1000, "\x1b"}, {1050, "[A"}}, {KEY_UP}},
        {"ESC [ cut off, A 300 ms later is dropped", {{1000, "\x1b["}, {1300, "A"}, {1400, "3"}},
         {'3'}},
        {"ESC [1 cut off, 5~ 300 ms later is dropped", {{1000, "\x1b[1"}, {1300, "5~"}, {1400, "3"}},
         {'3'}},
        {"a key long after a cut-off sequence counts", {{1000, "\x1b["}, {3000, "A"}}, {'A'}},
    };
    for (const Case& c : cases) {
        keys_read.clear();
        // Arrival times count in milliseconds from the clock set here, so it is set anew for each
        // case and before its keys are queued.
        fake_set_clock(2026, 12, 20, 10, 0, 0);
        // The bytes of one arrival share one time and so come in together. They are taken as
        // unsigned char so that a byte above 0x7F would not turn negative.
        for (auto& [at, bytes] : c.arrivals)
            for (unsigned char b : bytes) fake_key_at(at, b);
        fake_run(read_all_keys);
        EXPECT_EQ(keys_read, c.keys) << c.what;
    }
}

// ---- the calendar and the option input ----

// Home goes to the day it is pressed on, not to the day the calendar opened.
TEST_F(Terminal, HomeAfterMidnightIsTheNewDay) {
    fresh();
    // Two seconds before midnight, the calendar opens on the 20th. The 4 moves the cursor back to
    // the 19th, so Home has to jump two days; going to the day of opening would show the 20th
    // instead.
    fake_set_clock(2026, 12, 20, 23, 59, 58);
    fake_key_at(500, '*');
    fake_key_at(700, '4');   // the 19th
    // The s suffix makes the literal a std::string. Looping over the bare literal would also send
    // its terminating zero byte as a key.
    for (unsigned char b : "\x1b[H"s) fake_key_at(3000, b);   // 00:00:01 on the 21st
    EXPECT_EQ(run(), EXIT_BREAK);
    std::string calendar = after_last(fake_output(), "Calender system");
    // The date is written straight after this cursor move, so the ten characters behind its last
    // occurrence are the day selected at the end. The check for the 19th further down proves that
    // the cursor had really left the opening day before Home was pressed.
    const std::string header = locate_seq(CALENDAR_GRID_COLUMN, CALENDAR_GRID_ROW);
    size_t last = calendar.rfind(header);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(calendar.substr(last + header.size(), 10), "2026-12-21");
    EXPECT_NE(calendar.find(header + "2026-12-19"), std::string::npos);
}

TEST_F(Terminal, CalendarMovesOnArrowsPageKeysAndHome) {
    struct Case {
        std::string keys;
        const char* selected;   // the cursor day in braces, last drawn
    } cases[] = {
        {"\x1b[C\x1b[C", "{22}"},      // Right: a day on
        {"\x1b[D", "{19}"},            // Left: a day back
        {"\x1b[B", "{27}"},            // Down: a week on
        {"\x1bOA", "{13}"},           // Up: a week back
        {"\x1b[6~\x1b[6~", "{20}"},    // PgDn twice: 20 February
        {"\x1b[5~\x1b[D\x1b[H", "{20}"},   // PgUp, Left, Home: today again
    };
    for (const Case& c : cases) {
        fresh();
        fake_key_at(1000, '*');
        // All bytes of a case arrive at one time, so two arrows in a row also test that one
        // sequence ends exactly where the next begins.
        for (unsigned char b : c.keys) fake_key_at(1100, b);
        EXPECT_EQ(run(), EXIT_BREAK);
        std::string out = fake_output();
        std::string calendar = after_last(out, "Calender system");
        ASSERT_FALSE(calendar.empty()) << c.keys;
        EXPECT_NE(calendar.find(c.selected), std::string::npos) << c.keys;
        // The title is written when the calendar opens and not when the cursor moves, so a single
        // title means it was opened once and redrawn in place. A key without a meaning there would
        // close it.
        EXPECT_EQ(count_of(out, "Calender system"), 1u) << "no key left the calendar";
    }
}

TEST_F(Terminal, OptionInputIgnoresSequencesAndDeleteErases) {
    fake_key_at(1000, 'B');
    // Traced: "ab" is typed, Left is ignored, "c" is typed and Delete takes it away, Right, Home
    // and F5 are ignored, "d" follows and Enter launches. That leaves "abd".
    for (unsigned char b : "ab\x1b[Dc\x1b[3~\x1b[C\x1bOH\x1b[15~d\r"s) fake_key_at(1100, b);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(launch_file(), "menu.bat B abd\r\n");
}

// The main loop polls between its waits: a poll that brings nothing in the
// pause of a sequence cut off must not let its tail through as keys, on any
// screen; after the orphan bound the tail is typed text again.
TEST_F(Terminal, ATailOfACutOffSequenceIsDroppedOnEveryScreen) {
    // Head and tail together form one whole sequence, cut at a different depth in each row:
    // "\x1b[1" with "1;2~" is a function key with a modifier, and "\x1b[1;" with "1R" is a cursor
    // report. The tails hold characters that mean something as typed keys, so a leak shows.
    struct Split {
        std::string head, tail;
    } splits[] = {
        {"\x1b[", "A"}, {"\x1bO", "A"}, {"\x1b[1", "1;2~"}, {"\x1b[1;", "1R"}, {"\x1b[[", "A"},
    };
    struct Screen {
        const char* name;
        std::string before, after;   // keys before the split, and after it
    } screens[] = {
        {"main screen", "", ""},
        {"calendar", "*", "6"},       // still open: 6 moves the cursor to the 21st
        {"option input", "Bxy", "\r"},
    };
    // Three screens, five splits and six pauses make 90 runs of the whole program, which is why
    // each begins with fresh(). The keys before the split come at 1000 ms, the head at 1500, the
    // tail after the pause, and the closing keys 300 ms after the tail.
    for (const Screen& screen : screens)
        for (const Split& split : splits)
            for (int pause : {150, 300, 600, 900, 1100, 1200}) {
                fresh();
                long long at = 1000;
                for (unsigned char b : screen.before) fake_key_at(at, b);
                at += 500;
                for (unsigned char b : split.head) fake_key_at(at, b);
                at += pause;
                for (unsigned char b : split.tail) fake_key_at(at, b);
                for (unsigned char b : screen.after) fake_key_at(at + 300, b);
                int code = run();
                std::string what = std::string(screen.name) + ": " +
                                   testing::PrintToString(split.head + "|" + split.tail) +
                                   " after " + std::to_string(pause) + " ms";
                // The orphan bound lies between the last two pauses: at 1100 ms the tail must
                // still vanish, at 1200 ms it must count as typed. A change of that bound in the
                // program has to be followed here.
                bool dropped = pause <= 1100;
                // On the main screen the first character of the tail already launches and ends the
                // run, so "1;2~" gives entry 1 and the rest is never read. "A" launches although
                // the first page is showing, since an entry's key works from either page.
                std::string text = dropped ? "" : split.tail.substr(0, 1);
                if (screen.before.empty()) {
                    EXPECT_EQ(code, dropped ? EXIT_BREAK : 0) << what;
                    EXPECT_EQ(launch_file(), dropped ? "<missing>" : "menu.bat " + text + " \r\n") << what;
                } else if (screen.before == "*") {
                    if (!dropped) continue;   // the tail's key leaves the calendar
                    std::string calendar = after_last(fake_output(), "Calender system");
                    EXPECT_NE(calendar.find("{21}"), std::string::npos) << what;
                    EXPECT_EQ(count_of(fake_output(), "Calender system"), 1u) << what;
                } else {
                    EXPECT_EQ(code, 0) << what;
                    // The option input takes each character as text, so here the whole tail
                    // appears: "xy" and "1;2~" give "xy1;2~".
                    EXPECT_EQ(launch_file(), "menu.bat B xy" + (dropped ? "" : split.tail) + "\r\n")
                        << what;
                }
            }
}

// An old-style mouse report (ESC [ M and three bytes, from a terminal that
// has no SGR form) is no text on any screen, whole or split across reads:
// the bytes " 05" of a press below the frame would be the key of entry 0.
TEST_F(Terminal, AnOldStyleMouseReportIsNoTextOnAnyScreen) {
    // Each byte after ESC [ M holds its value plus 32: '0' is 48 and gives column 16, '5' is 53
    // and gives row 21. The first byte is the button: a blank is 0, the left button pressed, and
    // '#' is 35, so 3, a release.
    const std::string click = "\x1b[M 05\x1b[M#05";   // column 16, row 21: pressed, released
    // The report is sent whole, then cut among its three data bytes, then cut inside the
    // introducer and between ESC and '['. The second and third forms need the reader to remember
    // how many data bytes are still due.
    const std::vector<std::vector<std::string>> splits = {
        {click}, {"\x1b[M", " 0", "5\x1b[M#", "0", "5"}, {"\x1b[", "M 05\x1b", "[M#05"}};
    // The keys afterwards lead each screen back to a launch, which shows that no byte of the click
    // was used up as a key. In the calendar 6 moves the cursor, x closes it and 1 launches; the
    // listing needs two keys because the calendar help follows it.
    struct Screen {
        const char* name;
        std::string before, after, launch;
    } screens[] = {
        {"main screen", "", "1", "menu.bat 1 \r\n"},
        {"option input", "Bxy", "\r", "menu.bat B xy\r\n"},
        {"calendar", "*", "6x1", "menu.bat 1 \r\n"},
        {"help", "\x1bOP", "x1", "menu.bat 1 \r\n"},
        {"listing", "?", "xy1", "menu.bat 1 \r\n"},
    };
    for (const Screen& screen : screens)
        for (size_t split = 0; split < splits.size(); split++) {
            fresh();
            long long at = 1000;
            for (unsigned char b : screen.before) fake_key_at(at, b);
            at += 500;
            for (const std::string& piece : splits[split]) {
                for (unsigned char b : piece) fake_key_at(at, b);
                // Pieces come 30 ms apart, close enough for the reader to join them to one report.
                at += 30;
            }
            // Here the time grows with each key, so every screen is drawn before the next key
            // arrives.
            for (unsigned char b : screen.after) fake_key_at(at += 300, b);
            std::string what = std::string(screen.name) + ", split " + std::to_string(split);
            EXPECT_EQ(run(), 0) << what;
            EXPECT_EQ(launch_file(), screen.launch) << what;
            if (screen.before == "*") {
                EXPECT_NE(after_last(fake_output(), "Calender system").find("{21}"), std::string::npos) << what;
            }
        }
}

// ---- the probe ----

TEST_F(Terminal, ProbeAnswerSetsTheOutputFormAndRedrawsOnlyWhenItDiffers) {
    // The locale gives the first guess and the terminal's answer corrects it. A redraw is due only
    // if the two differ: a Shift-JIS guess with a UTF-8 answer redraws once, the same guess with a
    // Shift-JIS answer not at all, and silence leaves the guess in force.
    struct Case {
        const char* what;
        int locale_form;
        FakeAnswer answer;
        int form;
        size_t redraws;
    } cases[] = {
        {"UTF-8 locale, UTF-8 narrow terminal", OUTPUT_UTF8, ANSWER_UTF8_NARROW, OUTPUT_UTF8, 0},
        {"UTF-8 locale, ambiguous-wide terminal", OUTPUT_UTF8, ANSWER_UTF8_WIDE, OUTPUT_UTF8_WIDE,
         1},
        {"UTF-8 locale, Shift-JIS terminal", OUTPUT_UTF8, ANSWER_SJIS, OUTPUT_SJIS, 1},
        {"UTF-8 locale, no answer", OUTPUT_UTF8, ANSWER_NONE, OUTPUT_UTF8, 0},
        {"C locale, UTF-8 terminal", OUTPUT_SJIS, ANSWER_UTF8_NARROW, OUTPUT_UTF8, 1},
        {"C locale, Shift-JIS terminal", OUTPUT_SJIS, ANSWER_SJIS, OUTPUT_SJIS, 0},
        {"C locale, no answer", OUTPUT_SJIS, ANSWER_NONE, OUTPUT_SJIS, 0},
    };
    for (const Case& c : cases) {
        fake_set_terminal(true);
        fake_set_locale_form(c.locale_form);
        fake_set_probe_answer(c.answer);
        fresh();
        EXPECT_EQ(run(), EXIT_BREAK);
        std::string out = fake_output();
        EXPECT_EQ(fake_output_form(), c.form) << c.what;
        EXPECT_EQ(out.find(PROBE), 0u) << c.what << ": the probe goes first";
        EXPECT_EQ(count_of(out, PROBE), 1u) << c.what;
        EXPECT_EQ(count_of(out, CLEAR), c.redraws) << c.what;
        EXPECT_EQ(count_of(out, FRAME_TOP), 1 + c.redraws) << c.what;
        // An answer is a cursor report such as "\x1b[1;1R". Read as keys, its digit 1 would launch
        // entry 1 and write the launch file, so a missing file shows that the answers were taken
        // as reports.
        EXPECT_EQ(launch_file(), "<missing>") << c.what << ": the answers are no keys";
    }
}

TEST_F(Terminal, NoProbeAndNoNewBytesWhenOutputIsNoTerminal) {
    // The answer is chosen to differ from a plain UTF-8 form, so a probe sent by mistake would
    // show in the output as well as in the raw bytes.
    fake_set_probe_answer(ANSWER_UTF8_WIDE);
    EXPECT_EQ(run(), EXIT_BREAK);
    std::string out = fake_output();
    EXPECT_EQ(fake_raw_output(), "");
    EXPECT_EQ(out.find("\x1b[6n"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[?25h"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[00m\x1b[34m" + FRAME_TOP), 0u) << "the frame comes first, as always";
}

// TERM=dumb on a terminal: one plain line, code 1, nothing drawn or asked;
// the same TERM with output that is no terminal gets the screen as before.
TEST_F(Terminal, ADumbTerminalGetsOneLineOutputThatIsNoTerminalTheScreen) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows console places the cursor itself, whatever TERM says";
#endif
    fake_set_environment("TERM", "dumb");
    fake_set_terminal(true);
    fake_set_probe_answer(ANSWER_UTF8_NARROW);
    EXPECT_EQ(run(), EXIT_BREAK);
    EXPECT_EQ(fake_output(), "ruxmenu: the menu needs a screen terminal; TERM=dumb cannot place the cursor\r\n");
    EXPECT_EQ(fake_raw_output(), "");
    EXPECT_EQ(fake_exit_bytes(), "");
    // TERM stays "dumb" for the second half, since fresh() does not touch the environment; only
    // the kind of output changes between the two runs.
    fresh();
    fake_set_terminal(false);
    fake_key_at(1000, '1');
    EXPECT_EQ(run(), 0);
    EXPECT_NE(fake_output().find(FRAME_TOP), std::string::npos);
    EXPECT_EQ(launch_file(), "menu.bat 1 \r\n");
}

TEST_F(Terminal, LateAnswersAreDroppedAndNeverTakenAsKeys) {
    fake_set_terminal(true);
    fake_set_locale_form(OUTPUT_UTF8);
    // The answer also disagrees with the locale, so accepting it late would change the output
    // form. The calendar has been open since 1000 ms, and the 6 at 1500 ms can reach the 21st only
    // if the answer bytes did not close it before.
    fake_set_probe_answer(ANSWER_SJIS, 1200);   // long after the bound, inside the calendar
    fake_key_at(1000, '*');
    fake_key_at(1500, '6');
    EXPECT_EQ(run(), EXIT_BREAK);
    std::string out = fake_output();
    EXPECT_EQ(fake_output_form(), OUTPUT_UTF8) << "the locale's guess stands";
    EXPECT_NE(after_last(out, "Calender system").find("{21}"), std::string::npos)
        << "the calendar stayed open through the answers";
}

TEST_F(Terminal, AChoiceBeforeTheAnswersWaitsForThemWithinTheBound) {
    fake_set_terminal(true);
    fake_set_probe_answer(ANSWER_UTF8_NARROW, 40);
    fake_set_locale_form(OUTPUT_UTF8);
    fake_keys("");
    fake_key_at(10, '0');   // before the answers, which the start-up drain would take
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(launch_file(), "menu.bat 0 \r\n");
    // The key is there at 10 ms and the answers at 40 ms. Ending at 10 ms would leave the answers
    // unread in the input, where the next program on the terminal would receive them as typing.
    EXPECT_GE(fake_now_ms(), 40) << "the answers were read before the end";
}

// The note a start leaves for the next ones (RUXMENU_TERMINAL_NOTE), and a
// start handed a finding (RUXMENU_TERMINAL): no probe, its form from the start.
TEST_F(Terminal, TheProbesFindingIsNotedAndAHandedOneStandsForIt) {
    struct Case {
        const char* what;
        FakeAnswer answer;
        const char* handed;   // null: none handed over
        const char* note;     // what the note holds afterwards
        int form;
        size_t redraws;       // the probe's answer differed from the locale's guess
    } cases[] = {
        {"UTF-8 answer", ANSWER_UTF8_NARROW, nullptr, "utf8\n", OUTPUT_UTF8, 1},
        {"ambiguous-wide answer", ANSWER_UTF8_WIDE, nullptr, "utf8-wide\n", OUTPUT_UTF8_WIDE, 1},
        {"Shift-JIS answer", ANSWER_SJIS, nullptr, "sjis\n", OUTPUT_SJIS, 0},
        {"no answer", ANSWER_NONE, nullptr, "none\n", OUTPUT_SJIS, 0},
        {"answers too late", ANSWER_UTF8_NARROW, nullptr, "none\n", OUTPUT_SJIS, 0},
        {"handed utf8", ANSWER_SJIS, "utf8", "<missing>", OUTPUT_UTF8, 0},
        {"handed none", ANSWER_UTF8_NARROW, "none", "<missing>", OUTPUT_SJIS, 0},
        {"handed a word it does not know", ANSWER_UTF8_WIDE, "latin1", "utf8-wide\n", OUTPUT_UTF8_WIDE, 1},
    };
    for (const Case& c : cases) {
        // The reset comes first because everything set below must outlive it. It also stands in
        // for what SetUp did, so the idle limit is set again.
        fake_reset(fake_epoch(2026, 12, 20, 10, 20, 0));
        fake_set_idle_limit(3000);
        fake_set_terminal(true);
        fake_set_locale_form(OUTPUT_SJIS);
        // The delay hangs on the row's text: "answers too late" gets 400 ms, which is past the
        // bound, and the others get 5 ms. Renaming that row would change what it tests.
        fake_set_probe_answer(c.answer, std::string(c.what) == "answers too late" ? 400 : 5);
        fake_set_environment("RUXMENU_TERMINAL_NOTE", "note");
        if (c.handed != nullptr) fake_set_environment("RUXMENU_TERMINAL", c.handed);
        // With the old note gone, "<missing>" means that this run wrote none, as expected when a
        // known word is handed over.
        std::filesystem::remove("note");
        fresh();
        fake_key_at(1000, '0');
        EXPECT_EQ(run(), 0) << c.what;
        EXPECT_EQ(file_bytes("note"), c.note) << c.what;
        EXPECT_EQ(fake_output_form(), c.form) << c.what;
        // Raw output holds the probe, so it must be empty exactly for the handed words the program
        // knows. "latin1" is treated as if nothing had been handed over: the probe is sent and its
        // finding noted.
        EXPECT_EQ(fake_raw_output().empty(), c.handed != nullptr && std::string(c.handed) != "latin1")
            << c.what << ": the probe";
        EXPECT_EQ(count_of(fake_output(), CLEAR), c.redraws) << c.what;
    }
}

// ---- resize and continue ----

TEST_F(Terminal, ResizeRedrawsEachScreenAsItStood) {
    // Each row brings a screen into a state that a plain restart would lose: the second page, the
    // calendar two days on, the text typed so far. The parts listed must then all be drawn again
    // after the clear.
    struct Case {
        const char* screen;
        std::string keys;
        std::vector<std::string> after_clear;   // in this order after the last clear
    } cases[] = {
        {"main screen, second page", "\t", {FRAME_TOP, "[A]:Alpha", move_to(SECONDS_COLUMN, SECONDS_ROW)}},
        {"calendar at its cursor", "*66", {FRAME_TOP, "Calender system", "{22}"}},
        {"option input with the text so far", "Bxy",
         {FRAME_TOP, "Bravo", "Words please", "\x1b[06;06H=xy"}},
        {"listing", "?", {FRAME_TOP, "\x1b[20;02H", " GO is _T.BAT"}},
        {"calendar help", "?x", {FRAME_TOP, " GO is _T.BAT", "Raduze"}},
    };
    for (const Case& c : cases) {
        fresh();
        fake_set_terminal(true);
        for (unsigned char b : c.keys) fake_key_at(1000, b);
        // 90x30 is still larger than the frame needs, so the answer to the resize is a redraw and
        // not the too-small notice.
        fake_resize_at(1500, 90, 30);
        EXPECT_EQ(run(), EXIT_BREAK);
        std::string redrawn = after_last(fake_output(), CLEAR);
        // Each search starts behind the part found before, which checks the order and not just the
        // presence. A part that is missing leaves the position alone, so the remaining parts are
        // still checked and reported.
        size_t at = 0;
        for (const std::string& part : c.after_clear) {
            size_t found = redrawn.find(part, at);
            EXPECT_NE(found, std::string::npos) << c.screen << ": " << part;
            if (found != std::string::npos) at = found + part.size();
        }
    }
}

TEST_F(Terminal, OptionTextTypedBeforeAResizeIsKept) {
    fake_set_terminal(true);
    for (unsigned char b : "Bab"s) fake_key_at(1000, b);
    fake_resize_at(1500, 100, 40);
    fake_resize_at(1700, 0, 0);   // and a continue after ^Z
    for (unsigned char b : "c\r"s) fake_key_at(2000, b);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(launch_file(), "menu.bat B abc\r\n");
    // One clear for the resize and one for the continue; both happen while "ab" stands in the
    // input, and "c" is added afterwards.
    EXPECT_EQ(count_of(fake_output(), CLEAR), 2u);
}

TEST_F(Terminal, TooSmallShowsANoticeKeysWorkAndTheScreenComesBack) {
    // The sizes go round the limit of 71x20: first too narrow, then wide enough but one row short,
    // then an exact fit, which must count as large enough. The Tab falls in the first notice, and
    // 1 then launches from the second page.
    fake_set_terminal(true, 60, 20);
    fake_key_at(1200, '\t');
    fake_resize_at(1500, 71, 19);
    fake_resize_at(2000, 71, 20);
    fake_key_at(2500, '1');
    EXPECT_EQ(run(), 0);
    std::string out = fake_output();
    size_t first = out.find("the terminal is 60x20, the menu needs 71x20");
    size_t second = out.find("the terminal is 71x19, the menu needs 71x20");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(out.substr(0, first).find(FRAME_TOP), std::string::npos) << "no frame while small";
    std::string back = out.substr(second);
    size_t clear = back.find(CLEAR);
    ASSERT_NE(clear, std::string::npos);
    EXPECT_NE(back.find(FRAME_TOP, clear), std::string::npos) << "redrawn when large enough";
    EXPECT_NE(back.find("[A]:Alpha"), std::string::npos) << "the Tab typed meanwhile counted";
    EXPECT_EQ(launch_file(), "menu.bat 1 \r\n");
}

TEST_F(Terminal, BasePointCountsInTheSizeTheFrameNeeds) {
    fake_set_terminal(true, 80, 25);
    // The four digits are two for the columns and two for the rows: 1006 moves the frame by 10 and
    // 6, so 71x20 grows to 81x26 and 80x25 is one short both ways.
    EXPECT_EQ(run({"/B=1006"}), EXIT_BREAK);
    EXPECT_NE(fake_output().find("the terminal is 80x25, the menu needs 81x26"), std::string::npos);
}

// A base point that moves the frame past column 99 on a terminal wide
// enough: every edge lands where it belongs.
TEST_F(Terminal, AFrameMovedPastColumn99IsDrawnWhole) {
    fake_set_terminal(true, 150, 30);
    // 4000 moves the frame 40 columns to the right and no rows down, so its 71 columns run from 41
    // to 111. The right edge thus needs a three-digit column in the cursor sequence.
    EXPECT_EQ(run({"/B=4000"}), EXIT_BREAK);
    // The output is replayed into a grid of cells, in which '~' marks one that was never written.
    // This makes it possible to check that columns 1 to 40 and 112 to 150 stayed untouched.
    ScreenModel m = model_of(fake_output());
    for (int row = 2; row <= 19; ++row) {
        EXPECT_EQ(m.text(41, row, 1), "|") << row;
        EXPECT_EQ(m.text(111, row, 1), "|") << row;
    }
    EXPECT_EQ(m.text(41, 20, 71), "|" + std::string(69, '=') + "|");
    EXPECT_EQ(m.text(1, 5, 40), std::string(40, '~')) << "nothing left of the frame";
    EXPECT_EQ(m.text(112, 5, 39), std::string(39, '~')) << "nothing right of it";
}

// ---- the way out ----

TEST_F(Terminal, EveryEndLeavesTheCursorBelowWhatWasDrawn) {
    // After a framed screen the cursor goes to the frame's last row and then a line down: row 20,
    // or 23 when /B=0503 adds three rows. The listing scrolls, so no fixed row is right for it and
    // a carriage return is enough. In "?xx" the first x goes on to the calendar help and the
    // second back to the main screen, so the fixed row applies again.
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        std::string keys;
        std::string exit_bytes;
    } cases[] = {
        {"main screen", {}, "", "\x1b[00m\x1b[?25h\x1b[20;1H\r\n"},
        {"moved by the base point", {"/B=0503"}, "", "\x1b[00m\x1b[?25h\x1b[23;1H\r\n"},
        {"listing: the text flowed", {}, "?", "\x1b[00m\x1b[?25h\r"},
        {"main screen after the listing", {}, "?xx", "\x1b[00m\x1b[?25h\x1b[20;1H\r\n"},
    };
    for (const Case& c : cases) {
        fresh();
        fake_set_terminal(true);
        for (unsigned char b : c.keys) fake_key_at(1000, b);
        EXPECT_EQ(run(c.arguments), EXIT_BREAK);
        EXPECT_EQ(fake_exit_bytes(), c.exit_bytes) << c.what;
        std::string out = fake_output();
        EXPECT_EQ(out.substr(out.size() - c.exit_bytes.size()), c.exit_bytes)
            << c.what << ": the end of input writes them";
    }
}

TEST_F(Terminal, LaunchEndsOnTheExitRowAsBefore) {
    fake_set_terminal(true);
    fake_key_at(1000, '0');
    EXPECT_EQ(run(), 0);
    std::string out = fake_output();
    // A launch puts the cursor on row 2 with normal attributes and a line break, and nothing may
    // follow. The closing bytes of the other ends are not written after it.
    std::string end = "\x1b[02;01H\x1b[00m\r\n";
    EXPECT_EQ(out.substr(out.size() - end.size()), end) << "no more bytes than before";
}

// ---- colour, chime, file texts ----

TEST_F(Terminal, NoColourKeepsReverseVideoOnly) {
    fake_set_environment("NO_COLOR", "1");
    // The keys visit the option input and the calendar as well as the main screen, so the colours
    // of all three are covered. The ESC at 1100 ms stands alone for 400 ms, so it counts as a key
    // and leaves the option input before '*' arrives.
    fake_key_at(1000, 'B');
    fake_key_at(1100, '\x1b');
    fake_key_at(1500, '*');
    EXPECT_EQ(run({"/TC=##R"}), EXIT_BREAK);
    std::string out = fake_output();
    // The range takes in the foreground codes 30 to 37 and the background codes 40 to 47. Reverse
    // video is code 7 and stays, as the box and the clock would otherwise not stand out.
    for (int code = 30; code <= 47; ++code)
        EXPECT_EQ(out.find("\x1b[" + std::to_string(code) + "m"), std::string::npos) << code;
    EXPECT_NE(out.find("\x1b[07m\x1b[02;01H*****"), std::string::npos) << "the selection box";
    EXPECT_NE(out.find("\x1b[07m##"), std::string::npos) << "the reverse clock";
}

TEST_F(Terminal, EmptyNoColourChangesNothing) {
    fake_set_environment("NO_COLOR", "");
    EXPECT_EQ(run(), EXIT_BREAK);
    EXPECT_NE(fake_output().find("\x1b[34m"), std::string::npos);
}

TEST_F(Terminal, ChimeOffFromTheCommandLineOrTheHeader) {
    std::ofstream("quiet.bat", std::ios::binary) << "REM CH=0\r\n" << MENU;
    // The last row sets the command line against the header: /CH=1 wins over "CH=0" in the file,
    // and the bells are back.
    struct Case {
        std::vector<std::string> arguments;
        int bells;
    } cases[] = {
        {{"menu.bat"}, 6},
        {{"/CH=0", "menu.bat"}, 0},
        {{"quiet.bat"}, 0},
        {{"/CH=1", "quiet.bat"}, 6},
    };
    for (const Case& c : cases) {
        fresh();
        // Four seconds before eleven, so that the run passes the full hour. This must come after
        // fresh(), which sets the clock to 10:20.
        fake_set_clock(2026, 12, 20, 10, 59, 56);
        std::vector<std::string> arguments = {"ruxmenu"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(fake_run_entry(arguments), EXIT_BREAK);
        EXPECT_EQ(count_of(fake_output(), "\x07"), static_cast<size_t>(c.bells))
            << c.arguments[0];
    }
}

TEST(FileTexts, ControlBytesOtherThanOwnSequencesShowAsPlaceholders) {
    // One '?' replaces one byte, so a text keeps its length and its columns. Only the control byte
    // goes; the rest of a foreign sequence stays as harmless letters. Kept are the tab, the line
    // feed and the two-digit forms the program writes itself: "\x1b[07m" stays, "\x1b[2J" does
    // not, and neither does "\x1b[07" without its final letter.
    struct Case {
        std::string text;
        std::string shown;
    } cases[] = {
        {"plain \x83\x41 text\n", "plain \x83\x41 text\n"},
        {"\x1b[07mreverse\x1b[00m", "\x1b[07mreverse\x1b[00m"},
        {"\x1b[05;10Hmoved", "\x1b[05;10Hmoved"},
        {"\x1b]0;title\x07", "?]0;title?"},
        {"\x1b]52;c;ZXZpbA==\x1b\\", "?]52;c;ZXZpbA==?\\"},
        {"\x1b[2J\x1b[?25l\x1b" "c", "?[2J?[?25l?c"},
        {"tab\there\x0e\x0f\x08\x0d", "tab\there????"},
        {"\x1b[07", "?[07"},
    };
    for (const Case& c : cases) {
        // neutralise_controls takes a writable buffer, so each row hands over a copy and keeps its
        // own text for the failure message.
        std::string text = c.text;
        EXPECT_EQ(neutralise_controls(text.data()), c.shown) << c.text;
    }
}

TEST_F(Terminal, HostileTitleLabelAndScheduleTextArePlaceholders) {
    std::ofstream("hostile.bat", std::ios::binary)
        << "REM TITLE=\x1b]0;owned\x07Title\r\n:0 \x1b]52;c;eA==\x07Zero\r\n";
    std::ofstream("date.dat", std::ios::binary) << "*2026/12/20 \x1b]0;x\x07today\r\n";
    // The main screen already shows the title and the label; the calendar has to be opened for the
    // schedule text of the 20th to appear.
    fake_key_at(1000, '*');
    EXPECT_EQ(fake_run_entry({"ruxmenu", "hostile.bat"}), EXIT_BREAK);
    std::string out = fake_output();
    EXPECT_EQ(out.find("\x1b]"), std::string::npos);
    EXPECT_NE(out.find("?]0;owned?Title"), std::string::npos);
    EXPECT_NE(out.find("?]52;c;eA==?Zero"), std::string::npos);
    EXPECT_NE(out.find("?]0;x?today"), std::string::npos);
}

// Names and header values reach the screen as the files and the command line
// hold them (a UTF-8 header keeps its DF= and G= bytes for the file system):
// every screen that shows one shows it neutralised.
TEST_F(Terminal, HostileNamesAndHeaderValuesArePlaceholdersOnEveryScreen) {
    // ESC and the closing BEL each become a '?', and what stands between them is shown as it is.
    // Two different sequences are used so that the place a text came from can be told apart.
    const std::string osc0 = "\x1b]0;owned\x07", shown0 = "?]0;owned?";
    const std::string osc52 = "\x1b]52;c;eA==\x07", shown52 = "?]52;c;eA==?";
    const std::string utf8 = "REM TITLE=\xE3\x81\x82\r\n";   // read as UTF-8: header bytes kept
    write_file(osc0 + "m.bat", utf8 + ":1 one\r\n");
    // No directory of this name is created, so the launch file under it cannot be opened. That is
    // where code 2 comes from in the rows with g.bat.
    write_file("g.bat", utf8 + "REM G=" + osc52 + "/\r\n:1 one\r\n");
    write_file("df.bat", utf8 + "REM DF=" + osc0 + ".dat\r\n:1 one\r\n");
    write_file(osc0 + ".dat", ":2026/12/20:x\r\n");
    struct Case {
        const char* screen;
        std::vector<std::string> arguments;   // after the program's path
        std::string program;
        std::string shown;
        int code;   // 1: nothing to launch, 2: the launch file cannot be written
        bool file_named_so = false;   // a file with the sequence in its name must exist
    };
    const Case cases[] = {
        {"trace: menufile", {"/V", osc0 + "m.bat"}, "ruxmenu", " menufile = " + shown0 + "m.bat\r\n", 0, true},
        {"trace: menu file", {"/V", osc0 + "m.bat"}, "ruxmenu", " menu file  " + shown0 + "m.bat ", 0, true},
        {"trace: UTF-8 note", {"/V", osc0 + "m.bat"}, "ruxmenu", " " + shown0 + "m.bat: UTF-8\r\n", 0, true},
        {"not-found message", {osc52 + "x.bat"}, "ruxmenu", "メニューファイル " + shown52 + "x.bat が", 1},
        {"trace: start directory", {"/V", "menu.bat"}, osc0 + "/ruxmenu", " 起動パス = " + shown0 + "/\r\n", 0},
        {"trace: launch file", {"/V", "g.bat"}, "ruxmenu", " _t.bat is  " + shown52 + "/_t.bat \r\n", 2},
        {"listing: header G=", {"g.bat"}, "ruxmenu", " GO is " + shown52 + "/_t.bat\r\n", 2},
        {"error: header G=", {"g.bat"}, "ruxmenu", "launch file " + shown52 + "/_t.bat:", 2},
        {"listing: /G=", {"/G=" + osc0, "menu.bat"}, "ruxmenu", " GO is " + shown0 + "_t.bat\r\n", 0, true},
        {"calendar help: header DF=", {"df.bat"}, "ruxmenu", " 予定表 = " + shown0 + ".dat\r\n", 0, true},
        {"calendar help: /DF=", {"/DF=" + osc0 + ".dat", "menu.bat"}, "ruxmenu", " 予定表 = " + shown0 + ".dat\r\n", 0, true},
        {"trace: date file", {"/V", "/DF=" + osc52 + ".dat", "sub/m.bat"}, "ruxmenu", " date file  sub/" + shown52 + ".dat (", 0, true},
    };
    // The schedule file is looked for beside the menu file, so the trace shows the sequence in the
    // middle of a path, behind "sub/".
    std::filesystem::create_directory("sub");
    write_file("sub/m.bat", ":1 one\r\n");
    write_file("sub/" + osc52 + ".dat", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
#ifdef _WIN32
        if (c.file_named_so) continue;   // no Windows file name holds a control character
#endif
        fresh();
        // Error text is collected apart from the screen output and fresh() does not empty it, so a
        // message from the row before would otherwise be found again.
        fake_error_text.clear();
        // '?': the listing, then the calendar help; then '1' launches.
        fake_key_at(1000, '?');
        fake_key_at(1100, ' ');
        fake_key_at(1200, ' ');
        fake_key_at(1300, '1');
        std::vector<std::string> arguments = {c.program};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(fake_run_entry(arguments), c.code);
        std::string out = fake_output() + fake_error_text;
        EXPECT_EQ(out.find("\x1b]"), std::string::npos);
        // The first check would also pass if the name were left out altogether; this one demands
        // that it is shown, with placeholders, in its full line.
        EXPECT_NE(out.find(c.shown), std::string::npos) << out.substr(0, 300);
    }
}

TEST(Usage, ShortHelpIsTheLongOne) {
    // The arguments are arrays because argv holds pointers to writable characters, and each list
    // ends in a null pointer as a real argv does.
    char program[] = "ruxmenu", h[] = "-h", help[] = "--help";
    char* short_form[] = {program, h, nullptr};
    char* long_form[] = {program, help, nullptr};
    fake_clear_output();
    ASSERT_TRUE(answer_information_request(2, short_form));
    std::string first = fake_output();
    // Without this the second text would be added to the first and the two could not be equal. The
    // check for "CH=0" at the end rules out two empty texts passing as the same.
    fake_clear_output();
    ASSERT_TRUE(answer_information_request(2, long_form));
    EXPECT_EQ(first, fake_output());
    EXPECT_NE(first.find("CH=0"), std::string::npos);
}
