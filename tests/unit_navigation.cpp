// Choosing without the entry keys: the highlight the arrows move and Enter
// chooses, the page keys, and mouse clicks on the main screen.
#include <gtest/gtest.h>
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

char buffer[LINE_BUFFER_SIZE];
int loop_result = -100;
void run_loop() { loop_result = main_loop(); }

const std::string UP = "\x1b[A", DOWN = "\x1b[B", RIGHT = "\x1b[C", LEFT = "\x1b[D";
const std::string HOME = "\x1b[H", END = "\x1b[F", PAGE_DOWN = "\x1b[6~", PAGE_UP = "\x1b[5~";

// An SGR report: a press (M) or a release (m) of button at column, row.
std::string mouse(int button, int column, int row, bool press) {
    return "\x1b[<" + std::to_string(button) + ";" + std::to_string(column) + ";" +
           std::to_string(row) + (press ? "M" : "m");
}
std::string click(int column, int row, int button = 0) {
    return mouse(button, column, row, true) + mouse(button, column, row, false);
}
// The same in the old form a terminal without SGR reports sends: ESC [ M and
// three bytes, each + 32; a release is button 3, whichever was pressed.
std::string old_mouse(int button, int column, int row) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + column) +
           static_cast<char>(32 + row);
}
std::string old_click(int column, int row, int button = 0) {
    return old_mouse(button, column, row) + old_mouse(3 | (button & ~3), column, row);
}

// Page 0 with gaps (0, 2, 3, 7; 3 asks for options); page 1 with entries in
// all three columns: A and C, K and M, U and Z.
class Navigation : public LaunchFileTest {
protected:
    void SetUp() override {
        LaunchFileTest::SetUp();
        line_buffer = buffer;
        menu_slots[0] = {SLOT_DEFINED, "Zero", nullptr, 2, 63};
        menu_slots[2] = {SLOT_DEFINED, "Two", nullptr, 2, 64};
        menu_slots[3] = {SLOT_DEFINED | SLOT_OPTION, "Three", nullptr, 2, 62};
        menu_slots[7] = {SLOT_DEFINED, "Seven", nullptr, 2, 62};
        const int letters[] = {10, 12, 20, 22, 30, 35};
        for (int slot : letters) menu_slots[slot] = {SLOT_DEFINED, "Letter", nullptr, 1, 16};
        fake_set_idle_limit(3000);
        alarm(60);
    }
    // Each step arrives half a second after the one before, so that no step
    // is type-ahead of the one before it.
    int run_steps(const std::vector<std::string>& steps) {
        long long at = 1500;
        for (const std::string& step : steps) {
            for (unsigned char b : step) fake_key_at(at, b);
            at += 500;
        }
        draw_main_screen();
        return fake_run(run_loop);
    }
    std::string launch_file() const { return file_bytes(path); }
    // A second run in the same test: a fresh script and clock, no launch file.
    void again() {
        fake_reset(fake_epoch(2026, 12, 20, 10, 0, 0));
        reset_keyboard();
        fake_set_idle_limit(3000);
        remove(path.c_str());
    }
};

