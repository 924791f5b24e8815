// The menu file reader: entries, their options, the header and the verbose trace.
#include <gtest/gtest.h>
#include <malloc.h>
#include <stdlib.h>

#include <cstring>
#include <string>

#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "startup/startup.h"
#include "screen/screen.h"
#include "unit_files.h"

namespace {

// The tests write a menu file into the temporary directory, read it and then look at the globals
// the reader fills, such as menu_slots, key_map, frame_colour and initial_page. The FreshStart
// listener resets these between tests, not this fixture, so two reads within one test add up.
class MenuFile : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        // read() hands over only a file name, so the shared line buffer has to be in place before
        // it; a buffer that is already set is kept.
        if (line_buffer == nullptr) line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    }

    // Writes the bytes as the menu file and reads it; the name outlives the test.
    int read(const std::string& bytes) {
        name_ = dir + "/menu.bat";
        write_file(name_, bytes);
        return read_menu_file(name_.c_str());
    }

    std::string name_;
};

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Counts bytes, which match screen columns because a full-width character takes two of them here:
// "[C]:a", eight such characters and the '.' make 5 + 16 + 1 = 22, and one blank fills the field
// of 23.
int width_of(int slot) {
    const MenuSlot& s = menu_slots[slot];
    return s.pad_left + static_cast<int>(strlen(s.label)) + s.pad_right;
}

}  // namespace

// A file that can't be opened gives -1 and leaves the starting values alone: no file name is kept,
// slot 1 still has its default label and key_map is 36 blanks.
TEST_F(MenuFile, MissingFileChangesNothing) {
    EXPECT_EQ(-1, read_menu_file((dir + "/absent.bat").c_str()));
    EXPECT_EQ(nullptr, opened_menu_file_name);
    EXPECT_STREQ("-1-", menu_slots[1].label);
    EXPECT_EQ(std::string(36, ' '), key_map);
    EXPECT_EQ("", fake_output());
}

// A digit's field is 69 bytes and a letter's 23, both with the four bytes of "[n]:". "Even" and
// "odd" below mean the slot number, not the length. Slot 0 has 69 - 10 = 59 blanks, of which 59 /
// 4 = 14 go to the left and 45 to the right; slot 3 has 62, with 15 on the right and 47 on the
// left.
TEST_F(MenuFile, LabelsAreCutAndPlacedInTheirFields) {
    const std::string title30(30, 'b');
    const std::string title96(96, 'w');
    ASSERT_EQ(0, read(":0 Editor\n"
                      ":1 \n"
                      ":2 " + title96 + "\n"
                      ":3 abc\n"
                      ":A abcdef\n"
                      ":B " + title30 + "\n"
                      ":C aＡＢＣＤＥＦＧＨＩＪ\n"
                      ":D ab\n"
                      ":E ab\n"
                      ":F ＡＢＣＤＥＦＧＨＩＪ\n"
                      ":5 a" + repeated("あ", 40) + "\n"));
    EXPECT_STREQ(name_.c_str(), opened_menu_file_name);
    const struct { int slot; std::string label; int left; int right; } cases[] = {
        {0, "[0]:Editor", 14, 45},                 // even: a quarter of the room on the left
        {1, "[1]:", 49, 16},                       // odd: a quarter of the room on the right
        {2, "[2]:" + std::string(64, 'w') + ".", 0, 0},  // 99 bytes cut to 68, last byte '.'
        {3, "[3]:abc", 47, 15},
        {10, "[A]:abcdef", 6, 7},                  // centred, the odd blank right for even
        {11, "[B]:" + std::string(18, 'b') + ".", 0, 0},
        // Cut between characters: a lead byte never stands alone before the
        // '.', and the byte given back goes to the blanks.
        {12, "[C]:aＡＢＣＤＥＦＧＨ.", 0, 1},
        {15, "[F]:ＡＢＣＤＥＦＧＨＩ.", 0, 0},
        {5, "[5]:a" + repeated("あ", 31) + ".", 1, 0},
        {13, "[D]:ab", 9, 8},                      // odd: the odd blank on the left
        {14, "[E]:ab", 8, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slot);
        EXPECT_EQ(c.label, menu_slots[c.slot].label);
        EXPECT_EQ(c.left, menu_slots[c.slot].pad_left);
        EXPECT_EQ(c.right, menu_slots[c.slot].pad_right);
        EXPECT_EQ(SLOT_DEFINED, menu_slots[c.slot].flags);
        EXPECT_EQ(c.slot < 10 ? WIDE_FIELD : NARROW_FIELD, width_of(c.slot));
    }
    // key_map has one place per slot, digits first and then letters; a defined slot shows its key
    // there, the others (4 and 6 to 9 here) stay blank.
    EXPECT_EQ("0123 5    ABCDEF                    ", std::string(key_map));
}

