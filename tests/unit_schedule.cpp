// The schedule line layout and the marks that load_schedule ORs into the table.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "fake_platform.h"
#include "unit_files.h"

namespace {

int index_of(int month, int day) { return (month - 1) * 31 + (day - 1); }

class Schedule : public ScheduleFileTest {
protected:
    void SetUp() override {
        ScheduleFileTest::SetUp();
        mark_holidays(2026);   // the holiday bits of the year the main screen shows
        memcpy(builtin, day_marks, sizeof builtin);
    }
    // Expects the built-in table with the given bytes ORed in, and nothing else.
    void expect_marks(const std::vector<std::pair<int, int>>& added) {
        unsigned char expected[12 * 31];
        memcpy(expected, builtin, sizeof expected);
        for (auto [index, bits] : added) expected[index] |= static_cast<unsigned char>(bits);
        for (int i = 0; i < 12 * 31; ++i)
            EXPECT_EQ(expected[i], day_marks[i]) << "month " << i / 31 + 1 << " day " << i % 31 + 1;
    }
    unsigned char builtin[12 * 31];
};

}  // namespace

TEST_F(Schedule, CheckScheduleLineTestsTheFixedColumns) {
    struct Case { const char* line; int result; };
    const Case cases[] = {
        {":2026/05/11:text", 1},
        {"*2026/12/29:day off", 1},
        {":2026/05/11", 1},        // ends right after the day
        {":2026/05/1", 1},         // column 11 beyond the end counts as a non-digit
        {":2026/0x/1y:", 1},       // columns 7 and 10 are not tested
        {"+2026/05/11:", 1},       // any non-digit flag
        {" 2026/05/11:", 1},
        {":2026/05/", -1},         // column 9 is the end
        {"", -1},
        {"12026/05/11:", -1},      // digit flag
        {":x026/05/11:", -1},
        {":20260/5/11:", -1},      // column 5 a digit
        {":2026/+5/11:", -1},      // sign where the month's digit should be
        {":2026/ 5/11:", -1},      // blank there
        {":2026/0505/1", -1},      // column 8 a digit
        {":2026/05/+1:", -1},
        {":2026/05/ 1:", -1},
        {":2026/05/112", -1},      // column 11 a digit
    };
    for (const Case& c : cases) {
        strcpy(line_buffer, c.line);
        EXPECT_EQ(c.result, check_schedule_line()) << '"' << c.line << '"';
    }
}

TEST_F(Schedule, CheckScheduleLineNeverReadsBehindTheNul) {
    // Stale digits of a longer earlier line stay behind the terminator.
    strcpy(line_buffer, ":2026/05/11:");
    line_buffer[9] = 0;
    EXPECT_EQ(-1, check_schedule_line());
    strcpy(line_buffer, ":2026/05/112");
    line_buffer[11] = 0;
    EXPECT_EQ(1, check_schedule_line());
}

TEST_F(Schedule, AcceptedLinesOrTheirBitsIntoTheirDay) {
    use_file(
        ":2026/05/11:ordinary\n"
        "*2026/12/29:day off\n"
        ":2026/06/10:both kinds\n"
        "*2026/06/10:both kinds\n"
        ":2026/01/01:on a holiday\n"
        ":1999/07/20:years differ\n"
        ":2031/07/20:years differ\n"
        ":2026/02/30:a day no grid shows\n"
        ":2026/05/1\n"             // 10 characters: day 1, on an anniversary
        ":2026/05/1+:day 1\n"      // column 10 ends the number
        "+2026/03/09\n"            // 11 characters, empty text
        ":2026/00/10:month 0\n"
        ":2026/13/10:month 13\n"
        ":2026/04/00:day 0\n"
        ":2026/04/32:day 32\n"
        ":2026/0+/11:month reads 0\n"
        ":2026/+4/11:sign\n"
        ":2026/ 4/11:blank\n"
        ":2026/04/ 1:blank\n"
        "12026/04/11:digit flag\n"
        ":26/4/11\n"                // 8 characters
        "\n");
    EXPECT_EQ(0, load_schedule());
    EXPECT_STREQ(path.c_str(), schedule_file_name);
    expect_marks({{index_of(5, 11), 0x81}, {index_of(12, 29), 0x82}, {index_of(6, 10), 0x83},
                  {index_of(1, 1), 0x81}, {index_of(7, 20), 0x81}, {index_of(2, 30), 0x81},
                  {index_of(5, 1), 0x81}, {index_of(3, 9), 0x81}});
    EXPECT_EQ(0x89, day_mark(1, 1));
    EXPECT_EQ(0x85, day_mark(5, 1));
    EXPECT_EQ(0, day_mark(4, 11));
}

TEST_F(Schedule, CarriageReturnsAreDroppedAndCtrlZEndsTheFile) {
    use_file(":2026/05/11:crlf\r\n"
             ":2026/05\r/12:a CR inside\n"
             "*2026/05/13:last\x1a\n"
             ":2026/05/14:after the end\n");
    EXPECT_EQ(0, load_schedule());
    expect_marks({{index_of(5, 11), 0x81}, {index_of(5, 12), 0x81}, {index_of(5, 13), 0x82}});
}

