// Setting keywords: each keyword's value test and which occurrence wins when
// the menu file header comes first and the command line after it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/process_state.h"
#include "startup/startup.h"
#include "unit_files.h"

namespace {

// Strings are copies, so a snapshot taken before a run keeps its values when the run changes the
// pointers it was read from.
struct Settings {
    int colour_1;
    int colour_2;
    std::string days_off;   // flag i as '0' or '1'
    int frame;
    int column;
    int row;
    int character_0;
    int character_1;
    int clock_state;
    std::string schedule;   // "(null)" for none
    std::string launch;
    bool chime;
    // Compares each member, so a field added here counts in every comparison at once, but it means
    // something only when current() fills it. alike() needs a line of its own for it.
    bool operator==(const Settings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Settings& s) {
    // The clock characters go out in hex; std::dec puts the stream back, since the base would
    // otherwise stick and the state would print in hex too.
    return out << "KC " << s.colour_1 << "/" << s.colour_2 << " W " << s.days_off << " F "
               << s.frame << " B " << s.column << "," << s.row << " TC " << std::hex
               << s.character_0 << "," << s.character_1 << std::dec << " state "
               << s.clock_state << " DF " << s.schedule << " G " << s.launch << " CH " << s.chime;
}

Settings current() {
    Settings s;
    s.colour_1 = calendar_colour_1;
    s.colour_2 = calendar_colour_2;
    // Eight flags because the digits 0 to 7 are all accepted: W=70 sets flags 7 and 0 and reads
    // "10000001".
    for (int i = 0; i < 8; ++i) s.days_off += weekly_day_off[i] ? '1' : '0';
    s.frame = frame_colour;
    s.column = base_column;
    s.row = base_row;
    s.character_0 = clock_character[0];
    s.character_1 = clock_character[1];
    s.clock_state = clock_attribute_state;
    // A null pointer gets a text of its own. It must not reach std::string, and it must stay
    // different from the empty name that DF= sets.
    s.schedule = schedule_file_name ? schedule_file_name : "(null)";
    s.launch = launch_file_path ? launch_file_path : "(null)";
    s.chime = chime_enabled;
    return s;
}

// The keywords whose values a and b share.
std::string alike(const Settings& a, const Settings& b) {
    // For a keyword with several values one shared value is enough to name it, so an empty result
    // proves that every single value differs. Colours 34/35 against 34/37 would give " KC".
    std::string names;
    if (a.colour_1 == b.colour_1 || a.colour_2 == b.colour_2) names += " KC";
    if (a.days_off == b.days_off) names += " W";
    if (a.frame == b.frame) names += " F";
    if (a.column == b.column || a.row == b.row) names += " B";
    if (a.character_0 == b.character_0 || a.character_1 == b.character_1 ||
        a.clock_state == b.clock_state)
        names += " TC";
    if (a.schedule == b.schedule) names += " DF";
    if (a.launch == b.launch) names += " G";
    if (a.chime == b.chime) names += " CH";
    return names;
}

// Everything a run of the program shows, from 10:59:58 (the hourly bells
// ring) until the key '1' three seconds later.
std::string shown_by_run(const std::vector<std::string>& arguments) {
    // The reset comes before the key is queued, so each run starts from the same platform state
    // and time; equal arguments can then give equal bytes. The key falls at 11:00:01.
    fake_reset(fake_epoch(2026, 12, 20, 10, 59, 58));
    fake_key_at(3000, '1');
    // The result 0 means that the key launched an entry. EXPECT_EQ is used because the ASSERT
    // forms of gtest cannot stand in a function that returns a value.
    EXPECT_EQ(0, fake_run_entry(arguments));
    return fake_output();
}

class SettingsRuns : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        enter();
    }
};

// expect is a plain function pointer, so the lambdas in the tables must not capture anything. It
// changes only the fields a case should affect; the others keep their start values and are
// compared as well.
struct Case {
    std::vector<std::string> texts;   // applied in order: header lines, then command line
    void (*expect)(Settings&);        // turns the start values into the expected settings
};

