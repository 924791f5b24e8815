// The launch file writer: the selection box, the option input and the bytes
// of the launch file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "unit_files.h"
#include "unit_screen_model.h"

extern std::string fake_error_text;

namespace {

// The line buffer with guard bytes behind it, so an overrun shows.
constexpr int GUARD = 64;
char guarded[LINE_BUFFER_SIZE + GUARD];

class LaunchFile : public LaunchFileTest {
protected:
    void SetUp() override {
        LaunchFileTest::SetUp();
        memset(guarded, '#', sizeof guarded);
        line_buffer = guarded;
        menu_slots[3] = {SLOT_DEFINED, "Editor", nullptr, 2, 61};
        menu_slots[4] = {SLOT_DEFINED | SLOT_OPTION, "Compiler", nullptr, 2, 59};
        menu_slots[12] = {SLOT_DEFINED | SLOT_OPTION | SLOT_ROW24, "Mail", "To whom?", 9, 10};
        menu_slots[13] = {SLOT_DEFINED | SLOT_ROW24, "Shell", nullptr, 9, 9};
    }
    // Entry 4 chosen with the keys scripted: the echo after the field's mark
    // and the option text written.
    void expect_option_text(const std::string& what, const std::string& echo, const std::string& stored) {
        ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN) << what;
        std::string out = fake_output();
        std::string field = move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=";
        EXPECT_EQ(out.substr(out.rfind(field) + field.size()), echo) << what;
        EXPECT_EQ(file_bytes(path), "MENU.BAT 4 " + stored + "\r\n") << what;
        fake_clear_output();
    }
};

int entries_in(const std::string& dir) {
    int count = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') ++count;
    closedir(d);
    return count;
}

}  // namespace