// Option lines belong to the label line just above them, so those after the second ":3" are
// dropped and do not reach the slot the first one defined.
TEST_F(MenuFile, RepeatedLabelKeepsTheFirstAndIgnoresItsOptions) {
    ASSERT_EQ(0, read(":3 first\n"
                      ":3 second\n"
                      "REM ?=long option prompt\n"
                      "REM 24\n"
                      ":3 third\n"
                      ":D one\n"
                      ":D two\n"));
    EXPECT_STREQ("[3]:first", menu_slots[3].label);
    EXPECT_EQ(SLOT_DEFINED, menu_slots[3].flags);
    EXPECT_EQ(nullptr, menu_slots[3].option_prompt);
    EXPECT_STREQ("[D]:one", menu_slots[13].label);
    // A key defined more than once is marked '#' in place of its own character, here at 3 and at
    // 13 for D.
    EXPECT_EQ("   #         #                      ", std::string(key_map));
}

// Option lines count only in an unbroken run below the label, and any other line ends it. A prompt
// text is stored only when it is long enough: the five bytes of "12345" set just the flag, the
// eleven of " Enter name" are kept with their leading blank. The first "?=" line decides even when
// it is empty, as slot 4 shows.
TEST_F(MenuFile, OptionLinesDirectlyAfterALabel) {
    ASSERT_EQ(0, read(":1 short prompt\nREM ?=12345\n"
                      ":2 long prompt\nREM ?= Enter name\nREM ?=second prompt\nREM 24\n"
                      ":4 first prompt counts\nREM ?=\nREM ?=a longer prompt\n"
                      ":5 lower case ends the block\nrem ?=lower case\nREM 24\n"
                      ":6 empty line ends the block\n\nREM 24\n"
                      ":7 row 24\nREM 24\n"
                      ":8 not exactly 24\nREM 24 \nREM F=1\n"));
    EXPECT_EQ(SLOT_DEFINED | SLOT_OPTION, menu_slots[1].flags);
    EXPECT_EQ(nullptr, menu_slots[1].option_prompt);
    EXPECT_EQ(SLOT_DEFINED | SLOT_OPTION | SLOT_ROW24, menu_slots[2].flags);
    EXPECT_STREQ(" Enter name", menu_slots[2].option_prompt);
    EXPECT_EQ(SLOT_DEFINED | SLOT_OPTION, menu_slots[4].flags);
    EXPECT_EQ(nullptr, menu_slots[4].option_prompt);
    EXPECT_EQ(SLOT_DEFINED, menu_slots[5].flags);
    EXPECT_EQ(SLOT_DEFINED, menu_slots[6].flags);
    EXPECT_EQ(SLOT_DEFINED | SLOT_ROW24, menu_slots[7].flags);
    EXPECT_EQ(SLOT_DEFINED, menu_slots[8].flags);
    EXPECT_EQ(34, frame_colour);   // a setting keyword after a label is no header line
}

// In the header the last title wins. "REM ?=" and "REM 24" have no label above them there, so they
// must mark no slot. The first label closes the header for good: after "echo" the F=5 line changes
// nothing, and the colour stays 30 + 2.
TEST_F(MenuFile, HeaderLinesSetTitlePageAndSettings) {
    ASSERT_EQ(0, read("@echo off\n"
                      "REM TITLE=First title\n"
                      "REM AZ\n"
                      "REM TITLE=Second title\n"
                      "REM F=2\n"
                      "REM ?=header option\n"
                      "REM 24\n"
                      ":1 One\n"
                      "echo\n"
                      "REM F=5\n"
                      "REM TITLE=too late\n"));
    EXPECT_STREQ("Second title", get_menu_title());
    EXPECT_EQ(1, initial_page);
    EXPECT_EQ(32, frame_colour);
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        EXPECT_EQ(0, menu_slots[i].flags & (SLOT_OPTION | SLOT_ROW24)) << i;
    }
}

// The page switch needs the exact line, so one trailing blank defeats it. An empty TITLE gives an
// empty string, not null.
TEST_F(MenuFile, AzFollowedByABlankIsNoPageSwitch) {
    ASSERT_EQ(0, read("REM AZ \nREM TITLE=\n"));
    EXPECT_EQ(0, initial_page);
    EXPECT_STREQ("", get_menu_title());
}

