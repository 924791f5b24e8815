// ruxmenu --check and --check-schedule: each mistake a writer makes in a
// menu or schedule file gives its warning on its line, a clean file gives
// none and exit code 0, and the examples that ship are clean.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "e2e_directory.h"
#include "pty_harness.h"

namespace {

// Both paths come from macros that the build must define; without them this test does not compile.
const std::string PROGRAM = RUXMENU_BINARY;
// The root under which the last-but-one test finds README.md, examples/ and windows/.
const std::string SOURCE = RUXMENU_SOURCE_DIR;

// The environment for runs whose output is compared literally. LC_ALL=C fixes the language and
// codeset of the messages. The ASAN_OPTIONS matter only in an AddressSanitizer build: the link
// order check would stop the program when another library is loaded first, and a leak report would
// add text to the error output and replace the exit status the tests look at.
std::vector<std::string> english() {
    return {"LC_ALL=C", "TZ=UTC", "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
}

// The lines of text that hold marker.
std::vector<std::string> lines_with(const std::string& text, const std::string& marker) {
    // Keeps the order of the text and any duplicates, so the result can be compared with an
    // expected list as a whole.
    std::vector<std::string> found;
    std::istringstream in(text);
    // getline drops the '\n', which is why the expected warnings are written without a line end; a
    // last line lacking one is still seen.
    for (std::string line; std::getline(in, line);)
        if (line.find(marker) != std::string::npos) found.push_back(line);
    return found;
}

// Filler that pushes the text after it to an exact byte of a line. The constructor takes the count
// first and the character second, the reverse of this function's parameters.
std::string many(char c, size_t n) { return std::string(n, c); }

// Holds the one step the table tests repeat: write the bytes, run the program on them, hand back
// its exit code, output and errors.
struct CheckE2E : TemporaryDirectory {
    PipedRun check(const std::string& option, const std::string& bytes) {
        // The name stays m.bat for schedule files too, so every warning expected from check begins
        // with "m.bat:". Each call writes the same file again, which lets a loop run many cases in
        // one directory.
        write_file(dir + "/m.bat", bytes);
        // The program runs inside dir and gets the bare name, so its messages show "m.bat" and not
        // a temporary path that changes from run to run.
        return run_piped({PROGRAM, option, "m.bat"}, english(), dir, "");
    }
};

// A file that says nothing but what it is for: the mistake is the only one.
const std::string QUIT = ":9 Quit\r\nexit 99\r\n";

// One row of a table test, used for menu files and schedule files alike. The warnings must be the
// full list in output order, since the tests compare for equality and not for a substring.
struct MenuMistake {
    const char* what;
    std::string file;
    std::vector<std::string> warnings;   // every warning line, in order
};

}  // namespace

// Several rows follow from the setters in startup/settings.cpp. KC=19 sets the first colour to 31
// and leaves the second at 32, as 9 is above 7. W=1x5 stops at the 'x', so the 5 is not read. F=2
// makes the frame colour 32, no longer the default 34, and the F=3 after it finds the setting
// taken. B=9999 is read as 9 * 10 + 9 in both directions.
TEST_F(CheckE2E, EachMistakeOfAMenuFileGivesItsWarningOnItsLine) {
    const MenuMistake cases[] = {
        {"a label inside a long line's 99-byte piece",
         ":1 One\r\necho " + many('x', 94) + ":2 Fake entry\r\necho rest\r\n" + QUIT,
         {"m.bat:1: warning: entry 1 has no commands: choosing it runs nothing",
          "m.bat:2: warning: entry 2 is a label inside this line, at byte 100: the menu reads a line longer than "
          "99 bytes in pieces, each a line of its own"}},
        {"an option inside a long label line's 99-byte piece", ":1 One" + many(' ', 93) + "REM 24\r\necho one\r\n" + QUIT,
         {"m.bat:1: warning: the menu reads a line longer than 99 bytes in pieces and takes the one from byte 100 "
          "on for a line of its own"}},
        {"a key without a title", ":2\r\necho two\r\n" + QUIT,
         {"m.bat:1: warning: ':2' is no entry: the key needs a blank and the title after it"}},
        {"a key defined twice", ":1 One\r\necho one\r\n:1 Again\r\necho again\r\n" + QUIT,
         {"m.bat:3: warning: key 1 is defined again: the entry of line 1 counts, and the lines under this label "
          "never run"}},
        {"a lower-case key", ":x lower\r\necho x\r\n" + QUIT,
         {"m.bat:1: warning: ':x' is no entry: keys are capitals (':X')"}},
        {"a key outside 0-9 A-Z", ":# hash\r\necho x\r\n" + QUIT,
         {"m.bat:1: warning: '#' is no key: an entry's key is 0-9 or A-Z"}},
        {"a frame colour out of range", "REM F=9\r\n" + QUIT,
         {"m.bat:1: warning: 'F=9' is not taken: the frame colour is 34"}},
        {"days off without a digit", "REM W=xyz\r\n" + QUIT,
         {"m.bat:1: warning: 'W=xyz' is not taken: no weekday is a day off"}},
        {"days off read up to the first other character", "REM W=1x5\r\n" + QUIT,
         {"m.bat:1: warning: 'W=1x5' is taken in part: the weekly days off are 1"}},
        {"a calendar colour out of range", "REM KC=19\r\n" + QUIT,
         {"m.bat:1: warning: 'KC=19' is taken in part: the calendar colours are 31 and 32"}},
        {"a second frame colour", "REM F=2\r\nREM F=3\r\n" + QUIT,
         {"m.bat:2: warning: 'F=' is ignored: the one of line 1 counts"}},
        {"a setting unknown", "REM X=3\r\n" + QUIT,
         {"m.bat:1: warning: 'X=' is no setting the menu knows, and is ignored: the settings are TITLE=, AZ, KC=, "
          "W=, F=, B=, TC=, DF=, G=, CH= and MO="}},
        {"a setting below the first label", QUIT + "REM F=2\r\n",
         {"m.bat:3: warning: 'F=2' below the first label is no setting: the menu reads settings only in the lines "
          "before it"}},
        {"idle minutes that are no number", ":_SLEEP abc\r\necho asleep\r\n" + QUIT,
         {"m.bat:1: warning: ':_SLEEP abc' sets no screen saver: the minutes are a number from 1 to 32767"}},
        {"idle minutes read in part", ":_SLEEP 5min\r\necho asleep\r\n" + QUIT,
         {"m.bat:1: warning: ':_SLEEP 5min' is read as 5 minutes"}},
        {"a sleep label without its blank", ":_SLEEP\r\necho asleep\r\n" + QUIT,
         {"m.bat:1: warning: this is no screen saver line: it is written ':_SLEEP minutes', in capitals, with a "
          "blank"}},
        {"a base point off an 80x25 screen", "REM B=9999\r\n" + QUIT,
         {"m.bat:1: warning: 'B=9999' moves the frame 99 columns right and 99 rows down: on an 80x25 screen it fits "
          "only up to B=0905"}},
        {"a stray ff fe in a UTF-8 file",
         "REM TITLE=\xe5\xa3\x8a\xe3\x82\x8c\xe3\x81\x9f\r\n:1 \xe5\xa3\x8a\xe3\x82\x8c\xe3\x81\x9f\r\n"
         "echo \xff\xfe\r\n" + QUIT,
         {"m.bat:3: warning: read as Shift-JIS, not UTF-8, because the byte 0xFF here is no part of a UTF-8 "
          "character: the file's UTF-8 text shows garbled"}},
        {"a character without a Shift-JIS form", ":1 \xf0\x9f\x98\x80 smile\r\necho\r\n" + QUIT,
         {"m.bat:1: warning: a character of this line has no Shift-JIS form: the menu shows a placeholder for it"}},
        {"a prompt with no entry above it", ":1 One\r\necho one\r\nREM ?=your name\r\n" + QUIT,
         {"m.bat:3: warning: 'REM ?=' belongs to no entry: it counts only right below an entry's label and its "
          "other REM lines"}},
        {"a prompt in the header", "REM ?=your name\r\n" + QUIT,
         {"m.bat:1: warning: 'REM ?=' belongs to no entry: it counts only right below an entry's label and its "
          "other REM lines"}},
        {"a prompt in lower case", ":1 One\r\nrem ?=your name\r\necho $1\r\n" + QUIT,
         {"m.bat:2: warning: 'rem ?=' is a comment: only 'REM' in capitals gives an entry its options"}},
        {"a prompt too short to show", ":1 One\r\nREM ?=who\r\necho $1\r\n" + QUIT,
         {"m.bat:2: warning: the prompt 'who' is not shown: one of 5 bytes or less gives the default prompt"}},
        {"a second prompt", ":1 One\r\nREM ?=your name\r\nREM ?=your age\r\necho $1\r\n" + QUIT,
         {"m.bat:3: warning: entry 1 asks once, with the prompt of line 2: this one is ignored"}},
        {"an entry with an empty block", ":1 One\r\nREM 24\r\n\r\n" + QUIT,
         {"m.bat:1: warning: entry 1 has no commands: choosing it runs nothing"}},
        {"an entry without a title", ":1 \r\necho one\r\n" + QUIT, {"m.bat:1: warning: entry 1 has no title"}},
    };
    for (const MenuMistake& c : cases) {
        // Names the row in any failure message below; without it all rows would fail at the same
        // source line.
        SCOPED_TRACE(c.what);
        PipedRun run = check("--check", c.file);
        // Exit status 1 stands for warnings. A plain 0 here would mean the mistake went unnoticed,
        // 2 that the file was not read.
        EXPECT_EQ(run.code, 1) << run.output << run.errors;
        // Only the warning lines are compared, so notes and the entry list may change freely,
        // while a missing, additional or reordered warning fails the row.
        EXPECT_EQ(lines_with(run.output, ": warning: "), c.warnings) << run.output;
    }
}

// The counterpart of the table above: constructs that resemble its mistakes but are meant as
// written, to catch a check that warns too eagerly.
TEST_F(CheckE2E, CleanMenuGivesNoWarningAndListsItsEntriesAsTheMenuShowsThem) {
    // Batch labels (":END"), comments, a screen saver set to none and REM lines
    // of options are no mistakes; a long title is cut as the panel cuts it.
    PipedRun run = check("--check",
                         "@echo off\r\nREM TITLE=Clean\r\nREM A comment of the header\r\nREM W=06\r\n"
                         ":1 One\r\nREM 24\r\necho one\r\ngoto END\r\n"
                         ":2 Two\r\nREM ?=your name\r\necho $1\r\n"
                         ":3 Three\r\nREM ?=\r\necho $1\r\n"
                         ":B A title much longer than its field\r\necho b\r\n"
                         ":_SLEEP 0\r\n:_SLEEP 7\r\necho asleep\r\n:END\r\n");
    // The output still holds a note about the encoding, so this also shows that a note alone does
    // not raise the exit status.
    EXPECT_EQ(run.code, 0) << run.output;
    EXPECT_EQ(run.output,
              "m.bat:1: note: read byte for byte (ASCII only, the same in UTF-8 and in Shift-JIS)\n"
              "m.bat:2: title: Clean\n"
              "m.bat:5: entry 1: One\n"
              "m.bat:9: entry 2: Two (asks: your name)\n"
              "m.bat:12: entry 3: Three (asks for words)\n"
              "m.bat:15: entry B: A title much longe.\n"
              "m.bat:18: screen saver after 7 minutes\n");
    // The listing belongs on standard output; nothing may go to the error output when the file can
    // be read.
    EXPECT_EQ(run.errors, "");
}

// One file is checked under two locales, so the runs are written out here instead of going through
// check, which uses the C locale only.
TEST_F(CheckE2E, TitlesGoOutInTheLocalesCodesetAndAnUnreadableFileGivesTwo) {
    write_file(dir + "/m.bat", ":1 \x93\xfa\x95\x74\r\necho\r\n");   // 日付 in Shift-JIS
    PipedRun plain = run_piped({PROGRAM, "--check", "m.bat"}, english(), dir, "");
    // In the C locale the title comes back as the same four Shift-JIS bytes that were written.
    EXPECT_NE(plain.output.find("m.bat:1: entry 1: \x93\xfa\x95\x74\n"), std::string::npos) << plain.output;
    // The same four bytes must now come out as six, three for each character in UTF-8. This run
    // replaces the whole list from english(), so it does not carry the sanitizer options.
    PipedRun utf8 = run_piped({PROGRAM, "--check", "m.bat"}, {"LC_ALL=C.UTF-8"}, dir, "");
    EXPECT_NE(utf8.output.find("m.bat:1: entry 1: \xe6\x97\xa5\xe4\xbb\x98\n"), std::string::npos) << utf8.output;
    // Both options have to treat a file that cannot be opened alike: status 2, nothing on standard
    // output, and the file's name in the error text.
    for (const char* option : {"--check", "--check-schedule"}) {
        SCOPED_TRACE(option);
        PipedRun missing = run_piped({PROGRAM, option, "nosuch"}, english(), dir, "");
        EXPECT_EQ(missing.code, 2);
        EXPECT_EQ(missing.output, "");
        EXPECT_NE(missing.errors.find("nosuch"), std::string::npos) << missing.errors;
    }
}

// Guards the files users copy from: a new warning in the checker, or an edit to an example, fails
// here if the two no longer agree.
TEST_F(CheckE2E, TheExamplesAndTheReadmesMenuAreClean) {
    std::vector<std::string> menus = {"examples/menu.bat", "examples/tools.bat", "examples/confined.bat",
                                      "examples/script.bat", "windows/RUXMENU.BAT"};
    const std::string readme = read_file(SOURCE + "/README.md");
    // Both markers include the code fence next to them, so the wording and the line breaks in
    // README.md must stay exactly like this for the menu to be found.
    size_t begin = readme.find("<!-- menu to copy: begin -->\n```\n");
    size_t end = readme.find("```\n<!-- menu to copy: end -->");
    // These stop the test before the positions are used; npos as a start would make the search and
    // substr below meaningless.
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    // Moves from the comment marker to the text inside the fence: the three backticks and the line
    // break are the 4 bytes skipped. end already points at the closing fence, so the piece cut out
    // stops just before it.
    begin = readme.find("```\n", begin) + 4;
    write_file(dir + "/readme.bat", readme.substr(begin, end - begin));
    menus.push_back(dir + "/readme.bat");
    for (const std::string& menu : menus) {
        SCOPED_TRACE(menu);
        // The program runs in dir, where a path such as examples/menu.bat would not resolve, so
        // the relative names get the source root in front. The README copy already has a full path
        // and is recognised by its leading '/'.
        std::string path = menu[0] == '/' ? menu : SOURCE + "/" + menu;
        PipedRun run = run_piped({PROGRAM, "--check", path}, english(), dir, "");
        EXPECT_EQ(run.code, 0) << run.output << run.errors;
        // Exit status 0 alone would also suit a menu in which no entry was recognised, so at least
        // one has to be listed.
        EXPECT_NE(run.output.find(": entry "), std::string::npos) << run.output;
    }
    PipedRun schedule = run_piped({PROGRAM, "--check-schedule", SOURCE + "/examples/date.dat"}, english(), dir, "");
    EXPECT_EQ(schedule.code, 0) << schedule.output;
    EXPECT_NE(schedule.output.find(" note: "), std::string::npos) << schedule.output;
}

// Covers lines that mark no day as well as lines that do mark one, perhaps against the writer's
// intent, such as a comment whose second byte is a digit.
TEST_F(CheckE2E, ScheduleLinesThatMarkNothingOrOtherThanMeantAreTold) {
    // The shared ending of the warnings about a wrong layout. Rows about a value out of range,
    // such as month 13, do not carry it, because there the columns are right.
    const std::string layout = ": the calendar reads :yyyy/mm/dd:text (*yyyy/mm/dd:text for a day off) in fixed columns";
    // 02/30 passes the separate tests for month and day, since 30 is within 01 to 31, and so needs
    // a warning of its own. In the long line ":2026/12/01:" is 12 bytes and 87 more make 99, which
    // puts the second date at byte 100, the start of a new piece.
    const MenuMistake cases[] = {
        {"month 13", ":2026/13/01:x\r\n", {"m.bat:1: warning: month 13 is not 01 to 12: the line marks no day"}},
        {"day 32", ":2026/12/32:x\r\n", {"m.bat:1: warning: day 32 is not 01 to 31: the line marks no day"}},
        {"a one-digit month", ":2026/1/05:x\r\n", {"m.bat:1: warning: the month must have two digits" + layout}},
        {"no flag", "2026/12/01:x\r\n",
         {"m.bat:1: warning: the line begins with a digit: a flag, ':' for a note or '*' for a day off, comes first" +
          layout}},
        {"a blank before the year", ": 2026/12/01:x\r\n", {"m.bat:1: warning: no year right after the flag" + layout}},
        {"too short", ":12/01\r\n", {"m.bat:1: warning: too short for a date" + layout}},
        {"a comment that still marks its day", ";2026/12/29:year's end\r\n",
         {"m.bat:1: warning: ';' at the start makes this line a note of 12/29, as any first byte but '*' does: a "
          "line that is to mark nothing must not have a digit second"}},
        {"a day of no year", "*2026/02/30:x\r\n", {"m.bat:1: warning: 02/30 is a day of no year: no month shows it"}},
        {"a date inside a long line's 99-byte piece", ":2026/12/01:" + many('a', 87) + ":2026/12/24:eve\r\n",
         {"m.bat:1: warning: the calendar reads a line longer than 99 bytes in pieces and takes the one from byte "
          "100 on for a line of its own, which marks 12/24"}},
    };
    for (const MenuMistake& c : cases) {
        SCOPED_TRACE(c.what);
        PipedRun run = check("--check-schedule", c.file);
        EXPECT_EQ(run.code, 1) << run.output << run.errors;
        // As with menus, the list must match completely: a line that breaks two rules at once may
        // still give only the warnings named in its row.
        EXPECT_EQ(lines_with(run.output, ": warning: "), c.warnings) << run.output;
    }
    // Comments and blank lines are no mistakes; then what each line marks.
    PipedRun clean = check("--check-schedule", "; my days\r\n\r\n:2026/12/01:film\r\n*2026/12/29:off\r\n:2026/12/31:\r\n");
    // "; my days" passes where ";2026/12/29:year's end" did not, because its second byte is a
    // blank and not a digit.
    EXPECT_EQ(clean.code, 0);
    EXPECT_EQ(clean.output,
              "m.bat:1: note: read byte for byte (ASCII only, the same in UTF-8 and in Shift-JIS)\n"
              "m.bat:3: 12/01 note: film\n"
              "m.bat:4: 12/29 day off: off\n"
              "m.bat:5: 12/31 note: \n");
}
