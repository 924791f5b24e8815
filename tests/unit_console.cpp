// The console layer: escape builders, digits, text helpers, formatting, the
// output buffer, the keyboard over the fake platform and text files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <cwchar>

#include "console/console.h"
#include "fake_platform.h"

namespace {

// mkdtemp fills in the six X in place, so the name must be a writable array and not a literal. The
// returned string holds its own copy of it. Whoever calls this also removes the directory.
std::string temporary_directory() {
    char name[] = "/tmp/ruxmenu-unit-XXXXXX";
    return mkdtemp(name);
}

// Binary mode keeps CR LF visible to the comparison. A file that cannot be opened gives a text of
// its own, so it cannot be mistaken for an empty file.
std::string slurp(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return "<missing>";
    std::string s;
    // An int, not a char: byte 0xFF has to stay distinct from EOF, or the reading would stop
    // there.
    int c;
    while ((c = fgetc(f)) != EOF) s += static_cast<char>(c);
    fclose(f);
    return s;
}

// Replaces what the file held. Binary mode writes the bytes as given, so a test decides itself
// where a CR stands.
void spit(const std::string& path, const std::string& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

}  // namespace

// Positions up to 99 keep their two digits; a larger one is written whole,
// never cut to its last two (column 111 is not column 11).
TEST(EscapeSequences, CursorAndColourCarryTwoDigitsWithTheBasePoint) {
    EXPECT_STREQ(color_seq(0), "\x1b[00m");
    EXPECT_STREQ(color_seq(7), "\x1b[07m");
    EXPECT_STREQ(color_seq(46), "\x1b[46m");
    // The base is added to the position, and the row comes first in the sequence: column 2, row 13
    // over base 5, 3 gives row 16, column 7. The sum is shown as an unsigned 16-bit number, so
    // column 1 over base -2 is -1 and prints 65535.
    struct Case { int column, row, base_column, base_row; const char* sequence; };
    const Case cases[] = {
        {2, 13, 0, 0, "\x1b[13;02H"},     {2, 13, 5, 3, "\x1b[16;07H"},
        {99, 99, 0, 0, "\x1b[99;99H"},    {71, 1, 40, 0, "\x1b[01;111H"},
        {100, 123, 0, 0, "\x1b[123;100H"}, {1, 1, 9998, 0, "\x1b[01;9999H"},
        {0, 0, 0, 0, "\x1b[00;00H"},      {1, 100, -2, 0, "\x1b[100;65535H"},   // -1 wraps
        {1, 1, 32766, 32766, "\x1b[32767;32767H"},
    };
    for (const Case& c : cases) {
        base_column = static_cast<int16_t>(c.base_column);
        base_row = static_cast<int16_t>(c.base_row);
        // The message starts after the ESC byte, so that a failure prints the sequence as text
        // instead of moving the terminal's cursor.
        EXPECT_STREQ(locate_seq(c.column, c.row), c.sequence) << c.sequence + 1;
    }
    // The base is shared state outside this test. Left as it is, it would shift the positions
    // built after it.
    base_column = base_row = 0;
}

// The digits go in from the right end of the field and stop when the value is used up: 5 in "ab"
// gives "a5", and 0 writes nothing at all. A caller that wants leading zeros must fill the field
// with them first, as "00" becomes "09".
TEST(EscapeSequences, StoreDigitsKeepsWhatLiesLeftOfTheNumber) {
    struct Case { uint16_t value; const char* before; int width; const char* after; };
    const Case cases[] = {
        {0, "ab", 2, "ab"}, {9, "00", 2, "09"}, {1980, "0000", 4, "1980"}, {5, "ab", 2, "a5"},
    };
    for (const Case& c : cases) {
        char field[8];
        strcpy(field, c.before);
        EXPECT_STREQ(store_digits(c.value, field, c.width), c.after) << c.value;
    }
}

TEST(TextHelpers, ComparisonsAreByteWise) {
    EXPECT_EQ(compare_text("abc", "abd"), -1);
    EXPECT_EQ(compare_text("abd", "abc"), 1);
    // The result is the difference of the first two bytes that differ, the end of a text counting
    // as 0: here 0 - 'c' = -99. Callers may rely on the sign, not on -1 and 1.
    EXPECT_EQ(compare_text("ab", "abc"), -99);
    EXPECT_EQ(compare_text("", ""), 0);
    // Bytes compare as unsigned: 0x82 is 130 and lies above 'a' (97). As a signed char it would be
    // negative and sort first.
    EXPECT_GT(compare_text("\x82\xA0", "a"), 0);
    EXPECT_EQ(compare_text_n("KC=12", "KC=", 3), 0);
    EXPECT_EQ(compare_text_n("K", "KC=", 3), -67);
    // A count of zero or less compares nothing and so reports equality.
    EXPECT_EQ(compare_text_n("x", "y", 0), 0);
    EXPECT_EQ(compare_text_n("x", "y", -4), 0);
}

TEST(TextHelpers, BytesAndLines) {
    EXPECT_EQ(upper_byte('a'), 'A');
    EXPECT_EQ(upper_byte('z'), 'Z');
    // The neighbours of the letter ranges, '@', '`' and '{', and a byte beyond ASCII: none of them
    // may change.
    for (int c : {0x40, 0x60, 0x7B, 0x82}) EXPECT_EQ(upper_byte(c), c);
    EXPECT_EQ(upper_byte(0x161), 'A');   // the low byte only
    char text[] = "a\nb\n";
    EXPECT_STREQ(cut_at_newline(text), "a");
    char crlf[] = "abc\r\n";
    // The cut is at the first newline and a CR before it stays, so text that still has CR LF keeps
    // a stray CR.
    EXPECT_STREQ(cut_at_newline(crlf), "abc\r");
    EXPECT_EQ(digit_value("0"), 0);
    EXPECT_EQ(digit_value("9x"), 9);
    // '/' and ':' stand directly before '0' and after '9' in ASCII, so these two lines pin both
    // ends of the range. The first byte alone decides, as "9x" shows.
    EXPECT_EQ(digit_value("/"), -1);
    EXPECT_EQ(digit_value(":"), -1);
    EXPECT_EQ(digit_value(""), -1);
    char sjis[] = "\x97\x5C/x";   // the trail byte of a two-byte character is found too
    EXPECT_EQ(find_byte(sjis, 0x5C), sjis + 1);
    // Unlike strchr, a search for 0 does not find the terminator.
    EXPECT_EQ(find_byte(sjis, 0), nullptr);
    EXPECT_EQ(find_byte(sjis, 'q'), nullptr);
}

// The value wraps to a signed 16-bit number: 65536 becomes 0 and 32768 becomes -32768. Reading
// stops at the first byte that is no digit, so "12ab" is 12 and the second sign of "--1" leaves 0.
// A leading zero does not mean octal.
TEST(TextHelpers, DecimalValueSkipsBlanksTakesOneSignAndWraps) {
    struct Case { const char* text; int value; };
    const Case cases[] = {
        {"12ab", 12}, {" \t-5", -5}, {"+7", 7}, {"x", 0}, {"", 0}, {"--1", 0},
        {"65536", 0}, {"32768", -32768}, {"0900", 900},
    };
    for (const Case& c : cases) EXPECT_EQ(decimal_value(c.text), c.value) << c.text;
}

TEST(Formatting, ConversionsTheSystemUses) {
    char out[128];
    struct Case { std::string got; const char* want; };
    // Returns a copy because all calls share one buffer, and the whole table below is built before
    // its first entry is compared.
    auto f = [&](const char* format, auto... args) {
        format_text(out, sizeof out, format, args...);
        return std::string(out);
    };
    // Opaque to the compiler, which would otherwise warn about a null %s.
    static const char* volatile none = nullptr;
    // A null %s prints (NULL) in capitals, where glibc prints (null), so this case needs a fixed
    // text and not the comparison with snprintf.
    const Case cases[] = {
        {f("%s|%c|%d", "ab", 'x', -12), "ab|x|-12"},
        {f("%2d|%1d|%04d|%02d", 5, 7, 1980, 3), " 5|7|1980|03"},
        {f("%1x|%04x", 11, 0xbeef), "b|beef"},
        {f("%-6.3s|", "abcdef"), "abc   |"},
        {f("%s", none), "(NULL)"},
        {f("%s_t.bat", ""), "_t.bat"},
        {f("100%%"), "100%"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // A precision counts bytes and may cut a two-byte character.
    EXPECT_EQ(f("%-3.3s.", "\x82\xa0\x82\xa2"), "\x82\xa0\x82.");
    // As with snprintf, the result is the full length, 6, although 4 bytes hold just "abc" and the
    // terminator. A result not below the size therefore means the text was cut.
    EXPECT_EQ(format_text(out, 4, "%s", "abcdef"), 6);
    EXPECT_STREQ(out, "abc");
    // The text is allocated for the caller, who must free it.
    char* copy = format_new_text("%s-%d", "long", 42);
    EXPECT_STREQ(copy, "long-42");
    free(copy);
}

// Every conversion the compiler's format check admits takes its own argument,
// so what follows it still prints; the C library's printf is the reference.
#ifdef _WIN32
// The reference is glibc's printf (64-bit long, %m); the Windows C library
// formats otherwise, and the compiler checks these calls by its rules.
TEST(Formatting, EveryCheckedConversionTakesItsArgument) {
    GTEST_SKIP() << "the reference printf is glibc's";
}
#else
TEST(Formatting, EveryCheckedConversionTakesItsArgument) {
    char got[256];
    char want[256];
// A macro hands the same literal and arguments to both functions and can print the call itself
// when they differ. The return values are compared as well as the texts.
#define SAME(...)                                                                    \
    do {                                                                             \
        int g = format_text(got, sizeof got, __VA_ARGS__);                           \
        int w = snprintf(want, sizeof want, __VA_ARGS__);                            \
        EXPECT_STREQ(got, want) << #__VA_ARGS__;                                     \
        EXPECT_EQ(g, w) << #__VA_ARGS__;                                             \
    } while (0)
    SAME("%u|%s", 4000000000u, "after");
    SAME("%ld|%lu|%s", -1234567890123L, 18446744073709551615UL, "after");
    SAME("%lld|%llx|%s", -9000000000000000000LL, 0xfedcba9876543210ULL, "after");
    SAME("%hd|%hu|%hhd|%hhu|%s", -2, 65535, -3, 255, "after");
    SAME("%zu|%zd|%jd|%ju|%td|%s", sizeof got, static_cast<ssize_t>(-7), INTMAX_MIN,
         UINTMAX_MAX, static_cast<ptrdiff_t>(-9), "after");
    SAME("%i|%o|%X|%#o|%#x|%#X|%#x|%s", -5, 8, 0xabc, 8, 255, 255, 0, "after");
    // A precision of 0 with the value 0 prints no digit at all, while %08d counts the sign in its
    // width: -7 gives -0000007.
    SAME("%+d|% d|%+d|%.3d|%8.3d|%-8.3d|%08d|%.0d|%s", 5, 5, -5, 7, -7, 7, -7, 0, "after");
    // Each star takes an int of its own before the value. A negative width from the arguments
    // means left alignment, so -4 with "ab" gives "ab" and two blanks.
    SAME("%*d|%-*d|%.*s|%*s|%s", 6, 42, 6, 42, 2, "abcdef", -4, "ab", "after");
    SAME("%f|%.2f|%e|%g|%10.3E|%a|%Lf|%s", 3.25, 2.0 / 3, 12345.678, 0.0001, -1.5, 1.0,
         static_cast<long double>(0.5), "after");
    SAME("%p|%p|%s", static_cast<void*>(got), static_cast<void*>(nullptr), "after");
    SAME("%lc|%ls|%s", static_cast<wint_t>('w'), L"wide", "after");
    SAME("%05d|%-5d|%5c|%-3c|%s", -42, -42, 'x', 'y', "after");
    // %m takes no argument but reads errno. It is set once for both calls, so format_text, which
    // runs first, must leave it unchanged.
    errno = ENOENT;
    SAME("%m|%s", "after");
#undef SAME
    // Kept out of SAME, where snprintf would store into the same counters afterwards and hide a
    // wrong count. The counts are the bytes written so far: 3 after "abc", 5 after "de".
    int count = 0;
    long long_count = 0;
    format_text(got, sizeof got, "abc%n%s%ln", &count, "de", &long_count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(long_count, 5);
}
#endif

// A translation takes the arguments of its English text, or it is not used:
// the same conversions in the same order; widths and flags may differ.
TEST(OwnMessages, ATranslationMustTakeTheArgumentsOfItsEnglishText) {
    // %% takes no argument and may move freely. A star takes one, so "%.*s" and "%s" do not match.
    // Positional forms, %n and a lone % at the end are refused, as is another length such as %ld
    // for %d.
    struct Case {
        const char* english;
        const char* translation;
        bool same;
    } cases[] = {
        {"cannot run %s", "%s を実行できません", true},
        {"%-10s %5d", "%-14s %d", true},
        {"no format", "なし", true},
        {"100%% %s", "%s 100%%", true},
        {"%.*s", "%.*s", true},
        {"cannot read the menu file %s", "%s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s %s", false},
        {"%s", "", false},
        {"%d files", "%s files", false},
        {"%d", "%ld", false},
        {"%.*s", "%s", false},
        {"%s %d", "%d %s", false},
        {"%s", "%1$s", false},
        {"%s", "%n", false},
        {"%s", "%s%", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(same_conversions(c.english, c.translation), c.same) << c.english << " | " << c.translation;
        // The answer must not depend on which text comes first.
        EXPECT_EQ(same_conversions(c.translation, c.english), c.same) << c.translation << " | " << c.english;
    }
}

TEST(Output, FormattedTextGetsCrLfWhileBytesPassAsTheyAre) {
    // print_text expands newlines both in the format and in its arguments, here one of each in a
    // row. put_str passes a bare LF through, put_char keeps the low byte (0x1FF gives 0xFF), and
    // put_line adds CR LF.
    print_text("a\nb%s\n", "\n");
    put_str("c\nd");
    put_char(0x1FF);
    put_line("");
    put_repeat(0, 'z');
    put_repeat(-4, 'z');
    put_repeat(3, '-');
    EXPECT_EQ(fake_output(), std::string("a\r\nb\r\n\r\nc\nd\xFF\r\n---"));
}

TEST(Output, AFullScreenLeavesInOneWriteAndLongTextsWhole) {
    // Each row is 8 bytes of cursor sequence and 80 of text, 2200 for the screen. With the title's
    // 1008 that makes 3208 bytes, which must still fit the buffer for a single write.
    for (int row = 1; row <= 25; row++) {
        put_str(locate_seq(1, row));
        put_repeat(80, '=');
    }
    std::string title(1000, 'T');
    print_text(" << %s >> ", title.c_str());
    flush_output();
    EXPECT_EQ(fake_write_calls(), 1);
    EXPECT_NE(fake_output().find(" << " + title + " >> "), std::string::npos);
    // Far more than the buffer holds still arrives complete and in order.
    for (int i = 0; i < 100000; i++) put_char('0' + i % 10);
    std::string all = fake_output();
    // 100000 is a multiple of ten, so an intact stream ends in one full run of the digits.
    EXPECT_EQ(all.substr(all.size() - 10), "0123456789");
    EXPECT_GT(fake_write_calls(), 1);
}

TEST(Keyboard, PollReturnsEveryByteThenMinusOne) {
    // The length is given because the first byte is 0, which would otherwise end the string. 0xFF
    // must come back as 255 and not as -1, the answer for no key.
    fake_keys(std::string("\x00\x3B\xFF", 3));
    EXPECT_EQ(poll_key(), 0);
    EXPECT_EQ(poll_key(), 59);
    EXPECT_EQ(poll_key(), 255);
    EXPECT_EQ(poll_key(), -1);
}

// The wait ends with the running second and not a second after its start: from 3.250 it lasts
// until the clock shows 04.00. A key 300 ms later ends the next wait and is left for poll_key.
TEST(Keyboard, WaitingFlushesAndEndsAtTheNextWholeSecond) {
    fake_set_clock(2026, 12, 20, 9, 5, 3, 250);
    put_str("seconds");
    wait_key_or_next_second();
    EXPECT_EQ(fake_output(), "seconds");
    char text[12] = "xxxxxxxxxxx";
    time_string(text);
    EXPECT_STREQ(text, "09:05:04.00");
    fake_key_at(fake_now_ms() + 300, 'k');
    wait_key_or_next_second();
    EXPECT_EQ(poll_key(), 'k');   // the key that ended the wait is not lost
}

// time_string remembers the second it last showed, and the wait compares the clock with that. If
// the second has already changed, the wait returns at once so that the caller can redraw;
// otherwise the new second would appear late.
TEST(Keyboard, ASecondThatBeganAfterTheLastReadingIsNotSleptThrough) {
    fake_set_clock(2026, 12, 20, 9, 5, 3, 999);
    char text[12] = "xxxxxxxxxxx";
    time_string(text);
    fake_set_clock(2026, 12, 20, 9, 5, 4, 1);   // the clock moved on unseen
    wait_key_or_next_second();
    EXPECT_EQ(fake_wait_calls(), 0);
    EXPECT_EQ(fake_now_ms(), 1);
    time_string(text);                           // seen now: the next wait sleeps
    wait_key_or_next_second();
    EXPECT_EQ(fake_wait_calls(), 1);
    EXPECT_EQ(fake_now_ms(), 1001);
}

// Input that brings no key (half a character; one without a Shift-JIS form,
// outside the option input) does not end the wait early, nor does the wait
// start over with a whole second after it.
TEST(Keyboard, InputWithoutAKeyLeavesTheWaitOnItsDeadline) {
    fake_set_clock(2026, 12, 20, 9, 5, 3, 0);
    char text[12];
    time_string(text);
    fake_no_key_at(300);
    fake_unformed_key_at(700);
    wait_key_or_next_second();
    // The second ends at 1000 and the wait lands one millisecond past it. A wait cut short would
    // show 300 or 700 here, one that started over 1300 or more.
    EXPECT_EQ(fake_now_ms(), 1001);
    EXPECT_EQ(poll_key(), -1);
}

namespace {
// Has no end of its own and ignores the keys it reads, so it is the idle limit that makes fake_run
// return.
void wait_for_ever_in_steps() {
    for (;;) platform_read_byte(1000);
}
}  // namespace

// The idle limit counts afresh in every run: a second run in one test is not
// cut short by the idle time of the first.
TEST(ScriptedPlatform, EveryRunGetsTheWholeIdleLimit) {
    fake_set_idle_limit(5000);
    for (int run = 0; run < 2; ++run) {
        long long start = fake_now_ms();
        // The key restarts the idle time: 500 ms until it comes and 5000 of silence make the 5500
        // expected below. It is set relative to start because the clock runs on from one run to
        // the next.
        fake_key_at(start + 500, 'k');
        EXPECT_EQ(fake_run(wait_for_ever_in_steps), EXIT_BREAK) << "run " << run;
        EXPECT_GE(fake_now_ms() - start, 5500) << "run " << run;
    }
}

TEST(Clock, TimeStringAndDate) {
    fake_set_clock(1980, 1, 1, 9, 5, 3, 70);
    char text[12];
    // A mark behind the 11 characters: time_string writes no terminator, so a caller must supply
    // one or pass the length. 70 ms show as 07 hundredths.
    text[11] = '#';
    time_string(text);
    EXPECT_EQ(std::string(text, 12), "09:05:03.07#");
    DateRecord date;
    read_date(&date);
    EXPECT_EQ(date.year, 1980);
    EXPECT_EQ(date.month, 1);
    EXPECT_EQ(date.day, 1);
    // Weekdays count from Sunday as 0; 1 January 1980 was a Tuesday.
    EXPECT_EQ(date.weekday, 2);
    fake_set_clock(2000, 1, 1, 0, 0, 0);
    time_string(text);
    EXPECT_EQ(std::string(text, 11), "00:00:00.00");
}

TEST(CommandTail, BuiltAsTheSystemHandsItOver) {
    std::vector<std::string> words = {"ruxmenu", "/V", "menu.bat"};
    std::vector<char*> argv;
    // The pointers lead into the strings in words, which must stay alive and unchanged while they
    // are in use.
    for (auto& w : words) argv.push_back(w.data());
    platform_start(3, argv.data());
    unsigned char tail[COMMAND_TAIL_SIZE];
    copy_command_tail(tail);
    // Byte 0 is the length, the text follows from byte 1 with its leading blank, and a CR closes
    // it without being counted: 1 + 2 + 1 + 8 = 12, so the CR is at 13.
    EXPECT_EQ(tail[0], 12);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tail + 1), 12), " /V menu.bat");
    EXPECT_EQ(tail[13], '\r');

    // Too long for the tail: the text is cut at the maximum, leading blank included, and the CR
    // still follows it.
    std::string longword(300, 'w');
    std::vector<char*> big = {words[0].data(), longword.data()};
    platform_start(2, big.data());
    copy_command_tail(tail);
    EXPECT_EQ(tail[0], COMMAND_TAIL_TEXT_MAX);
    EXPECT_EQ(tail[1], ' ');
    EXPECT_EQ(tail[COMMAND_TAIL_TEXT_MAX], 'w');
    EXPECT_EQ(tail[COMMAND_TAIL_TEXT_MAX + 1], '\r');
}

TEST(TextFiles, CarriageReturnsVanishCtrlZEndsAndLinesArePieces) {
    std::string dir = temporary_directory();
    std::string path = dir + "/t.txt";
    std::string long_line(150, 'x');
    // The literal is split after \x1A because the a and f of "after" are hex digits and would join
    // the escape. A CR is dropped even in the middle of a line, so "b\rc" reads as "bc".
    spit(path, "a\r\nb\rc\n" + long_line + "\nlast\x1A" "after\n");
    TextFile* file = open_text_file(path.c_str());
    ASSERT_NE(file, nullptr);
    char buffer[256];
    std::vector<std::string> lines;
    while (read_text_line(buffer, 100, file) != nullptr) lines.push_back(buffer);
    close_text_file(file);
    // A size of 100 leaves room for 99 bytes and the terminator, so the 150 x come as 99 and then
    // 51 with the newline. A piece without a newline is thus either a cut line or the end of the
    // file.
    std::vector<std::string> want = {"a\n", "bc\n", std::string(99, 'x'),
                                     std::string(51, 'x') + "\n", "last"};
    EXPECT_EQ(lines, want);
    EXPECT_EQ(open_text_file((dir + "/missing").c_str()), nullptr);
    EXPECT_EQ(open_text_file(dir.c_str()), nullptr);   // a directory is no text file
    unlink(path.c_str());
    rmdir(dir.c_str());
}

TEST(TextFiles, ReplacingWritesCrLfWholeOrLeavesTheOldFile) {
    std::string dir = temporary_directory();
    std::string path = dir + "/_T.BAT";
    spit(path, "old\r\n");
    EXPECT_EQ(replace_text_file(path.c_str(), "\nmenu.bat _SLEEP\n"), 0);
    EXPECT_EQ(slurp(path), "\r\nmenu.bat _SLEEP\r\n");
    std::string nowhere = dir + "/no/such/_T.BAT";
    // The result is 0 or the errno value of the failure, not -1.
    EXPECT_EQ(replace_text_file(nowhere.c_str(), "x\n"), ENOENT);
    // Without write permission on the directory the replacement must fail, although the old file
    // itself could still be written in place. That is how the old content survives whole.
    chmod(dir.c_str(), 0500);
    if (geteuid() != 0) {   // root writes anywhere
        EXPECT_EQ(replace_text_file(path.c_str(), "new\n"), EACCES);
        EXPECT_EQ(slurp(path), "\r\nmenu.bat _SLEEP\r\n");
    }
    // The permission has to come back first, or the directory could not be emptied and removed.
    chmod(dir.c_str(), 0700);
    std::string cleanup = "rm -rf " + dir;
    EXPECT_EQ(system(cleanup.c_str()), 0);
}