// Ordinary command lines leave the header open, but a line starting with ':' closes it even if it
// defines no key. The second read can show the switch to page 1 because the first one left
// initial_page at 0.
TEST_F(MenuFile, WithoutLabelsEveryRemLineIsAHeaderLine) {
    ASSERT_EQ(0, read("goto start\nREM F=3\n:END\nREM AZ\n"));
    EXPECT_EQ(33, frame_colour);
    EXPECT_EQ(0, initial_page);   // ':END' ended the header
    ASSERT_EQ(0, read("goto start\nREM F=3\necho\nREM AZ\n"));
    EXPECT_EQ(1, initial_page);
}

// Only a positive count is taken over; zero, a negative number or no number leaves the earlier
// value, so 7 followed by 0 stays 7, while 3 followed by 7 becomes 7.
TEST_F(MenuFile, SleepLines) {
    const struct { const char* file; int minutes; } cases[] = {
        {":_SLEEP 5\n", 5},
        {":_SLEEP  12\n", 12},
        {":_SLEEP 0\n", 0},
        {":_SLEEP -5\n", 0},
        {":_SLEEP x\n", 0},
        {":_SLEEP\n", 0},
        {":_SLEEP 3\n:_SLEEP 7\n", 7},
        {":_SLEEP 7\n:_SLEEP 0\n", 7},
        {":_sleep 4\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The cases share one process state, so the previous case's minutes would otherwise remain
        // where a line sets nothing.
        sleep_minutes = 0;
        ASSERT_EQ(0, read(c.file));
        EXPECT_EQ(c.minutes, sleep_minutes);
    }
    EXPECT_EQ(std::string(36, ' '), key_map);
}

// A label needs ':' in the first column, one digit or capital letter and then a blank; a tab or
// the end of the line does not replace the blank.
TEST_F(MenuFile, MalformedLabelsDefineNothing) {
    ASSERT_EQ(0, read(":END\n:1\n:a title\n:1\ttab\n: 1 x\n:@ at\n::1 x\n"));
    EXPECT_EQ(std::string(36, ' '), key_map);
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) EXPECT_EQ(0, menu_slots[i].flags) << i;
}

TEST_F(MenuFile, LongLinesArriveInPiecesOf99Bytes) {
    // A 106-byte line: its last 7 bytes come back as a line of their own.
    const std::string split = std::string(99, 'x') + ":5 tail\n";
    // A 150-byte label: the first piece is cut to the field, the rest is skipped.
    const std::string label = ":0 " + std::string(147, 'y') + "\n";
    // The first line breaks after its 99 x's, so the second piece begins with ':' and counts as a
    // label. The label's second piece is only y's and defines nothing.
    ASSERT_EQ(0, read(split + label));
    EXPECT_STREQ("[5]:tail", menu_slots[5].label);
    EXPECT_EQ("[0]:" + std::string(64, 'y') + ".", menu_slots[0].label);
    EXPECT_EQ("0    5                              ", std::string(key_map));
}

// Carriage returns are dropped anywhere in a line, which also lets "REM 24\r" pass the exact
// comparison. Ctrl-Z stops the reading in mid-line, yet the text before it still counts as a line.
TEST_F(MenuFile, CarriageReturnsVanishAndCtrlZEndsTheFile) {
    ASSERT_EQ(0, read("REM AZ\r\n:1 ti\rtle\r\nREM 24\r\n:2 two\x1a\n:3 three\n"));
    EXPECT_EQ(1, initial_page);
    EXPECT_STREQ("[1]:title", menu_slots[1].label);
    EXPECT_EQ(SLOT_DEFINED | SLOT_ROW24, menu_slots[1].flags);
    EXPECT_STREQ("[2]:two", menu_slots[2].label);
    EXPECT_EQ(0, menu_slots[3].flags);
}

TEST_F(MenuFile, VerboseTraceOfASmallFile) {
    verbose_flag = 1;
    const std::string long_line = "REM " + std::string(71, 'y');
    ASSERT_EQ(0, read("REM TITLE=T\n" + long_line + "\n:1 One\nREM 24\necho\n"));
    // The trace shows a line in a fixed field of 70 bytes closed by a '.'; long_line has 75 bytes
    // and loses its last five.
    auto echo = [](const std::string& line) {
        std::string padded = line.substr(0, 70);
        padded.resize(70, ' ');
        return padded + ".\r\n";
    };
    // The state number follows each line, right-aligned in two columns: 3 while in the header, 2
    // at a label and its option lines, 0 once another line has ended them.
    auto state = [](int s) {
        return std::string(40, ' ') + "---->  " + (s < 10 ? " " : "") + std::to_string(s) + "\r\n";
    };
    const std::string expected = " menu file  " + name_ + " " +
                                 echo("REM TITLE=T") + state(3) +
                                 echo(long_line) + state(3) +
                                 echo(":1 One") + " 1 成立！\r\n" + state(2) +
                                 echo("REM 24") + state(2) +
                                 echo("echo") + state(0) +
                                 "\r\nend\r\n";
    EXPECT_EQ(expected, fake_output());
}