TEST_F(LaunchFile, EntryWithoutOptionInput) {
    fake_clear_output();
    EXPECT_EQ(write_launch_file('3'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "MENU.BAT 3 \r\n");
    EXPECT_EQ(exit_row, EXIT_ROW_NORMAL);
    EXPECT_EQ(fake_output(), attr_seq(BOX_COLOUR) + move_to(BOX_COLUMN, BOX_TOP_ROW) + "********" +
                                 move_to(BOX_COLUMN, BOX_TOP_ROW + 1) + " Editor " +
                                 move_to(BOX_COLUMN, BOX_TOP_ROW + 2) + "********" + attr_seq(ATTR_NORMAL));
    EXPECT_EQ(entries_in(dir), 1) << "no temporary file is left behind";
}

TEST_F(LaunchFile, ReplacesAnOldFileAndNamesTheLetterKey) {
    write_file(path, "old contents that are longer\r\n");
    EXPECT_EQ(write_launch_file('D'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "MENU.BAT D \r\n");
    EXPECT_EQ(exit_row, 24);
}

TEST_F(LaunchFile, NullMenuFileNamePrintsAsTheFormatterDoes) {
    opened_menu_file_name = nullptr;
    EXPECT_EQ(write_launch_file('3'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "(NULL) 3 \r\n");
}

TEST_F(LaunchFile, LongMenuFileNameIsWrittenWhole) {
    std::string name = std::string(600, 'n') + ".BAT";
    opened_menu_file_name = name.c_str();
    fake_keys(std::string(255, 'o') + "\r");
    EXPECT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), name + " 4 " + std::string(255, 'o') + "\r\n");
    EXPECT_EQ(write_launch_file(SLEEP_REQUEST), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "\r\n" + name + " _SLEEP\r\n");
}

TEST_F(LaunchFile, KeysWithoutAnEntryDrawAndWriteNothing) {
    struct Case {
        int key;
        int result;
    } cases[] = {{'5', LAUNCH_NO_ENTRY}, {'Z', LAUNCH_NO_ENTRY}, {'@', LAUNCH_NO_SLOT},
                 {'[', LAUNCH_NO_SLOT},  {'c', LAUNCH_NO_SLOT},  {0xFF, LAUNCH_NO_SLOT}};
    for (const Case& c : cases) {
        fake_clear_output();
        EXPECT_EQ(write_launch_file(c.key), c.result) << c.key;
        EXPECT_EQ(fake_output(), "") << c.key;
    }
    EXPECT_EQ(file_bytes(path), "<missing>");
    EXPECT_EQ(exit_row, 1);
}

TEST_F(LaunchFile, OptionPromptAndField) {
    fake_keys("\r");
    fake_clear_output();
    EXPECT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
    std::string out = fake_output();
    EXPECT_NE(out.find(attr_seq(ATTR_NORMAL) + move_to(PROMPT_COLUMN, PROMPT_ROW) + " \xB5\xCC\xDF\xBC\xAE\xDD " +
                       move_to(FIELD_MARK_COLUMN + 1, FIELD_ROW) + std::string(FIELD_WIDTH, '_') +
                       move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "="),
              std::string::npos);
    EXPECT_EQ(file_bytes(path), "MENU.BAT 4 \r\n");

    fake_keys("\r");
    fake_clear_output();
    EXPECT_EQ(write_launch_file('C'), LAUNCH_WRITTEN);
    ScreenModel m = model_of(fake_output());
    EXPECT_EQ(m.text(2, 5, 10), " To whom? ");
    EXPECT_EQ(m.text(6, 6, 42), "=" + std::string(40, '_') + "~");
    EXPECT_EQ(m.column, 7) << "the cursor waits on the first underscore";
}

// A prompt and its blank end inside the frame (column 70), cut between two
// characters; the input row below stays the field's own.
TEST_F(LaunchFile, ALongPromptIsCutToTheFrameBetweenCharacters) {
    const std::string a = "\x82\xA0";   // a two-byte character, two columns
    struct Case { std::string prompt; std::string row; };
    const Case cases[] = {
        {std::string(67, 'p'), " " + std::string(67, 'p') + " "},   // fits: as it always was
        {std::string(90, 'p'), " " + std::string(67, 'p') + " "},
        {std::string(66, 'p') + a + "xyz", " " + std::string(66, 'p') + " ~"},
        {std::string(65, 'p') + a + "xyz", " " + std::string(65, 'p') + a + " "},
        {"\x1b[07m" + std::string(80, 'p'), " " + std::string(67, 'p') + " "},   // colour takes no column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt.size());
        menu_slots[4].option_prompt = c.prompt.c_str();
        fake_keys("\r");
        fake_clear_output();
        ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
        ScreenModel m = model_of(fake_output());
        EXPECT_EQ(m.text(PROMPT_COLUMN, PROMPT_ROW, FRAME_RIGHT - PROMPT_COLUMN + 10), c.row + std::string(10, '~'));
        EXPECT_EQ(m.text(1, FIELD_ROW, FIELD_MARK_COLUMN), std::string(FIELD_MARK_COLUMN - 1, '~') + "=");
    }
    menu_slots[4].option_prompt = nullptr;
}

// Echo and stored text for typed keys; the option text is written as typed.
TEST_F(LaunchFile, OptionTextEditing) {
    using namespace std::string_literals;
    struct Case {
        std::string keys;
        std::string stored;
        std::string echo;
    } cases[] = {
        {"abc\bd\x7f" "e\r", "abe", "abc\b \bd\b \be"},
        {"\b\x7fx\r", "x", "x"},
        {"-o out.txt\n", "-o out.txt", "-o out.txt"},
        // One erasure takes a whole two-byte character, both its columns.
        {"\x83\x41\x83\x43\b\r", "\x83\x41", "\x83\x41\x83\x43\b\b  \b\b"},
        {"a\x83\x41\x7f\x7f\bb\r", "b", "a\x83\x41\b\b  \b\b\b \bb"},
        // A lead byte without its trail counts alone.
        {"\x83\r", "\x83", "\x83"},
        {"a\x01\x09\xfd\xfe\xff\x00" "b\r"s, "ab", "ab"},
        {"AbC \xfc\r", "AbC \xfc", "AbC \xfc"},
        {"xy\b\b\b\bz\r", "z", "xy\b \b\b \bz"},
    };
    for (const Case& c : cases) {
        fake_keys(c.keys);
        expect_option_text(c.keys, c.echo, c.stored);
    }
}

// A typed character that has no Shift-JIS form (an emoji or the euro sign on
// a UTF-8 terminal) goes in as '?', one per character, and erases as one.
TEST_F(LaunchFile, CharactersWithoutAShiftJisFormBecomeQuestionMarks) {
    const int none = -1;   // scripted as fake_unformed_key_at
    struct Case {
        std::vector<int> keys;
        std::string stored;
        std::string echo;
    } cases[] = {
        {{'a', none, 'b', ' ', 'c', none, 'd', '\r'}, "a?b c?d", "a?b c?d"},
        {{none, none, '\b', '\r'}, "?", "??\b \b"},
        {{0x83, 0x41, none, 0x83, 0x43, '\r'}, "\x83\x41?\x83\x43", "\x83\x41?\x83\x43"},
    };
    for (const Case& c : cases) {
        for (int key : c.keys) key == none ? fake_unformed_key_at(0) : fake_key_at(0, key);
        expect_option_text(c.stored, c.echo, c.stored);
    }
    fake_keys(std::string(254, 'a'));
    for (int i = 0; i < 3; i++) fake_unformed_key_at(0);
    fake_keys("\r");
    ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "MENU.BAT 4 " + std::string(254, 'a') + "?\r\n") << "255 bytes at most";
}

