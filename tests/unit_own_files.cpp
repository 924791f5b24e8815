// A user's own files: menu and schedule files in UTF-8, menu files named by
// any path, the schedule file beside the menu file, the launch file private
// to its user, and a schedule file that turns hostile after start-up.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"
#include "unit_files.h"

namespace {

std::string source_file(const std::string& name) {
    return file_bytes(std::string(RUXMENU_SOURCE_DIR) + "/" + name);
}

// The sources are compiled to Shift-JIS; UTF-8 test texts are spelled in bytes.
std::string to_utf8(const std::string& sjis) {
    // mkstemp writes the chosen name over the X's, so the template must be a writable array; from
    // then on pattern names the file for write_file, iconv and unlink.
    char pattern[] = "/tmp/ruxmenu-conv-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd < 0) return "";
    close(fd);
    write_file(pattern, sjis);
    // The name holds nothing special to the shell, so it goes in unquoted. Where iconv is absent
    // the pipe yields nothing, and the empty result stops the test at its ASSERT_FALSE on
    // menu_utf8.
    std::string command = std::string("iconv -f CP932 -t UTF-8 ") + pattern;
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    unlink(pattern);
    return out;
}

// Puts a CR before every LF without looking at what precedes it, so the text must come with bare
// LF ends: "a\n" becomes "a\r\n", but "a\r\n" would become "a\r\r\n".
std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

class OwnFiles : public TemporaryDirectory {
protected:
    void SetUp() override {
        TemporaryDirectory::SetUp();
        enter();
    }
};

// Runs the program on the files of directory sub in a child process (each
// run starts from the initial tables): the calendar on today, back, then
// entry 2 with option text. The screen bytes and the launch file.
std::string screens_and_launch_file(const std::string& sub) {
    int channel[2];
    if (pipe(channel) != 0) return "<no pipe>";
    pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        // A failed chdir ends the child before it writes, so the parent reads an empty string and
        // the comparison in the test fails.
        if (chdir(sub.c_str()) != 0) _exit(3);
        fake_key_at(300, '*');
        fake_key_at(700, ' ');
        fake_key_at(1200, '2');
        fake_key_at(1400, 'x');
        fake_key_at(1500, '\r');
        int code = fake_run_entry({"ruxmenu", "menu.bat"});
        // The exit code and the launch file follow the screen bytes directly, so one search for
        // "--- code 0\nmenu.bat 2 x\r\n" checks both at once.
        std::string result = fake_output() + "\n--- code " + std::to_string(code) + "\n" +
                             file_bytes("_T.BAT");
        // A pipe may take fewer bytes than offered, so the loop goes on from done until the whole
        // result is sent; an error leaves it cut short.
        for (size_t done = 0; done < result.size();) {
            ssize_t n = ::write(channel[1], result.data() + done, result.size() - done);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        // _exit keeps the child from returning into the test runner and from flushing stdio
        // buffers copied from the parent.
        _exit(0);
    }
    // The parent has to give up its own write end, or read would never report end of file and the
    // loop below would hang.
    close(channel[1]);
    std::string result;
    char buffer[65536];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
    close(channel[0]);
    // Waiting comes after reading: a child with more output than the pipe holds blocks in write
    // until the parent drains it, so the reverse order could deadlock.
    waitpid(child, nullptr, 0);
    return result;
}

// Every piece read_text_line hands out of file name, joined by '|'.
std::string pieces_of(const char* name, int bound = 100) {
    // The bound counts the terminating NUL, so the default of 100 gives pieces of at most 99
    // bytes; a larger bound must stay within the 256 bytes of buffer.
    TextFile* file = open_text_file(name);
    if (file == nullptr) return "<not opened>";
    std::string out;
    char buffer[256];
    while (read_text_line(buffer, bound, file) != nullptr) out += std::string(buffer) + "|";
    close_text_file(file);
    return out;
}

}  // namespace

