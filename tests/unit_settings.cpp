// Setting keywords: each keyword's value test and which occurrence wins when
// the menu file header comes first and the command line after it.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

struct Settings {
    int colour_1 = 31;
    int colour_2 = 32;
    std::string days_off = "00000000";   // flag i as '0' or '1'
    int frame = 34;
    int column = 0;
    int row = 0;
    int character_0 = 0x81;
    int character_1 = 0xA1;
    int clock_state = CLOCK_PLAIN;
    std::string schedule = "(null)";
    std::string launch = "(null)";
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    return out << "KC " << s.colour_1 << "/" << s.colour_2 << " W " << s.days_off << " F "
               << s.frame << " B " << s.column << "," << s.row << " TC " << std::hex
               << s.character_0 << "," << s.character_1 << std::dec << " state "
               << s.clock_state << " DF " << s.schedule << " G " << s.launch;
}

Settings current() {
    Settings s;
    s.colour_1 = calendar_colour_1;
    s.colour_2 = calendar_colour_2;
    for (int i = 0; i < 8; ++i) s.days_off[i] = weekly_day_off[i] ? '1' : '0';
    s.frame = frame_colour;
    s.column = base_column;
    s.row = base_row;
    s.character_0 = clock_character[0];
    s.character_1 = clock_character[1];
    s.clock_state = clock_attribute_state;
    s.schedule = schedule_file_name ? schedule_file_name : "(null)";
    s.launch = launch_file_path ? launch_file_path : "(null)";
    return s;
}

// Puts every setting back to its start-up value, so one test can run a table.
void reset_settings() {
    calendar_colour_1 = 31;
    calendar_colour_2 = 32;
    memset(weekly_day_off, 0, sizeof weekly_day_off);
    frame_colour = 34;
    base_column = 0;
    base_row = 0;
    clock_character[0] = 0x81;
    clock_character[1] = 0xA1;
    clock_attribute_state = CLOCK_PLAIN;
    schedule_file_name = nullptr;
    launch_file_path = nullptr;
}

struct Case {
    std::vector<std::string> texts;   // applied in order: header lines, then command line
    void (*expect)(Settings&);        // turns the defaults into the expected settings
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& t : c.texts) trace += "[" + t + "] ";
        SCOPED_TRACE(trace);
        reset_settings();
        for (const std::string& t : c.texts) apply_setting(t.c_str());
        Settings expected;
        c.expect(expected);
        EXPECT_EQ(expected, current());
    }
}

}  // namespace

TEST(Settings, StartValuesMatchTheTableReset) {
    EXPECT_EQ(Settings(), current());
}

TEST(Settings, CalendarColoursTakeTheLastValidDigit) {
    run_cases({
        {{"KC=12"}, [](Settings& s) { s.colour_1 = 31; s.colour_2 = 32; }},
        {{"KC=34"}, [](Settings& s) { s.colour_1 = 33; s.colour_2 = 34; }},
        {{"KC=12", "KC=5"}, [](Settings& s) { s.colour_1 = 35; s.colour_2 = 32; }},
        {{"KC=53", "KC=67"}, [](Settings& s) { s.colour_1 = 36; s.colour_2 = 37; }},
        {{"KC=7"}, [](Settings& s) { s.colour_1 = 37; }},
        {{"KC=x5"}, [](Settings& s) { s.colour_2 = 35; }},
        {{"KC=08"}, [](Settings& s) { s.colour_1 = 30; }},
        {{"KC=456"}, [](Settings& s) { s.colour_1 = 34; s.colour_2 = 35; }},
        {{"KC=", "KC=8", "KC=99"}, [](Settings&) {}},
    });
}

TEST(Settings, DaysOffAddUp) {
    run_cases({
        {{"W=06"}, [](Settings& s) { s.days_off = "10000010"; }},
        {{"W=1x5"}, [](Settings& s) { s.days_off = "01000000"; }},
        {{"W=70"}, [](Settings& s) { s.days_off = "10000001"; }},
        {{"W=1", "W=3"}, [](Settings& s) { s.days_off = "01010000"; }},
        {{"W=8", "W=", "W= 1"}, [](Settings&) {}},
    });
}

