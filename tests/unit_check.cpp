// The checks through the command line as both builds (POSIX and Windows)
// run them: the report on standard output, its exit status, and a file that
// cannot be read. What each mistake gives is in tests/e2e_check.cpp.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "fake_platform.h"
#include "startup/check.h"
#include "unit_files.h"

namespace {

struct CheckCommand : TemporaryDirectory {
    int status = -1;

    // What the check writes on standard output, which it closes at its end.
    std::string run(const char* option, const std::string& file) {
        std::string out = dir + "/report.txt";
        fflush(stdout);
        int saved = dup(1);
        int target = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(target, 1);
        close(target);
        std::vector<char*> argv = {const_cast<char*>("ruxmenu"), const_cast<char*>(option),
                                   const_cast<char*>(file.c_str())};
        status = answer_check_request(3, argv.data());
        dup2(saved, 1);
        close(saved);
        free(line_buffer);
        line_buffer = nullptr;
        // Windows writes the line ends of a text stream as CR LF.
        std::string report = file_bytes(out);
        report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());
        return report;
    }
};

}  // namespace

TEST_F(CheckCommand, ReportsThePhantomEntryOfALongLineAndListsTheEntries) {
    std::string menu = dir + "/m.bat";
    ASSERT_TRUE(write_file(menu, ":1 One\r\necho " + std::string(94, 'x') + ":2 Fake\r\necho rest\r\n:9 Quit\r\nexit 99\r\n"));
    std::string report = run("--check", menu);
    EXPECT_EQ(status, CHECK_WARNINGS);
    EXPECT_EQ(report, menu + ":1: note: read byte for byte (ASCII only, the same in UTF-8 and in Shift-JIS)\n" +
                          menu + ":1: warning: entry 1 has no commands: choosing it runs nothing\n" +
                          menu + ":2: warning: entry 2 is a label inside this line, at byte 100: the menu reads a "
                                 "line longer than 99 bytes in pieces, each a line of its own\n" +
                          menu + ":1: entry 1: One\n" + menu + ":2: entry 2: Fake\n" + menu + ":4: entry 9: Quit\n");
}

TEST_F(CheckCommand, CleanScheduleGivesZeroAndAMissingFileTwo) {
    std::string schedule = dir + "/date.dat";
    ASSERT_TRUE(write_file(schedule, "; days\r\n*2026/12/29:off\r\n"));
    EXPECT_EQ(run("--check-schedule", schedule),
              schedule + ":1: note: read byte for byte (ASCII only, the same in UTF-8 and in Shift-JIS)\n" + schedule + ":2: 12/29 day off: off\n");
    EXPECT_EQ(status, CHECK_CLEAN);
    EXPECT_EQ(run("--check", dir + "/none.bat"), "");
    EXPECT_EQ(status, CHECK_UNREADABLE);
    EXPECT_EQ(fake_error_text, "ruxmenu: cannot read the menu file " + dir + "/none.bat\n");
    char* other[] = {const_cast<char*>("ruxmenu"), const_cast<char*>("--check")};
    EXPECT_EQ(answer_check_request(2, other), -1);   // no file named: the menu itself starts
}