// The 255 bytes the line buffer holds never end in half a character.
TEST_F(LaunchFile, OptionTextLimitKeepsCharactersWhole) {
    struct Case {
        std::string keys;
        std::string stored;
    } cases[] = {
        {std::string(254, 'a') + "\x83\x41" + "b\r", std::string(254, 'a') + "b"},
        {std::string(253, 'a') + "\x83\x41" + "b\r", std::string(253, 'a') + "\x83\x41"},
        // A trail byte that is also a lead byte (ぁ, 0x82 0x9F) still ends its character.
        {std::string(253, 'a') + "\x82\x9f" + "b\r", std::string(253, 'a') + "\x82\x9f"},
        {std::string(300, 'a') + "\r", std::string(255, 'a')},
        {std::string(254, 'a') + "\x83\x41\b\x83\r", std::string(253, 'a') + "\x83"},
        // Second bytes that are lead bytes too: ぁ, ゃ, 亜, ソ.
        {std::string(253, 'a') + "\x82\x9F" + "b\r", std::string(253, 'a') + "\x82\x9F"},
        {std::string(253, 'a') + "\x82\xE1\r", std::string(253, 'a') + "\x82\xE1"},
        {std::string(253, 'a') + "\x88\x9F\r", std::string(253, 'a') + "\x88\x9F"},
        {std::string(253, 'a') + "\x83\x5C\r", std::string(253, 'a') + "\x83\x5C"},
        {std::string(254, 'a') + "\x82\x9F" + "b\r", std::string(254, 'a') + "b"},
        {std::string(251, 'a') + "\x82\x9F\x82\x9F\x82\x9F\r", std::string(251, 'a') + "\x82\x9F\x82\x9F"},
    };
    for (const Case& c : cases) {
        fake_keys(c.keys);
        ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
        EXPECT_EQ(file_bytes(path), "MENU.BAT 4 " + c.stored + "\r\n") << c.keys.size();
        fake_clear_output();
    }
}

TEST_F(LaunchFile, EscapeCancelsAndLeavesTheOldFile) {
    write_file(path, "MENU.BAT 3 \r\n");
    fake_keys("ab\x1b");
    EXPECT_EQ(write_launch_file('C'), LAUNCH_CANCELLED);
    EXPECT_EQ(file_bytes(path), "MENU.BAT 3 \r\n");
    EXPECT_EQ(std::string(line_buffer, 2), std::string("\x1b\0", 2));
    EXPECT_EQ(exit_row, 24) << "the exit row stays after a cancelled choice";
    EXPECT_EQ(entries_in(dir), 1);
}