TEST_F(Schedule, LongLinesArriveAsPiecesOf99Bytes) {
    // 150 bytes: a valid line padded to 99, then 51 that start like a line.
    const std::string first = ":2026/07/01:" + std::string(87, 'a');
    const std::string second = ":2026/07/02:" + std::string(39, 'b');
    ASSERT_EQ(150u, (first + second).size());
    // 100,000 bytes of junk hide nothing; the line after them still counts.
    use_file(first + second + "\n" + std::string(100000, '7') + "\n:2026/07/03:after\n");
    verbose_flag = 1;
    fake_clear_output();
    EXPECT_EQ(0, load_schedule());
    expect_marks({{index_of(7, 1), 0x81}, {index_of(7, 2), 0x81}, {index_of(7, 3), 0x81}});
    EXPECT_EQ(first + "\r\n" + second + "\r\n:2026/07/03:after\r\n\r\n .. end\r\n", fake_output());
}

TEST_F(Schedule, VerboseModeEchoesAcceptedLinesOnly) {
    use_file(":2026/05/11:kept\n:2026/13/11:dropped\n*2026/05/12:予定\n");
    verbose_flag = 1;
    fake_clear_output();
    EXPECT_EQ(0, load_schedule());
    EXPECT_EQ(":2026/05/11:kept\r\n*2026/05/12:\x97\x5C\x92\xE8\r\n\r\n .. end\r\n", fake_output());
}

TEST_F(Schedule, MissingFileClearsTheNameAndMarksNothing) {
    struct Case { int16_t verbose; const char* message; };
    for (Case c : {Case{1, "\r\n DATE file is disappear !\r\n"}, Case{0, ""}}) {
        name = dir + "/absent.dat";
        schedule_file_name = name.data();
        verbose_flag = c.verbose;
        fake_clear_output();
        EXPECT_EQ(-1, load_schedule());
        EXPECT_EQ(nullptr, schedule_file_name);
        EXPECT_EQ(c.message, fake_output());
    }
    EXPECT_EQ(-1, load_schedule());   // no name at all
    expect_marks({});
}

TEST_F(Schedule, FoundButUnreadableFilesKeepTheNameAndMarkNothing) {
    // A directory of that name is found (mask 0x10) but yields no lines.
    std::string sub = dir + "/date.dat";
    ASSERT_EQ(0, mkdir(sub.c_str(), 0755));
    name = sub;
    schedule_file_name = name.data();
    verbose_flag = 1;
    fake_clear_output();
    EXPECT_EQ(0, load_schedule());
    EXPECT_STREQ(sub.c_str(), schedule_file_name);
    EXPECT_EQ("\r\n .. end\r\n", fake_output());
    // An empty file.
    use_file("", "empty.dat");
    EXPECT_EQ(0, load_schedule());
    EXPECT_STREQ(path.c_str(), schedule_file_name);
    expect_marks({});
}

TEST_F(Schedule, FileWithoutReadPermissionKeepsTheName) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    use_file(":2026/05/11:x\n");
    ASSERT_EQ(0, chmod(path.c_str(), 0));
    EXPECT_EQ(0, load_schedule());
    EXPECT_STREQ(path.c_str(), schedule_file_name);
    expect_marks({});
}

TEST_F(Schedule, NulBytesEndTheTextOfTheirLine) {
    using namespace std::string_literals;
    use_file(":2026/05/11:\0garbage\n"   // accepted, its text ends at the NUL
             "\0:2026/05/12:\n"           // an empty text
             ":2026/05/\0" "13:\n"        // too short once cut
             ":2026/05/14:ok\n"s);
    EXPECT_EQ(0, load_schedule());
    expect_marks({{index_of(5, 11), 0x81}, {index_of(5, 14), 0x81}});
}

TEST_F(Schedule, BinaryGarbageSetsOnlyScheduleBits) {
    std::string bytes;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes += static_cast<char>(state >> 16);
        if (i % 977 == 0) bytes += ":2026/05/11:";   // some lines survive the noise
    }
    use_file(bytes);
    EXPECT_EQ(0, load_schedule());
    for (int i = 0; i < 12 * 31; ++i) {
        EXPECT_EQ(0, day_marks[i] & 0x70) << i;
        if (day_marks[i] != builtin[i]) {
            EXPECT_NE(0, day_marks[i] & MARK_SCHEDULE) << i;
        }
    }
}

TEST_F(Schedule, AMillionLinesAreAllRead) {
    std::string bytes;
    bytes.reserve(14 * 1000000);
    for (int i = 0; i < 999999; ++i) bytes += i % 2 ? ":2026/05/11:a\n" : "no line here\n";
    bytes += "*2026/05/12:z\n";
    use_file(bytes);
    EXPECT_EQ(0, load_schedule());
    expect_marks({{index_of(5, 11), 0x81}, {index_of(5, 12), 0x82}});
}