TEST_F(OwnFiles, SameMenuAndScheduleInEveryEncodingGiveTheSameScreensAndLaunchFile) {
    const std::string menu = source_file("examples/menu.bat");
    const std::string schedule = source_file("examples/date.dat");
    ASSERT_FALSE(menu.empty());
    const std::string menu_utf8 = to_utf8(menu), schedule_utf8 = to_utf8(schedule);
    ASSERT_FALSE(menu_utf8.empty());
    const std::string bom = "\xEF\xBB\xBF";
    struct Variant { const char* name; std::string menu, schedule; };
    // The first variant supplies the reference for the rest, so it has to be the plain Shift-JIS
    // one whose screens are checked by content.
    const Variant variants[] = {
        {"cp932-lf", menu, schedule},
        {"cp932-crlf", with_crlf(menu), with_crlf(schedule)},
        {"utf8-lf", menu_utf8, schedule_utf8},
        {"utf8-crlf", with_crlf(menu_utf8), with_crlf(schedule_utf8)},
        {"utf8-bom-lf", bom + menu_utf8, bom + schedule_utf8},
        {"utf8-bom-crlf", bom + with_crlf(menu_utf8), bom + with_crlf(schedule_utf8)},
    };
    std::string reference;
    for (const Variant& v : variants) {
        std::filesystem::create_directory(v.name);
        write_file(std::string(v.name) + "/menu.bat", v.menu);
        write_file(std::string(v.name) + "/date.dat", v.schedule);
        std::string result = screens_and_launch_file(v.name);
        if (reference.empty()) {
            reference = result;
            // The calendar listed today's schedule lines and the entry was launched.
            EXPECT_NE(result.find("*ruxmenu の見本を動かす日"), std::string::npos);
            // On failure the last 200 bytes are printed, which is where the exit code and the
            // launch file stand.
            EXPECT_NE(result.find("--- code 0\nmenu.bat 2 x\r\n"), std::string::npos)
                << result.substr(result.size() > 200 ? result.size() - 200 : 0);
        } else {
            EXPECT_TRUE(result == reference) << v.name << " differs from " << variants[0].name;
        }
    }
}

TEST_F(OwnFiles, HardCasesOfTheEncodingDecision) {
    const std::string a_utf8 = "\xE3\x81\x82", a_sjis = "\x82\xA0";        // あ
    const std::string kanji_sjis = "\x93\xFA";                               // 日
    // These two bytes are well-formed in both encodings, so the rest of the file has to settle
    // which one is meant.
    const std::string tesu = "\xC3\xBD";   // half-width ﾃｽ in Shift-JIS; ý in UTF-8
    struct Case { const char* name; std::string bytes; std::string pieces; };
    // The decision covers the whole file: C3 BD alone reads as UTF-8 and, having no Shift-JIS
    // form, becomes '?', while a following 93 FA is malformed UTF-8 and leaves all four bytes as
    // they are. A byte order mark settles it for UTF-8 even before Shift-JIS bytes, so 93 and FA
    // turn into one '?' each. Placeholders keep the width: two bytes 81 AC for a wide character,
    // '?' for a narrow one. In that case the inner '|' belong to the text; the last one comes from
    // pieces_of.
    const Case cases[] = {
        // Valid UTF-8 by accident only when the file holds nothing else.
        {"katakana alone", tesu + "\n", "?\n|"},
        {"katakana beside a kanji", tesu + kanji_sjis + "\n", tesu + kanji_sjis + "\n|"},
        {"a byte order mark alone", "\xEF\xBB\xBF", ""},
        {"ASCII only", "REM x\r\n:1 a\n", "REM x\n|:1 a\n|"},
        {"outside CP932: wide and narrow", "\xF0\x9F\x98\x80|\xC3\xA9|" + a_utf8 + "\n",
         "\x81\xAC|?|" + a_sjis + "\n|"},
        {"a byte order mark before Shift-JIS", "\xEF\xBB\xBF" + kanji_sjis + "{\n", "??{\n|"},
        {"cut inside a character at the end", a_utf8 + "\xE3\x81", a_sjis + "?|"},
        {"invalid in both encodings", "\x80\xFF\xFD\n", "\x80\xFF\xFD\n|"},
        {"Ctrl-Z ends a UTF-8 file too", a_utf8 + "\n\x1A" + a_utf8 + "\n", a_sjis + "\n|"},
    };
    for (const Case& c : cases) {
        write_file("f.txt", c.bytes);
        EXPECT_EQ(pieces_of("f.txt"), c.pieces) << c.name;
    }
    // Invalid UTF-8 after the first 64 KiB: only its own bytes become '?'.
    std::string big;
    while (big.size() < 70000) big += a_utf8 + a_utf8 + "\n";
    // Each line takes 3 + 3 + 1 = 7 bytes, so 10,000 of them make exactly 70,000 and the FF stands
    // at offset 70,002, beyond 65,536.
    write_file("f.txt", big + "ok\xFF\n");
    std::string pieces = pieces_of("f.txt");
    EXPECT_EQ(pieces.substr(0, 5), a_sjis + a_sjis + "\n");
    EXPECT_EQ(pieces.substr(pieces.size() - 5), "ok?\n|");
}

