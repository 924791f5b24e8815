// The main loop under a scripted clock: seconds, clock redraws, the hourly
// chime, the idle countdown, key dispatch and the waits between seconds.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "clock/clock.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "unit_files.h"
#include "unit_screen_model.h"

namespace {

const std::string SECONDS = attr_seq(ATTR_NORMAL) + move_to(SECONDS_COLUMN, SECONDS_ROW);
const std::string CLOCK = attr_seq(ATTR_NORMAL) + move_to(CLOCK_COLUMN, CLOCK_ROW);
const std::string FRAME = move_to(FRAME_LEFT, FRAME_TOP_ROW);
const std::string BAR = move_to(COUNTDOWN_COLUMN, COUNTDOWN_ROW);
const std::string KEY_CELL = move_to(KEY_CELL_COLUMN, KEY_CELL_ROW);

char buffer[LINE_BUFFER_SIZE];
int loop_result = -100;

void run_loop() { loop_result = main_loop(); }

class MainLoop : public LaunchFileTest {
protected:
    void SetUp() override {
        LaunchFileTest::SetUp();
        line_buffer = buffer;
        menu_slots[3] = {SLOT_DEFINED, "Editor", nullptr, 2, 61};
        menu_slots[12] = {SLOT_DEFINED | SLOT_OPTION | SLOT_ROW24, "Mail", nullptr, 9, 10};
        fake_set_clock(2026, 12, 20, 10, 20, 0);
        fake_set_idle_limit(5000);
        // The fake clock only moves while the loop waits: a loop that spins
        // would never end, so it is killed instead.
        alarm(60);
    }
    std::string launch_file() const { return file_bytes(path); }
};

// The two digits shown at each seconds redraw, in order.
std::vector<std::string> seconds_shown(const std::string& out) {
    std::vector<std::string> shown;
    for (size_t p : find_all(out, SECONDS)) shown.push_back(out.substr(p + SECONDS.size(), 2));
    return shown;
}

// BEL bytes written after each seconds redraw, before the next one.
std::vector<int> bells_per_second(const std::string& out) {
    std::vector<size_t> marks = find_all(out, SECONDS);
    std::vector<int> bells;
    for (size_t i = 0; i < marks.size(); ++i) {
        size_t end = i + 1 < marks.size() ? marks[i + 1] : out.size();
        int n = 0;
        for (size_t p = marks[i]; p < end; ++p) n += out[p] == '\x07';
        bells.push_back(n);
    }
    return bells;
}

// What draw_large_clock writes for text; clears the captured output.
std::string clock_drawing(const char* text) {
    fake_clear_output();
    draw_large_clock(text, 2, 13);
    std::string drawing = fake_output();
    return drawing;
}

bool consecutive_from(const std::vector<std::string>& shown, int first) {
    for (size_t i = 0; i < shown.size(); ++i) {
        char want[3] = {static_cast<char>('0' + (first + i) % 60 / 10),
                        static_cast<char>('0' + (first + i) % 10), 0};
        if (shown[i] != want) return false;
    }
    return true;
}

}  // namespace

// The first pass draws the clock and the seconds; later ticks write only the
// seconds, once for every second.
TEST_F(MainLoop, FirstPassDrawsTheClockThenOnlySeconds) {
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    std::vector<std::string> shown = seconds_shown(out);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_TRUE(consecutive_from(shown, 0));
    std::string expected = clock_drawing("10:20");
    for (const std::string& s : shown) expected += SECONDS + s;
    EXPECT_EQ(out, expected);
}

TEST_F(MainLoop, ClockRedrawnOnlyWhenTheMinuteChanges) {
    fake_set_clock(2026, 12, 20, 10, 20, 57);
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    std::vector<std::string> shown = seconds_shown(out);
    ASSERT_GE(shown.size(), 5u);
    EXPECT_TRUE(consecutive_from(shown, 57));
    std::vector<size_t> clocks = find_all(out, CLOCK);
    ASSERT_EQ(clocks.size(), 2u);
    size_t at_59 = out.find(SECONDS + "59");
    size_t at_00 = out.find(SECONDS + "00");
    EXPECT_TRUE(clocks[1] > at_59 && clocks[1] < at_00);
    std::string drawing = clock_drawing("10:21");
    EXPECT_EQ(out.substr(clocks[1], drawing.size()), drawing);
}