TEST(Settings, FrameColourFirstChangeWins) {
    run_cases({
        {{"F=0"}, [](Settings& s) { s.frame = 30; }},
        {{"F=6"}, [](Settings& s) { s.frame = 36; }},
        {{"F=12"}, [](Settings& s) { s.frame = 31; }},
        {{"F=4", "F=1"}, [](Settings& s) { s.frame = 31; }},   // 34 keeps the door open
        {{"F=2", "F=1"}, [](Settings& s) { s.frame = 32; }},
        {{"F=7", "F=x", "F="}, [](Settings&) {}},
    });
}

TEST(Settings, BasePointFirstNonZeroWins) {
    run_cases({
        {{"B=0502"}, [](Settings& s) { s.column = 5; s.row = 2; }},
        {{"B=0502", "B=1010"}, [](Settings& s) { s.column = 5; s.row = 2; }},
        {{"B=0000", "B=0502"}, [](Settings& s) { s.column = 5; s.row = 2; }},
        {{"B=0502x"}, [](Settings& s) { s.column = 5; s.row = 2; }},
        {{"B=1234"}, [](Settings& s) { s.column = 12; s.row = 34; }},
        // No digit check: each character counts as its code minus '0'.
        {{"B=A0-1"}, [](Settings& s) { s.column = 170; s.row = -29; }},
        // A value shorter than four characters is rejected and leaves the door open.
        {{"B=050", "B=", "B=0102"}, [](Settings& s) { s.column = 1; s.row = 2; }},
    });
}

TEST(Settings, ClockCharacterLastValidWinsAndReverseStaysOn) {
    run_cases({
        {{"TC=##R"}, [](Settings& s) { s.character_0 = s.character_1 = '#'; s.clock_state = 0; }},
        {{"TC=##R", "TC=**"},
         [](Settings& s) { s.character_0 = s.character_1 = '*'; s.clock_state = 0; }},
        {{"TC=##R5"}, [](Settings& s) { s.character_0 = s.character_1 = '#'; s.clock_state = 0; }},
        {{"TC=##r"}, [](Settings& s) { s.character_0 = s.character_1 = '#'; }},
        {{"TC=\x81\x9a"}, [](Settings& s) { s.character_1 = 0x9A; }},   // a Shift-JIS star
        {{"TC=!~"}, [](Settings& s) { s.character_0 = '!'; s.character_1 = '~'; }},
        {{"TC=# ", "TC= #R", "TC=#", "TC="}, [](Settings&) {}},
    });
}

TEST(Settings, ScheduleAndLaunchFileFirstWins) {
    run_cases({
        {{"DF=x.dat", "DF=y.dat"}, [](Settings& s) { s.schedule = "x.dat"; }},
        {{"DF="}, [](Settings& s) { s.schedule = ""; }},
        {{"G=head/", "G=cmd/"}, [](Settings& s) { s.launch = "head/_t.bat"; }},
        {{"G="}, [](Settings& s) { s.launch = "_t.bat"; }},
        {{"G=a b/"}, [](Settings& s) { s.launch = "a b/_t.bat"; }},
    });
}

TEST(Settings, UnknownOrLowerCaseKeywordsAreIgnored) {
    run_cases({
        {{"kc=12", "KC =12", "X=3", "f=1", "w=1", "b=0502", "tc=##R", "df=x", "g=d/", "V",
          "", "K", "?=option", "24", " F=1"},
         [](Settings&) {}},
    });
}

TEST(Settings, LaunchDirectoryNotedInVerboseMode) {
    apply_setting("G=quiet/");
    EXPECT_EQ("", fake_output());
    reset_settings();
    verbose_flag = 1;
    apply_setting("G=loud/");
    apply_setting("G=ignored/");
    EXPECT_EQ("DIR", fake_output());
    EXPECT_STREQ("loud/_t.bat", launch_file_path);
}