TEST_F(OwnFiles, PiecesCutAConvertedCharacterWhereTheShiftJisFileIsCut) {
    // With 98 letters in front, the 99-byte limit falls between 82 and A0, the two halves of the
    // first kana. The UTF-8 twin must be cut after conversion to split at the same place.
    const std::string line = std::string(98, 'x') + "\x82\xA0\x82\xA2\n";   // あい
    write_file("s.txt", line);
    write_file("u.txt", std::string(98, 'x') + "\xE3\x81\x82\xE3\x81\x84\n");
    EXPECT_EQ(pieces_of("u.txt"), pieces_of("s.txt"));
    // Equality of the two files alone would also hold if both were cut wrongly, so the exact
    // pieces are pinned here.
    EXPECT_EQ(pieces_of("s.txt"), std::string(98, 'x') + "\x82|\xA0\x82\xA2\n|");
}

TEST_F(OwnFiles, VerboseTraceNamesTheEncodingAndTheLineOfAPlaceholder) {
    write_file("m.bat", "REM TITLE=t\n:1 \xF0\x9F\x98\x80 smile\n:2 \xE3\x81\x82\n");
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "/V", "m.bat"}));
    std::string out = fake_output();
    EXPECT_NE(out.find(" m.bat: UTF-8\r\n"), std::string::npos);
    EXPECT_NE(out.find(" line 2: a character without a Shift-JIS form is shown as a placeholder\r\n"),
              std::string::npos);
    EXPECT_EQ(out.find(" line 3:"), std::string::npos);
    EXPECT_STREQ(menu_slots[1].label, "[1]:\x81\xAC smile");
}

// The file names of a UTF-8 header keep the bytes the file system knows.
TEST_F(OwnFiles, FileNamesInAUtf8HeaderAreNotConverted) {
    const std::string yotei = "\xE4\xBA\x88\xE5\xAE\x9A";   // 予定
    std::filesystem::create_directory(yotei);
    write_file(yotei + "/" + yotei + ".dat", ":2026/05/11:x\n");
    // One header mixes both treatments: the title is shown and must become Shift-JIS, while the
    // DF= and G= values go to the file system and must stay UTF-8.
    write_file("m.bat", "REM TITLE=\xE3\x81\x82\nREM DF=" + yotei + "/" + yotei + ".dat\nREM G=" + yotei +
                       "/\n:1 one\n");
    fake_key_at(300, '1');
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "m.bat"}));
    EXPECT_EQ(std::string(schedule_file_name), yotei + "/" + yotei + ".dat");
    // The mark proves that the file was opened and read under its UTF-8 name, not just that the
    // name was stored.
    EXPECT_EQ(day_mark(5, 11), 0x81);
    // The launch file lands in the G= directory, here under a lower-case name. The blank after the
    // entry number stays although no option text follows.
    EXPECT_EQ(file_bytes(yotei + "/_t.bat"), "m.bat 1 \r\n");
    EXPECT_STREQ(menu_title, "\x82\xA0");
}