struct ChimeCase {
    int minute;
    int second;
    std::vector<int> bells;   // BEL bytes after each second shown
};

void PrintTo(const ChimeCase& c, std::ostream* os) { *os << c.minute << ":" << c.second; }

class HourlyChime : public MainLoop, public ::testing::WithParamInterface<ChimeCase> {};

// One bell at :59:57, :59:58 and :59:59, three at :00:00 on passes that
// follow one another without a wait; the count is set, never added up.
TEST_P(HourlyChime, BellsOnTheirSeconds) {
    const ChimeCase& c = GetParam();
    fake_set_clock(2026, 12, 20, 10, c.minute, c.second);
    fake_set_idle_limit(8000);
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    std::vector<int> bells = bells_per_second(out);
    ASSERT_GE(bells.size(), c.bells.size());
    bells.resize(c.bells.size());
    EXPECT_EQ(bells, c.bells);
    EXPECT_NE(out.find(SECONDS + "00\x07\x07\x07" + SECONDS + "01"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Loop, HourlyChime,
                         ::testing::Values(ChimeCase{59, 55, {0, 0, 1, 1, 1, 3, 0, 0}},
                                           ChimeCase{59, 58, {1, 1, 3, 0}},
                                           ChimeCase{0, 0, {3, 0, 0}}),
                         [](const auto& info) {
                             return "From" + std::to_string(info.param.minute) + "_" +
                                    std::to_string(info.param.second);
                         });

struct SleepCase {
    const char* name;
    int16_t minutes;
    long long key_ms;      // an undefined key at this moment, or -1
    long long launch_ms;   // the second the sleep line is due, or -1: never
};

void PrintTo(const SleepCase& c, std::ostream* os) { *os << c.name; }

class SleepCountdown : public MainLoop, public ::testing::WithParamInterface<SleepCase> {};

// Minutes × 60 + 1 counted in 32 bits: 547 and 1093 minutes are kept whole
// (16 bits would switch 547 off and cut 1093 to 45 seconds).
TEST_P(SleepCountdown, LaunchesAfterTheIdleMinutes) {
    const SleepCase& c = GetParam();
    sleep_minutes = c.minutes;
    if (c.key_ms >= 0) fake_key_at(c.key_ms, '5');
    fake_set_idle_limit(c.launch_ms > 120000 ? c.launch_ms + 60000 : 120000);
    int code = fake_run(run_loop);
    std::string out = fake_output();
    if (c.launch_ms < 0) {
        EXPECT_EQ(code, EXIT_BREAK);
        EXPECT_EQ(launch_file(), "<missing>");
        EXPECT_EQ(out.find(BAR), std::string::npos);
        return;
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(loop_result, 0);
    EXPECT_EQ(launch_file(), "\r\nMENU.BAT _SLEEP\r\n");
    EXPECT_GE(fake_now_ms(), c.launch_ms);
    EXPECT_LT(fake_now_ms(), c.launch_ms + 1000);
    EXPECT_EQ(exit_row, 1);
    // The bar of 1 is the last; the second that reaches 0 draws none.
    size_t last = out.rfind(attr_seq(DEFAULT_FRAME_COLOUR) + BAR);
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(out.substr(last + 13, 2), "#=");
    EXPECT_GT(out.rfind(SECONDS), last);
}

INSTANTIATE_TEST_SUITE_P(
    Loop, SleepCountdown,
    ::testing::Values(SleepCase{"OneMinute", 1, -1, 60000}, SleepCase{"Never", 0, -1, -1},
                      SleepCase{"NineHours", 547, -1, 547 * 60000LL},
                      SleepCase{"EighteenHours", 1093, -1, 1093 * 60000LL},
                      SleepCase{"KeyRestarts", 1, 30500, 91000}),
    [](const auto& info) { return std::string(info.param.name); });

struct IdleCase {
    const char* name;
    int16_t logout_minutes;
    int16_t sleep_minutes;
    long long key_ms;   // an undefined key at this moment, or -1
    int result;         // main_loop's answer, or -100: the input ran dry first
    long long end_ms;   // the second it answers, or -1
};

void PrintTo(const IdleCase& c, std::ostream* os) { *os << c.name; }

class IdleLogout : public MainLoop, public ::testing::WithParamInterface<IdleCase> {};

// The idle logout counts from the last key and draws nothing; a screen saver
// comes first and takes over the count.
TEST_P(IdleLogout, EndsTheLoopAfterTheMinutesWithoutAKey) {
    const IdleCase& c = GetParam();
    idle_logout_minutes = c.logout_minutes;
    sleep_minutes = c.sleep_minutes;
    if (c.key_ms >= 0) fake_key_at(c.key_ms, '5');
    fake_set_idle_limit(200000);
    int code = fake_run(run_loop);
    if (c.result == -100) {
        EXPECT_EQ(code, EXIT_BREAK);
        return;
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(loop_result, c.result);
    EXPECT_GE(fake_now_ms(), c.end_ms);
    EXPECT_LT(fake_now_ms(), c.end_ms + 1000);
    if (c.result == MAIN_LOOP_IDLE) {
        EXPECT_EQ(launch_file(), "<missing>");
        EXPECT_EQ(fake_output().find(BAR), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loop, IdleLogout,
    ::testing::Values(IdleCase{"OneMinute", 1, 0, -1, MAIN_LOOP_IDLE, 60000},
                      IdleCase{"KeyRestarts", 1, 0, 30500, MAIN_LOOP_IDLE, 91000},
                      IdleCase{"SaverFirstWhenShorter", 2, 1, -1, 0, 60000},
                      IdleCase{"SaverFirstWhenLonger", 1, 2, -1, 0, 120000},
                      IdleCase{"Unset", 0, 0, -1, -100, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainLoop, OneMinuteCountdownBarShowsEveryValue) {
    sleep_minutes = 1;
    fake_set_idle_limit(120000);
    ASSERT_EQ(fake_run(run_loop), -1);
    std::string out = fake_output();
    std::vector<size_t> bars = find_all(out, attr_seq(DEFAULT_FRAME_COLOUR) + BAR);
    ASSERT_EQ(bars.size(), 60u);
    EXPECT_EQ(out.substr(bars[0], 20), attr_seq(DEFAULT_FRAME_COLOUR) + BAR + "==####=");
    EXPECT_EQ(out.find(SECONDS + "00"), bars[0] - SECONDS.size() - 2);
}

// A week of minutes: the bar keeps the 15 digits it can show, all set.
TEST_F(MainLoop, WeekLongCountdownShowsTheFullBar) {
    sleep_minutes = 7 * 24 * 60;
    fake_set_idle_limit(5000);
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    EXPECT_EQ(launch_file(), "<missing>");
    std::string out = fake_output();
    std::vector<size_t> bars = find_all(out, "\x1b[34m" + BAR);
    ASSERT_GE(bars.size(), 4u);
    EXPECT_EQ(out.substr(bars.back() + BAR.size() + 5, 16), std::string(15, '#') + "=");
}

struct DispatchCase {
    const char* name;
    std::string keys;      // arriving together at 1.5 s
    const char* launched;  // the launch file, or null
    int frames;            // full redraws of the main screen
    bool selection_box;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class Dispatch : public MainLoop, public ::testing::WithParamInterface<DispatchCase> {};

// An entry key ends the loop at once; anything else restarts it, and only a
// slot-less key redraws. Type-ahead behind a dispatched key is discarded.
TEST_P(Dispatch, KeyTable) {
    const DispatchCase& c = GetParam();
    for (unsigned char key : c.keys) fake_key_at(1500, key);
    int code = fake_run(run_loop);
    std::string out = fake_output();
    if (c.launched != nullptr) {
        EXPECT_EQ(code, -1);
        EXPECT_EQ(fake_now_ms(), 1500) << "the key is answered at once";
        EXPECT_EQ(launch_file(), c.launched);
    } else {
        EXPECT_EQ(code, EXIT_BREAK);
        EXPECT_EQ(launch_file(), "<missing>");
        EXPECT_GE(seconds_shown(out).size(), 5u) << "the loop goes on";
    }
    EXPECT_EQ(find_all(out, FRAME).size(), static_cast<size_t>(c.frames));
    EXPECT_EQ(out.find(attr_seq(BOX_COLOUR)) != std::string::npos, c.selection_box);
    EXPECT_NE(out.find(KEY_CELL), std::string::npos) << "the cursor moves before dispatch";
    if (c.launched == nullptr && c.frames == 0) {
        // Nothing but the cursor move and the ticks: no box, no panel, no clock.
        std::string rest = out.substr(find_all(out, SECONDS)[0]);
        for (size_t p; (p = rest.find(SECONDS)) != std::string::npos;)
            rest.erase(p, SECONDS.size() + 2);
        EXPECT_EQ(rest, KEY_CELL);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loop, Dispatch,
    ::testing::Values(DispatchCase{"Entry", "3", "MENU.BAT 3 \r\n", 0, true},
                      DispatchCase{"LowerCase", "c\r", "MENU.BAT C \r\n", 0, true},
                      DispatchCase{"UndefinedSlot", "5", nullptr, 0, false},
                      DispatchCase{"AtSignRedraws", "@", nullptr, 1, false},
                      DispatchCase{"SlotlessBracket", "[", nullptr, 0, false},
                      DispatchCase{"TypeAheadDropped", "53", nullptr, 0, false},
                      DispatchCase{"RedrawDropsTypeAhead", "@3", nullptr, 1, false},
                      DispatchCase{"FunctionKey", std::string("\0;", 2), nullptr, 0, false},
                      DispatchCase{"EscapeSequence", "\x1b[2~3", nullptr, 0, false},
                      DispatchCase{"HighBytes", "\x80\xfc\xff", nullptr, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainLoop, KeyWaitingAtStartIsDiscarded) {
    fake_keys("3");
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    EXPECT_EQ(launch_file(), "<missing>");
}

TEST_F(MainLoop, FloodOfTypeAheadIsDrained) {
    std::string flood = "\x1b";
    for (int i = 0; i < 20000; ++i) flood += static_cast<char>("3@?*\tC"[i % 6]);
    for (unsigned char key : flood) fake_key_at(1500, key);
    fake_key_at(4200, '3');
    EXPECT_EQ(fake_run(run_loop), -1);
    EXPECT_EQ(fake_now_ms(), 4200);
    EXPECT_EQ(launch_file(), "MENU.BAT 3 \r\n");
}

TEST_F(MainLoop, EscapeAtOptionInputRedrawsAndKeepsTheExitRow) {
    fake_key_at(1500, 'C');
    fake_key_at(1600, 'x');
    fake_key_at(1700, 0x1B);
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    EXPECT_EQ(launch_file(), "<missing>");
    EXPECT_EQ(exit_row, 24);
    size_t frame = out.find(FRAME);
    ASSERT_NE(frame, std::string::npos);
    EXPECT_GT(frame, out.find(move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=x"));
    EXPECT_EQ(find_all(out.substr(frame), CLOCK).size(), 2u) << "the redraw and the forced tick";
}

TEST_F(MainLoop, TabFlipsUntilTheNextRedraw) {
    fake_key_at(1500, '\t');
    fake_key_at(2500, '\t');
    fake_key_at(3500, '\t');
    fake_key_at(4500, '@');
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    ScreenModel m;
    size_t frame = out.find(FRAME);
    ASSERT_NE(frame, std::string::npos);
    model_write(m, out.substr(0, frame));
    EXPECT_EQ(m.text(12, 2, 3), "-A-") << "three flips end on the letters page";
    EXPECT_EQ(current_page, 0);
    model_write(m, out.substr(frame));
    EXPECT_EQ(m.text(16, 2, 3), "-0-");
    EXPECT_EQ(find_all(out, FRAME).size(), 1u);
}

TEST_F(MainLoop, HelpKeyShowsBothScreensThenRedraws) {
    fake_key_at(1500, '?');
    fake_key_at(2500, '3');   // read by the help screens, not dispatched
    fake_key_at(3500, '3');
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    size_t listing = out.find(" GO is ");
    size_t help = out.find("Calender system");
    size_t frame = out.find(FRAME);
    ASSERT_NE(listing, std::string::npos);
    ASSERT_NE(help, std::string::npos);
    EXPECT_LT(listing, help);
    EXPECT_LT(help, frame);
    EXPECT_EQ(launch_file(), "<missing>");
}

// F1 shows the keys of the screen it is pressed on; the listing, the
// calendar help and the key help each give way to the main screen on a
// cleared screen, and the key that ends them is not dispatched. The calendar
// comes back from its help as it stood.
TEST_F(MainLoop, CoveringScreensGiveWayToAClearedScreen) {
    const std::string CLEAR = attr_seq(ATTR_NORMAL) + "\x1b[2J";
    const std::string F1 = "\x1bOP";
    struct Case {
        const char* what;
        std::vector<std::string> keys;         // one a second
        std::vector<std::string> in_order;     // what the output holds, in this order
        size_t clears;
    } cases[] = {
        {"? and two keys", {"?", "3", "3"}, {" GO is ", "Calender system", CLEAR, FRAME}, 1},
        {"F1 and a key", {F1, "3"}, {CLEAR, "Keys of the menu screen", "Ctrl-C", CLEAR, FRAME}, 2},
        {"F1 on the calendar", {"@", "*", "6", "\x1b[11~", "3", "q"},
         {"Calender system", "{21}", CLEAR, "Keys of the calendar", "Shift or Ctrl + PgUp PgDn",
          CLEAR, FRAME, "Calender system", "{21}", FRAME},
         2},
        {"the calendar alone", {"@", "*", "6", "q"}, {"Calender system", "{21}", FRAME}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake_reset(fake_epoch(2026, 12, 20, 10, 20, 0));
        fake_set_idle_limit(3000);
        remove(path.c_str());
        long long at = 1500;
        for (const std::string& key : c.keys) {
            for (unsigned char b : key) fake_key_at(at, b);
            at += 1000;
        }
        EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
        std::string out = fake_output();
        size_t from = 0;
        for (const std::string& mark : c.in_order) {
            size_t found = out.find(mark, from);
            ASSERT_NE(found, std::string::npos) << testing::PrintToString(mark);
            from = found + mark.size();
        }
        EXPECT_EQ(find_all(out, CLEAR).size(), c.clears);
        EXPECT_EQ(launch_file(), "<missing>") << "the key that ended a screen chose no entry";
    }
}

// F1 names Ctrl-Z only where ^Z can stop the program (not where SIGTSTP was
// left ignored, as in a confined login, nor on Windows); without it the
// lines below it move up, no blank row in its place.
TEST_F(MainLoop, MainScreenHelpNamesCtrlZOnlyWhereItStops) {
    const std::string CLEAR = attr_seq(ATTR_NORMAL) + "\x1b[2J";
    std::vector<std::string> rows[2];   // the help's screen rows: ^Z cannot stop, can stop
    for (bool can_stop : {false, true}) {
        SCOPED_TRACE(can_stop);
        fake_reset(fake_epoch(2026, 12, 20, 10, 20, 0));
        fake_set_idle_limit(3000);
        fake_set_can_stop(can_stop);
        for (unsigned char b : std::string("\x1bOP")) fake_key_at(1500, b);
        fake_key_at(2500, '3');
        EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
        std::string out = fake_output();
        size_t help = out.find("Keys of the menu screen");
        ASSERT_NE(help, std::string::npos);
        size_t start = out.rfind(CLEAR, help), end = out.find(CLEAR, help);
        ASSERT_NE(start, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        ScreenModel m = model_of(out.substr(start, end - start));
        for (int row = 1; row <= 25; ++row) {
            std::string text = m.text(1, row, 80);
            text.erase(text.find_last_not_of('~') + 1);   // never written: empty
            rows[can_stop].push_back(text);
        }
        EXPECT_EQ(launch_file(), "<missing>");
    }
    auto named = [](const std::string& text) {
        return [text](const std::string& row) { return row.find(text) != std::string::npos; };
    };
    EXPECT_EQ(std::find_if(rows[0].begin(), rows[0].end(), named("Ctrl-Z")), rows[0].end());
    auto stop = std::find_if(rows[1].begin(), rows[1].end(), named("Ctrl-Z        stop the menu"));
    ASSERT_NE(stop, rows[1].end());
    ASSERT_TRUE(stop != rows[1].begin() && stop + 1 != rows[1].end());
    EXPECT_TRUE(named("F1            this help")(*(stop - 1)));
    EXPECT_TRUE(named("Ctrl-C")(*(stop + 1)));
    std::vector<std::string> moved_up = rows[1];
    moved_up.erase(moved_up.begin() + (stop - rows[1].begin()));
    moved_up.push_back("");
    EXPECT_EQ(rows[0], moved_up);
}

// In a confined run (the wrapper hands it RUXMENU_CONFINED=1) Ctrl-C ends the
// session, and both help screens say so; any other value, or none, leaves
// every byte of the help as it was.
TEST_F(MainLoop, HelpSaysCtrlCEndsAConfinedSession) {
    const std::string F1 = "\x1bOP";
    struct Screen {
        const char* what;
        std::vector<std::string> keys;   // one a second
        const char* title;
    } screens[] = {
        {"the main screen", {F1, "3"}, "Keys of the menu screen"},
        {"the calendar", {"*", "\x1b[11~", "3", "q"}, "Keys of the calendar"},
    };
    for (const Screen& screen : screens) {
        std::string plain;
        for (const char* value : {static_cast<const char*>(nullptr), "0", "yes", "1"}) {
            SCOPED_TRACE(std::string(screen.what) + ", RUXMENU_CONFINED " + (value ? value : "unset"));
            fake_reset(fake_epoch(2026, 12, 20, 10, 20, 0));
            fake_set_idle_limit(3000);
            if (value != nullptr) fake_set_environment("RUXMENU_CONFINED", value);
            long long at = 1500;
            for (const std::string& key : screen.keys) {
                for (unsigned char b : key) fake_key_at(at, b);
                at += 1000;
            }
            EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
            std::string out = fake_output();
            ASSERT_NE(out.find(screen.title), std::string::npos);
            bool confined = value != nullptr && std::string(value) == "1";
            EXPECT_EQ(out.find("end the session (log out); no entry runs") != std::string::npos, confined);
            EXPECT_EQ(out.find("quit the menu; no entry runs") != std::string::npos, !confined);
            if (value == nullptr) {
                plain = out;
            } else if (!confined) {
                EXPECT_EQ(out, plain);
            }
            EXPECT_EQ(launch_file(), "<missing>");
        }
    }
}

TEST_F(MainLoop, CalendarKeyOpensTheCalendarThenRedraws) {
    fake_key_at(1500, '*');
    fake_key_at(2500, 'q');
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    std::string out = fake_output();
    size_t calendar = out.find("Calender system");
    ASSERT_NE(calendar, std::string::npos);
    EXPECT_GT(out.find(FRAME), calendar);
}

// Between seconds the loop sleeps in the console: about one wait per second
// shown, never a busy pass.
TEST_F(MainLoop, WaitsOncePerSecond) {
    fake_set_idle_limit(20000);
    int waits_before = fake_wait_calls();
    EXPECT_EQ(fake_run(run_loop), EXIT_BREAK);
    int waits = fake_wait_calls() - waits_before;
    int seconds = static_cast<int>(seconds_shown(fake_output()).size());
    EXPECT_GE(seconds, 20);
    EXPECT_LE(waits, seconds + 1);
    EXPECT_GE(waits, seconds - 1);
}