struct MoveCase {
    const char* name;
    std::vector<std::string> steps;
    const char* launched;   // after a final Enter; null: Enter chooses nothing
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class HighlightMoves : public Navigation, public ::testing::WithParamInterface<MoveCase> {};

// The keys light an entry, Enter then writes the launch file its key writes.
TEST_P(HighlightMoves, EnterChoosesTheLitEntry) {
    const MoveCase& c = GetParam();
    std::vector<std::string> steps = c.steps;
    steps.push_back("\r");
    int code = run_steps(steps);
    if (c.launched == nullptr) {
        EXPECT_EQ(code, EXIT_BREAK);
        EXPECT_EQ(launch_file(), "<missing>");
        return;
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(loop_result, 0);
    EXPECT_EQ(launch_file(), c.launched);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, HighlightMoves,
    ::testing::Values(
        MoveCase{"FirstDownLightsTheFirst", {DOWN}, "MENU.BAT 0 \r\n"},
        MoveCase{"FirstUpLightsTheFirst", {UP}, "MENU.BAT 0 \r\n"},
        MoveCase{"FirstRightLightsTheFirst", {RIGHT}, "MENU.BAT 0 \r\n"},
        MoveCase{"DownSkipsTheGap", {DOWN, DOWN}, "MENU.BAT 2 \r\n"},
        MoveCase{"DownToTheLast", {DOWN, DOWN, DOWN, DOWN}, "MENU.BAT 7 \r\n"},
        MoveCase{"DownWrapsToTheFirst", {DOWN, DOWN, DOWN, DOWN, DOWN}, "MENU.BAT 0 \r\n"},
        MoveCase{"UpWrapsToTheLast", {DOWN, UP}, "MENU.BAT 7 \r\n"},
        MoveCase{"HomeAndEnd", {END, UP, HOME}, "MENU.BAT 0 \r\n"},
        MoveCase{"EndIsTheLast", {DOWN, END}, "MENU.BAT 7 \r\n"},
        MoveCase{"SidewaysStaysOnTheDigitsPage", {DOWN, DOWN, RIGHT, LEFT}, "MENU.BAT 2 \r\n"},
        MoveCase{"EnterAsksForTheOptions", {DOWN, DOWN, DOWN, "\r", "ab"}, "MENU.BAT 3 ab\r\n"},
        MoveCase{"LettersFirst", {PAGE_DOWN, DOWN}, "MENU.BAT A \r\n"},
        MoveCase{"LettersDownTheColumns", {PAGE_DOWN, DOWN, DOWN, DOWN}, "MENU.BAT K \r\n"},
        MoveCase{"LettersUpWraps", {"\t", UP, UP}, "MENU.BAT Z \r\n"},
        MoveCase{"LettersAcross", {PAGE_UP, RIGHT, RIGHT}, "MENU.BAT K \r\n"},
        MoveCase{"LettersAcrossToTheThird", {PAGE_UP, RIGHT, RIGHT, RIGHT}, "MENU.BAT U \r\n"},
        MoveCase{"LettersAcrossWraps", {PAGE_UP, RIGHT, RIGHT, RIGHT, RIGHT}, "MENU.BAT A \r\n"},
        MoveCase{"LettersLeftWraps", {PAGE_UP, RIGHT, LEFT}, "MENU.BAT U \r\n"},
        MoveCase{"LettersAcrossOverAnEmptyField", {PAGE_UP, DOWN, DOWN, RIGHT, RIGHT}, "MENU.BAT C \r\n"},
        MoveCase{"LettersAcrossAloneInItsRow", {PAGE_UP, END, LEFT}, "MENU.BAT Z \r\n"},
        MoveCase{"EnterWithoutAHighlight", {}, nullptr},
        MoveCase{"TheFlipTakesTheHighlight", {DOWN, "\t"}, nullptr},
        MoveCase{"TheRedrawTakesTheHighlight", {DOWN, "@"}, nullptr},
        MoveCase{"ABackToTheDigitsPage", {DOWN, PAGE_DOWN, PAGE_UP, DOWN}, "MENU.BAT 0 \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Exactly the lit entry's own cell is in reverse video, the frame's edges
// never; the one lit before is plain again.
TEST_F(Navigation, TheHighlightStaysInsideItsCell) {
    for (std::vector<std::string> steps : {std::vector<std::string>{DOWN, DOWN},
                                           std::vector<std::string>{PAGE_DOWN, RIGHT, RIGHT}}) {
        again();
        run_steps(steps);
        ScreenModel m;
        model_write(m, fake_output());
        int first = steps.size() == 2 ? 2 : 25, width = steps.size() == 2 ? 69 : 23;
        int row = steps.size() == 2 ? 4 : 2;
        for (int r = 1; r <= 20; ++r) {
            for (int c = 1; c <= 71; ++c) {
                bool inside = r == row && c >= first && c < first + width;
                EXPECT_EQ(m.attribute_at(c, r) == ATTR_REVERSE, inside) << c << "," << r;
            }
        }
    }
}

// Keys typed behind a move or a page turn in one burst still count (a paste,
// a fast typist over ssh); behind Tab, the menu's own page key, they go.
TEST_F(Navigation, KeysTypedBehindAMoveStillCount) {
    const struct {
        std::string burst;
        const char* launched;
    } cases[] = {{DOWN + DOWN + "\r", "MENU.BAT 2 \r\n"},
                 {PAGE_DOWN + DOWN + DOWN + "\r", "MENU.BAT C \r\n"},
                 {END + "7", "MENU.BAT 7 \r\n"},
                 {"\t" + DOWN + "\r", "<missing>"}};
    for (const auto& c : cases) {
        again();
        run_steps({c.burst});
        EXPECT_EQ(launch_file(), c.launched) << c.burst;
    }
}

// A resize draws the screen again as it stood: the lit entry stays lit and
// Enter still chooses it.
TEST_F(Navigation, AResizeKeepsTheHighlight) {
    fake_set_terminal(true, 80, 25);
    fake_resize_at(2200, 100, 30);
    run_steps({DOWN, DOWN, "", "\r"});
    std::string out = fake_output();
    size_t cleared = out.find("\x1b[2J");
    ASSERT_NE(cleared, std::string::npos);
    EXPECT_NE(out.find(attr_seq(ATTR_REVERSE), cleared), std::string::npos) << "lit again after the redraw";
    EXPECT_EQ(launch_file(), "MENU.BAT 2 \r\n");
}

struct ClickCase {
    const char* name;
    std::vector<std::string> steps;
    const char* launched;   // null: none
};

void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class Clicks : public Navigation, public ::testing::WithParamInterface<ClickCase> {};

// A left click chooses the entry under it on the page shown (the wheel turns
// the page); the press alone, a click on an empty slot or the frame, another
// button or a drag does not.
TEST_P(Clicks, ChooseTheEntryUnderThePointer) {
    const ClickCase& c = GetParam();
    int code = run_steps(c.steps);
    EXPECT_EQ(launch_file(), c.launched == nullptr ? "<missing>" : c.launched);
    EXPECT_EQ(code, c.launched == nullptr ? EXIT_BREAK : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, Clicks,
    ::testing::Values(
        ClickCase{"DigitsPage", {click(40, 9)}, "MENU.BAT 7 \r\n"},
        ClickCase{"FirstAndLastColumnOfTheField", {click(2, 2)}, "MENU.BAT 0 \r\n"},
        ClickCase{"TheFieldsLastColumn", {click(70, 4)}, "MENU.BAT 2 \r\n"},
        ClickCase{"PressAndReleaseApart", {mouse(0, 30, 4, true), mouse(0, 30, 4, false)}, "MENU.BAT 2 \r\n"},
        ClickCase{"WithOptions", {click(5, 5), "xy\r"}, "MENU.BAT 3 xy\r\n"},
        ClickCase{"LettersFirstColumn", {"\t", click(24, 4)}, "MENU.BAT C \r\n"},
        ClickCase{"LettersSecondColumn", {"\t", click(25, 2)}, "MENU.BAT K \r\n"},
        ClickCase{"LettersThirdColumn", {"\t", click(60, 7)}, "MENU.BAT Z \r\n"},
        ClickCase{"WithShift", {click(40, 9, 4)}, "MENU.BAT 7 \r\n"},
        ClickCase{"AnEmptySlot", {click(40, 3)}, nullptr},
        ClickCase{"TheFrame", {click(1, 2), click(71, 2)}, nullptr},
        ClickCase{"ThePressAlone", {mouse(0, 40, 9, true)}, nullptr},
        ClickCase{"ReleasedElsewhere", {mouse(0, 40, 9, true), mouse(0, 40, 4, false)}, nullptr},
        ClickCase{"TheMiddleButton", {click(40, 9, 1)}, nullptr},
        ClickCase{"TheWheel", {mouse(64, 40, 9, true), mouse(65, 40, 9, true)}, nullptr},
        ClickCase{"TheWheelTurnsThePage", {mouse(65, 40, 9, true), click(24, 4)}, "MENU.BAT C \r\n"},
        ClickCase{"TheWheelTurnsItBack", {mouse(65, 40, 9, true), mouse(64, 40, 9, true), click(40, 9)},
                  "MENU.BAT 7 \r\n"},
        ClickCase{"ADrag", {mouse(32, 40, 9, true), mouse(32, 40, 9, false)}, nullptr},
        ClickCase{"RightClickOutsideASubmenu", {click(40, 9, 2)}, nullptr},
        ClickCase{"OldStyle", {old_click(40, 9)}, "MENU.BAT 7 \r\n"},
        ClickCase{"OldStyleWithCtrl", {"\t", old_click(60, 7, 16)}, "MENU.BAT Z \r\n"},
        ClickCase{"OldStyleReleasedElsewhere", {old_mouse(0, 40, 9), old_mouse(3, 40, 4)}, nullptr},
        ClickCase{"OldStyleMiddleButton", {old_click(40, 9, 1)}, nullptr},
        ClickCase{"OldStyleWheelTurnsThePage", {old_mouse(65, 40, 9), old_click(24, 4)}, "MENU.BAT C \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Report positions are the terminal's: the base point comes off.
TEST_F(Navigation, ClicksFollowTheBasePoint) {
    base_column = 5;
    base_row = 3;
    run_steps({click(40, 9), click(45, 12)});
    EXPECT_EQ(launch_file(), "MENU.BAT 7 \r\n");
    EXPECT_EQ(fake_now_ms(), 2000) << "the first click, on the moved frame, chose nothing";
}

// A report in several reads, each within the sequence bound: one click.
TEST_F(Navigation, AReportSplitAcrossReadsIsOneClick) {
    std::string report = click(40, 9);
    for (size_t cut = 1; cut < report.size(); ++cut) {
        again();
        for (size_t i = 0; i < report.size(); ++i) fake_key_at(i < cut ? 1500 : 1550, report[i]);
        draw_main_screen();
        EXPECT_EQ(fake_run(run_loop), -1) << cut;
        EXPECT_EQ(launch_file(), "MENU.BAT 7 \r\n") << cut;
    }
}

// Mouse reports at the option input are no text: only the typed keys count.
TEST_F(Navigation, ReportsAtTheOptionInputAreNoText) {
    run_steps({"3", "a", click(40, 9), mouse(0, 12, 6, true), "b", mouse(64, 5, 5, true), old_click(40, 9),
               "\r"});
    EXPECT_EQ(launch_file(), "MENU.BAT 3 ab\r\n");
}

// A click on a day of today's month opens the calendar on that day.
TEST_F(Navigation, AClickInTheMonthGridOpensTheCalendarOnTheDay) {
    // December 2026 starts on a Tuesday: the 1st in the third cell of row 15,
    // the 9th in the fourth cell of row 16.
    run_steps({click(43 + 3 * 4 + 1, 16)});
    std::string out = fake_output();
    size_t calendar = out.find("Calender system");
    ASSERT_NE(calendar, std::string::npos);
    EXPECT_NE(out.find("2026-12-09", calendar), std::string::npos);
}

TEST_F(Navigation, AClickOutsideTheMonthsDaysOpensNothing) {
    run_steps({click(43, 15), click(43 + 27, 20), click(50, 14)});
    EXPECT_EQ(fake_output().find("Calender system"), std::string::npos);
}

// On the calendar screen a click moves the cursor and the wheel a month;
// releases and other buttons change nothing and never leave the screen.
TEST_F(Navigation, TheCalendarTakesClicksAndTheWheel) {
    run_steps({"*", click(5 + 5 * 4 + 1, 7), mouse(2, 9, 7, true), mouse(65, 9, 7, true),
               mouse(64, 9, 7, true), mouse(64, 9, 7, true), "q"});
    std::string out = fake_output();
    size_t on_11 = out.find("2026-12-11");
    ASSERT_NE(on_11, std::string::npos) << "Friday of the second week";
    size_t january = out.find("2027-01-11", on_11);
    ASSERT_NE(january, std::string::npos);
    size_t back = out.find("2026-12-11", january);
    ASSERT_NE(back, std::string::npos);
    size_t november = out.find("2026-11-11", back);
    ASSERT_NE(november, std::string::npos);
    EXPECT_NE(out.find(move_to(FRAME_LEFT, FRAME_TOP_ROW), november), std::string::npos)
        << "q leaves, the main screen comes back";
    EXPECT_EQ(out.find("Calender system", november), std::string::npos)
        << "no report left the screen early";
}

// In a submenu Esc and a right click go back; in a top menu Esc does nothing.
TEST_F(Navigation, EscapeAndTheRightButtonGoBackInASubmenu) {
    for (const std::string& back : {std::string("\x1b"), click(40, 9, 2)}) {
        again();
        submenu_mode = true;
        loop_result = -100;
        EXPECT_EQ(run_steps({back}), -1);
        EXPECT_EQ(loop_result, MAIN_LOOP_BACK);
        EXPECT_EQ(launch_file(), "<missing>");
    }
    submenu_mode = false;
    again();
    EXPECT_EQ(run_steps({"\x1b"}), EXIT_BREAK);
}

}  // namespace

namespace {

// The page and lit entry a menu kept for its next start (the wrapper's state
// file after a submenu came back): taken when they make sense, else ignored.
struct StateCase {
    const char* name;
    const char* kept;        // the state file; null: none
    int page, lit;
};

void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

class MenuState : public Navigation, public ::testing::WithParamInterface<StateCase> {};

TEST_P(MenuState, TheNextStartComesBackWhereTheMenuWasLeft) {
    const StateCase& c = GetParam();
    std::string state = dir + "/state";
    if (c.kept != nullptr) write_file(state, c.kept);
    fake_set_environment("RUXMENU_STATE", state.c_str());
    read_menu_stack_environment();
    draw_main_screen();
    resume_menu_state();
    EXPECT_EQ(current_page, c.page);
    EXPECT_EQ(highlighted_slot, c.lit);
    // A choice keeps what stands now for the start after it.
    write_launch_file('A');
    save_menu_state();
    EXPECT_EQ(file_bytes(state), std::to_string(c.page) + " " + std::to_string(c.lit) + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Navigation, MenuState,
    ::testing::Values(StateCase{"None", nullptr, 0, NO_HIGHLIGHT},
                      StateCase{"DigitsPageLit", "0 7\n", 0, 7},
                      StateCase{"LettersPageLit", "1 22\n", 1, 22},
                      StateCase{"LettersPagePlain", "1 -1\n", 1, NO_HIGHLIGHT},
                      StateCase{"AnEntryOfTheOtherPage", "0 12\n", 0, NO_HIGHLIGHT},
                      StateCase{"AnEmptySlot", "1 11\n", 1, NO_HIGHLIGHT},
                      StateCase{"NoPage", "7 3\n", 0, NO_HIGHLIGHT},
                      StateCase{"Garbage", "\x1b[2J", 0, NO_HIGHLIGHT}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