void run_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        std::string trace;
        for (const std::string& t : c.texts) trace += "[" + t + "] ";
        SCOPED_TRACE(trace);
        // The reset comes before the snapshot. With the settings of the case before still in
        // place, the keywords whose first occurrence wins would refuse the new values.
        reset_process_state();
        Settings expected = current();
        // The strings belong to cases and outlive the comparison below, so a setting that points
        // into its text can still be read there.
        for (const std::string& t : c.texts) apply_setting(t.c_str());
        c.expect(expected);
        EXPECT_EQ(expected, current());
    }
}

}  // namespace

// A run that changes every setting leaves nothing behind: the next run in
// the same process shows byte for byte what the first one showed and writes
// its launch file where the first did, as a fresh process would.
TEST_F(SettingsRuns, TheRunAfterOneThatChangedEverySettingShowsWhatTheFirstShowed) {
    write_file("m.bat", ":1 One\n");
    write_file("date.dat", ":2026/12/20:today\n*2026/12/25:a day off\n");
    write_file("x.dat", "");
    std::filesystem::create_directory("sub");
    const Settings loaded = current();
    const std::string first = shown_by_run({"ruxmenu", "m.bat"});
    EXPECT_EQ("m.bat 1 \r\n", file_bytes("_T.BAT"));
    // Removed so that the check at the end can only find a file written by the last run.
    std::filesystem::remove("_T.BAT");

    const std::string changed = shown_by_run({"ruxmenu", "m.bat", "/KC=45", "/W=06", "/F=2",
                                              "/B=0302", "/TC=**R", "/DF=x.dat", "/G=sub/",
                                              "/CH=0"});
    // Guards the test itself: a value equal to the loaded one would not show whether it was put
    // back. A new setting needs an option in the run above that differs from its default.
    EXPECT_EQ("", alike(current(), loaded)) << "settings the run left as they were loaded";
    EXPECT_NE(changed, first);
    EXPECT_EQ("m.bat 1 \r\n", file_bytes("sub/_t.bat"));
    reset_process_state();
    EXPECT_EQ(loaded, current());

    // Compares the whole output, so a leftover that no Settings field holds shows up too if it
    // changes a byte on the screen.
    EXPECT_EQ(first, shown_by_run({"ruxmenu", "m.bat"}));
    EXPECT_EQ("m.bat 1 \r\n", file_bytes("_T.BAT"));
}

// The first two characters are judged separately: a digit from 0 to 7 gives 30 plus the digit,
// while 8, 9 or x leaves that colour alone. KC=12 gives 31/32 and a following KC=5 changes only
// the first, giving 35/32. A third character is ignored.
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

// Each digit sets its flag and clears none, so W=1 and W=3 together give "01010000". Reading stops
// at the first character that is no digit: W=1x5 sets flag 1 but not flag 5.
TEST(Settings, DaysOffAddUp) {
    run_cases({
        {{"W=06"}, [](Settings& s) { s.days_off = "10000010"; }},
        {{"W=1x5"}, [](Settings& s) { s.days_off = "01000000"; }},
        {{"W=70"}, [](Settings& s) { s.days_off = "10000001"; }},
        {{"W=1", "W=3"}, [](Settings& s) { s.days_off = "01010000"; }},
        {{"W=8", "W=", "W= 1"}, [](Settings&) {}},
    });
}

// Only the first character counts, as 30 plus the digit: F=12 gives 31. The first change is
// recognised by the colour differing from the default 34, so F=4 does not shut out a later F=1,
// while F=2 does.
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

// Two characters each for column and row, tens first; more are ignored. 'A' is 17 above '0', so A0
// is 17 * 10 + 0 = 170; '-' is 3 below it, so -1 is -3 * 10 + 1 = -29. A point of 0000 counts as
// not set.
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

// A capital R as third character sets the state to 0, and a later value without R does not undo
// that. A blank in either place, or fewer than two characters, rejects the whole value. The star
// changes only the second byte because the default character already begins with 0x81.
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

// All texts go into one case and one state, so a single one that is accepted makes the comparison
// fail.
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
    // Frees the launch path again; otherwise quiet/ would win and loud/ would be ignored. The flag
    // is set after this, so the reset cannot touch it.
    reset_process_state();
    verbose_flag = 1;
    apply_setting("G=loud/");
    apply_setting("G=ignored/");
    // One DIR for two G= values: the one that comes too late is neither stored nor noted.
    EXPECT_EQ("DIR", fake_output());
    EXPECT_STREQ("loud/_t.bat", launch_file_path);
}