TEST_F(LaunchFile, SleepLine) {
    exit_row = 2;
    fake_clear_output();
    EXPECT_EQ(write_launch_file(SLEEP_REQUEST), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "\r\nMENU.BAT _SLEEP\r\n");
    EXPECT_EQ(fake_output(), "");
    EXPECT_EQ(exit_row, 2);
}

// The line buffer holds 255 bytes of text: further printable keys are
// neither stored nor echoed, while erasing and ending still work.
TEST_F(LaunchFile, OptionTextStopsAt255Bytes) {
    fake_keys(std::string(300, 'x') + "\by" + std::string(10, 'z') + "\r");
    fake_clear_output();
    ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "MENU.BAT 4 " + std::string(254, 'x') + "y\r\n");
    std::string out = fake_output();
    std::string field = move_to(FIELD_MARK_COLUMN, FIELD_ROW) + "=";
    EXPECT_EQ(out.substr(out.rfind(field) + field.size()),
              std::string(255, 'x') + "\b \by");
    EXPECT_EQ(std::string(guarded + LINE_BUFFER_SIZE, GUARD), std::string(GUARD, '#'));
}

TEST_F(LaunchFile, UnwritablePathEndsTheProgram) {
    std::string missing = dir + "/no/such/dir/_T.BAT";
    path_storage = missing;
    launch_file_path = path_storage.data();
    int code = fake_run([] { write_launch_file('3'); });
    EXPECT_EQ(code, EXIT_LAUNCH_FAILED);
    EXPECT_NE(fake_error_text.find("cannot write the launch file"), std::string::npos);
    EXPECT_NE(fake_error_text.find(missing), std::string::npos);
    EXPECT_NE(fake_error_text.find("No such file or directory"), std::string::npos);
    EXPECT_EQ(entries_in(dir), 0);
}

// A directory in the way cannot be replaced: what was there stays as it was.
TEST_F(LaunchFile, FailedReplacementLeavesTheOldEntryAlone) {
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    write_file(path + "/keep", "kept");
    int code = fake_run([] { write_launch_file(SLEEP_REQUEST); });
    EXPECT_EQ(code, EXIT_LAUNCH_FAILED);
    EXPECT_NE(fake_error_text.find(path), std::string::npos);
    EXPECT_EQ(file_bytes(path + "/keep"), "kept");
    EXPECT_EQ(entries_in(dir), 1) << "the temporary file is removed";
}

#ifdef _WIN32
// The Windows program's launch line, for what the batch cycle under wine
// cannot type: a console gives whole characters only, while a redirected
// input may bring a lead byte without its trail, which cmd would pair with
// the caret before an '&' (the sleep line's name is quoted as the entry's).
TEST_F(LaunchFile, WindowsLineWritesALoneLeadByteAsAQuestionMark) {
    const struct {
        std::string keys;
        std::string line;
    } cases[] = {
        {"\x83&echo x>y\r", "MENU.BAT 4 ?^&echo x^>y\r\n"},
        {"a\x83\"&\"\r", "MENU.BAT 4 a?\"&\"\r\n"},
        {"ab\x83\r", "MENU.BAT 4 ab\x83\r\n"},   // nothing after it to take
    };
    for (const auto& c : cases) {
        fake_keys(c.keys);
        ASSERT_EQ(write_launch_file('4'), LAUNCH_WRITTEN);
        EXPECT_EQ(file_bytes(path), c.line) << c.keys;
    }
    opened_menu_file_name = "a b.bat";
    ASSERT_EQ(write_launch_file(SLEEP_REQUEST), LAUNCH_WRITTEN);
    EXPECT_EQ(file_bytes(path), "\r\n\"a b.bat\" _SLEEP\r\n");
}
#endif