TEST_F(MenuFile, QuietWithoutVerboseMode) {
    ASSERT_EQ(0, read("REM TITLE=T\n:1 One\n"));
    EXPECT_EQ("", fake_output());
}

TEST_F(MenuFile, RepeatedTitlesDoNotGrowMemory) {
    // A replaced title is freed; only the last one stays allocated.
    std::string lines;
    for (int i = 0; i < 20000; ++i) lines += "REM TITLE=" + std::string(80, 't') + "\n";
    // The first read makes the lasting allocations before the baseline is taken, and lines is
    // already built by then, so the difference shows only what the second read keeps. Leaked
    // titles would come to 20000 * 81 bytes, about 1.6 MB, far above the 64 KiB allowed.
    read("REM TITLE=warm up\n");
    size_t before = mallinfo2().uordblks;
    ASSERT_EQ(0, read(lines));
    size_t after = mallinfo2().uordblks;
    EXPECT_EQ(std::string(80, 't'), get_menu_title());
    EXPECT_LT(after, before + 64 * 1024);
}

// The title the wrapper names in an entry's result: the first label's, as
// the panel shows it; keys that define nothing have none.
TEST_F(MenuFile, EntryTitlesAsThePanelShowsThem) {
    // The title comes without the "[n]:" prefix and its padding. An entry with an empty title
    // gives "", which callers must tell apart from the null of a key without a label.
    ASSERT_EQ(0, read("REM TITLE=menu\n"
                      ":C 複写\n"
                      ":C again\n"
                      ":B " + std::string(30, 'b') + "\n"
                      ":1 \n"
                      ":_SLEEP 3\n"
                      ":c lower\n"));
    const struct { const char* key; const char* title; } cases[] = {
        {"C", "複写"},
        {"B", "bbbbbbbbbbbbbbbbbb."},   // cut to the A-Z field
        {"1", ""},
        {"2", nullptr},                 // no label
        {"c", nullptr},                 // keys are not folded
        {"_SLEEP", nullptr},
        {"", nullptr},
        {"CC", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        if (c.title == nullptr) EXPECT_EQ(nullptr, entry_title(c.key));
        else EXPECT_STREQ(c.title, entry_title(c.key));
    }
}

// The block the wrapper runs keeps the file's line numbers, so that a
// shell's message names the line of the menu file: REM lines and the lines
// before the label become empty lines; the plain block has neither.
TEST_F(MenuFile, NumberedBlocksKeepTheFileLines) {
    // The file is only written here and never goes through read(): find_entry_block works from the
    // name and needs no defined slots.
    name_ = dir + "/menu.bat";
    ASSERT_TRUE(write_file(name_, "REM TITLE=t\n"
                                  ":1 one\n"
                                  "REM ?=words\n"
                                  "echo a\n"
                                  "REM a remark\n"
                                  "echo b\n"
                                  ":_SLEEP 1\n"
                                  "echo first\n"
                                  ":2 " + std::string(120, 'x') + "\n"
                                  "echo two\r\n"
                                  ":_SLEEP 2\n"
                                  "echo last"));
    const struct { const char* key; bool numbered; std::string block; } cases[] = {
        {"1", false, "echo a\necho b\n"},
        {"1", true, "\n\n\necho a\n\necho b\n"},
        {"2", true, std::string(9, '\n') + "echo two\n"},   // a label line of two pieces is one line
        {"_SLEEP", true, std::string(11, '\n') + "echo last"},   // the last countdown's
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.numbered ? " numbered" : ""));
        char* block = nullptr;
        size_t length = 0;
        // Starts as the opposite of the expected answer, so the check below proves that the call
        // wrote it.
        bool utf8 = true;
        ASSERT_EQ(BLOCK_FOUND, find_entry_block(name_.c_str(), c.key, c.numbered, &block, &length, &utf8));
        EXPECT_EQ(c.block, std::string(block, length));
        EXPECT_FALSE(utf8);
        // The block is allocated with malloc and belongs to the caller; its length comes
        // separately, and the comparison above uses that instead of a closing null.
        free(block);
    }
    char* block = nullptr;
    size_t length = 0;
    bool utf8 = false;
    EXPECT_EQ(BLOCK_NO_ENTRY, find_entry_block(name_.c_str(), "3", true, &block, &length, &utf8));
}