TEST_F(OwnFiles, AnyPathNamesTheMenuFile) {
    // Blanks, a dollar sign, a star and quotes in the directory name show that the path is used
    // byte for byte.
    const std::string odd = dir + "/My Menus $x *'\"";
    std::filesystem::create_directory(odd);
    write_file(odd + "/m.bat", ":1 odd\n");
    // This default file exists in every case, so the missing absolute path, which expects no menu
    // at all, also shows that the program does not fall back to it.
    write_file("RUXMENU.BAT", ":1 default\n");
    write_file("rel.bat", ":1 relative\n");
    struct Case { const char* name; std::vector<std::string> words; std::string menu; };
    const std::vector<Case> cases = {
        {"absolute path", {odd + "/m.bat"}, odd + "/m.bat"},
        {"absolute path before a setting", {odd + "/m.bat", "/F=2"}, odd + "/m.bat"},
        {"relative path", {"rel.bat", "/KC=12"}, "rel.bat"},
        {"missing absolute path: none", {dir + "/none.bat"}, ""},
        {"unknown /X word: ignored", {"rel.bat", "/X"}, "rel.bat"},
        {"/V is no path", {"/V", "rel.bat"}, "rel.bat"},
        {"a setting is no path", {"/G=" + dir + "/"}, "RUXMENU.BAT"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"ruxmenu"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        // The run leaves its results in globals such as opened_menu_file_name, so each case gets
        // its own process and hands back the verdict as exit code.
        pid_t child = fork();
        if (child == 0) {
            fake_set_idle_limit(0);
            fake_run_entry(args);
            bool none = c.menu.empty() && opened_menu_file_name == nullptr;
            // The conditional applies to the whole || expression: 0 if either half holds,
            // otherwise 1.
            _exit(none || (opened_menu_file_name != nullptr && c.menu == opened_menu_file_name) ? 0 : 1);
        }
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name;
    }
    EXPECT_TRUE(is_menu_file_word("/home/me/m.bat"));
    // A second slash does not by itself make a path: this word has several but starts with a
    // setting.
    EXPECT_FALSE(is_menu_file_word("/DF=/x/y.dat"));
    EXPECT_FALSE(is_menu_file_word("/V"));
    EXPECT_FALSE(is_menu_file_word("/nothing"));
}

namespace {

// The menu file in menus/ with a schedule file beside it, run verbose until
// input ends.
void run_menu_in_subdirectory() {
    std::filesystem::create_directories("menus");
    write_file("menus/m.bat", ":1 one\n");
    // The file beside the menu marks 11 May and the one in the current directory 12 May, so the
    // marks tell which of them was loaded.
    write_file("menus/date.dat", ":2026/05/11:beside\n");
    fake_set_idle_limit(0);
    EXPECT_EQ(1, fake_run_entry({"ruxmenu", "/V", "menus/m.bat"}));
}

}  // namespace

TEST_F(OwnFiles, ScheduleFileIsLookedForBesideTheMenuFile) {
    run_menu_in_subdirectory();
    EXPECT_STREQ(schedule_file_name, "menus/date.dat");
    EXPECT_EQ(day_mark(5, 11), 0x81);
    EXPECT_NE(fake_output().find(" date file  menus/date.dat (the menu file's directory)\r\n"),
              std::string::npos);
}

TEST_F(OwnFiles, ScheduleFileInTheCurrentDirectoryComesFirst) {
    write_file("date.dat", ":2026/05/12:here\n");
    run_menu_in_subdirectory();
    EXPECT_STREQ(schedule_file_name, "date.dat");
    EXPECT_EQ(day_mark(5, 12), 0x81);
    // The first file found wins and the two are not merged, so 11 May stays unmarked.
    EXPECT_EQ(day_mark(5, 11), 0);
    EXPECT_EQ(fake_output().find(" date file "), std::string::npos);
}

TEST_F(OwnFiles, LaunchFileIsReadableByItsUserOnly) {
    write_file("m.bat", ":1 one\nREM ?=words\n");
    // Under this mask a file created with the usual 0666 would end up as 0644, so 0600 has to come
    // from the program itself.
    umask(022);
    fake_key_at(300, '1');
    fake_keys("");
    fake_key_at(400, 's');
    fake_key_at(500, '\r');
    EXPECT_EQ(0, fake_run_entry({"ruxmenu", "m.bat"}));
    struct stat status;
    ASSERT_EQ(0, stat("_T.BAT", &status));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(file_bytes("_T.BAT"), "m.bat 1 s\r\n");
}

// Replaced after start-up by a device or a FIFO, the schedule file is not
// read again: the calendar comes up, and the keys still work.
const char* swapped_kind = "";

// The order matters: the regular file is loaded first, then replaced, and only then do the screen
// and the key loop run. The kind comes through a global because fake_run is given a function
// without arguments.
void start_then_swap_the_schedule_file() {
    load_schedule();
    unlink("date.dat");
    // Reading /dev/zero gives neither a line end nor an end of file, and opening a FIFO for
    // reading blocks while nobody writes to it.
    bool made = strcmp(swapped_kind, "fifo") == 0 ? mkfifo("date.dat", 0600) == 0
                                                  : symlink("/dev/zero", "date.dat") == 0;
    if (!made) _exit(4);
    draw_main_screen();
    main_loop();
    end_program(0);
}

TEST_F(OwnFiles, ScheduleFileThatBecameADeviceOrAFifoIsNotReadAgain) {
    for (const char* kind : {"device", "fifo"}) {
        swapped_kind = kind;
        pid_t child = fork();
        if (child == 0) {
            alarm(20);   // the fault would spin or block for ever
            write_file("m.bat", ":1 one\n");
            write_file("date.dat", ":2026/12/20:today\n");
            // The run enters at start_then_swap_the_schedule_file, so the line buffer, the menu
            // and the file names are set up by hand first.
            line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
            read_menu_file("m.bat");
            schedule_file_name = const_cast<char*>("date.dat");
            launch_file_path = const_cast<char*>("_T.BAT");
            // The star opens the calendar after the swap, the blank leaves it, and 1 launches the
            // entry; the launch file therefore proves that keys still worked afterwards.
            fake_key_at(300, '*');
            fake_key_at(800, ' ');
            fake_key_at(1200, '1');
            int code = fake_run(start_then_swap_the_schedule_file);
            bool calendar = fake_output().find("Calender") != std::string::npos;
            _exit(code == 0 && calendar && file_bytes("_T.BAT") == "m.bat 1 \r\n" ? 0 : 5);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // The printed status is the raw wait value, in which an exit code of 5 appears as 5 * 256
        // = 1280. A child killed by the alarm fails WIFEXITED.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << kind << " status " << status;
        // Were the symlink left in place, the next round's write_file would follow it to the
        // device instead of creating a regular file.
        unlink("date.dat");
    }
}
