// The terminal converter: Shift-JIS out, UTF-8 in, every column in place.
// Plain literals are Shift-JIS bytes here; u8 literals are the UTF-8 a
// terminal should receive.
#include "console/terminal_encoding.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

namespace {

std::string utf8(const char8_t* s) { return reinterpret_cast<const char*>(s); }

std::string to_terminal(const std::string& sjis) {
    SjisStream stream{};
    std::string out(sjis_utf8_capacity(sjis.size()) + 1, '\0');
    size_t n = sjis_to_utf8(&stream, reinterpret_cast<const unsigned char*>(sjis.data()),
                            sjis.size(), out.data());
    n += sjis_to_utf8_finish(&stream, out.data() + n);
    out.resize(n);
    return out;
}

std::string from_terminal(const std::string& typed) {
    Utf8Stream stream{};
    std::string out;
    for (unsigned char c : typed) {
        unsigned char sjis[2];
        int n = utf8_to_sjis(&stream, c, sjis);
        if (n == TYPED_NO_FORM) out += "{none}";
        else out.append(reinterpret_cast<char*>(sjis), n);
    }
    return out;
}

// Columns the Shift-JIS console gives these bytes: one per byte but controls.
int sjis_columns(const std::string& s) {
    int columns = 0;
    for (unsigned char c : s) columns += c >= 0x20 && c != 0x7F;
    return columns;
}

// Columns a UTF-8 terminal gives s, checked independently of the converter;
// -1 when s is not valid UTF-8 or holds a printable character of no width.
int terminal_columns(const std::string& s) {
    mbstate_t state{};
    int columns = 0;
    for (size_t at = 0; at < s.size();) {
        wchar_t c;
        size_t n = mbrtowc(&c, s.data() + at, s.size() - at, &state);
        if (n == (size_t)-1 || n == (size_t)-2 || c > 0x10FFFF) return -1;
        if (n == 0) n = 1;   // an embedded NUL
        int width = wcwidth(c);
        if (width < 0 && c >= 0x20 && c != 0x7F) return -1;
        if (width > 0) columns += width;
        at += n;
    }
    return columns;
}

// Bytes one way or the other and what they become.
struct Conversion {
    const char* what;
    std::string from;
    std::string expected;
};

class TerminalEncoding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { setlocale(LC_CTYPE, "C"); }   // other suites expect the C locale
};

TEST_F(TerminalEncoding, ConvertsEachKindOfByte) {
    const Conversion cases[] = {
        {"ASCII", "Menu 1-9 A-Z", "Menu 1-9 A-Z"},
        {"escape sequences and controls", "\x1b[13;02H\x1b[07m\x07\b \b\r\n\x1b[0m",
         "\x1b[13;02H\x1b[07m\x07\b \b\r\n\x1b[0m"},
        {"NUL and DEL", std::string("\0\x7f", 2), std::string("\0\x7f", 2)},
        {"backslash and tilde stay ASCII", "C:\\DOS\\~1.BAT", "C:\\DOS\\~1.BAT"},
        {"kanji with 0x5C as trail", "予定", utf8(u8"予定")},
        {"fullwidth tilde", "～", utf8(u8"～")},
        {"ideographic space", "　", utf8(u8"　")},
        {"ambiguous square padded", "■", utf8(u8"■ ")},
        {"Greek padded", "αβ", utf8(u8"α β ")},
        {"Cyrillic padded", "Я", utf8(u8"Я ")},
        {"box drawing padded", "─│", utf8(u8"─ │ ")},
        {"half-width katakana", "ｽｹｼﾞｭｰﾙ", utf8(u8"ｽｹｼﾞｭｰﾙ")},
        {"voiced mark alone", "\xde", utf8(u8"ﾞ")},
        {"bytes that start nothing", "\x80\xa0\xfd\xfe\xff", "?????"},
        {"unmapped two-byte codes", "\x85\x40\xeb\x40", "????"},
        {"cut character before ESC", "\x97\x1b[0m", "?\x1b[0m"},
        {"cut character before blank", "\x82 x", "? x"},
        {"cut character before CR LF", "\x82\r\n", "?\r\n"},
        {"lead before DEL", "\x82\x7f", "?\x7f"},
        {"lead before a byte that starts nothing", "\x82\xfd", "??"},
        {"lead left at the end", "ab\x88", "ab?"},
    };
    for (const Conversion& c : cases) {
        std::string got = to_terminal(c.from);
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_EQ(terminal_columns(got), sjis_columns(c.from)) << c.what;
    }
}

TEST_F(TerminalEncoding, LeadByteWaitsForTheNextChunk) {
    const std::string text = "\x1b[02;04H予定 ■";
    for (size_t cut = 0; cut <= text.size(); cut++) {
        SjisStream stream{};
        std::string out(sjis_utf8_capacity(text.size()) * 2, '\0');
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
        size_t n = sjis_to_utf8(&stream, bytes, cut, out.data());
        n += sjis_to_utf8(&stream, bytes + cut, text.size() - cut, out.data() + n);
        n += sjis_to_utf8_finish(&stream, out.data() + n);
        out.resize(n);
        EXPECT_EQ(out, utf8(u8"\x1b[02;04H予定 ■ ")) << "cut after " << cut << " bytes";
    }
}

TEST_F(TerminalEncoding, WaitingLeadMeetsAnEscapeSequence) {
    SjisStream stream{};
    char out[16];
    const unsigned char first[] = {'a', 0x82};
    const unsigned char second[] = {0x1b, '[', 'm'};
    ASSERT_EQ(sjis_to_utf8(&stream, first, 2, out), 1u);
    EXPECT_EQ(stream.lead, 0x82);
    EXPECT_EQ(sjis_to_utf8(&stream, second, 0, out), 0u) << "an empty chunk keeps the lead";
    size_t n = sjis_to_utf8(&stream, second, 3, out);
    EXPECT_EQ(std::string(out, n), "?\x1b[m");
    EXPECT_EQ(sjis_to_utf8_finish(&stream, out), 0u);
}

// Every byte and every pair of bytes takes exactly its Shift-JIS columns.
TEST_F(TerminalEncoding, EveryCodeKeepsItsColumns) {
    for (int first = 0; first <= 0xFF; first++) {
        std::string one(1, (char)first);
        EXPECT_EQ(terminal_columns(to_terminal(one)), sjis_columns(one)) << std::hex << first;
        for (int second = 0; second <= 0xFF; second++) {
            std::string pair{(char)first, (char)second};
            EXPECT_EQ(terminal_columns(to_terminal(pair)), sjis_columns(pair))
                << std::hex << first << ' ' << second;
        }
    }
}

TEST_F(TerminalEncoding, WorstCaseOutputFitsTheStatedRoom) {
    SjisStream stream{};
    const unsigned char lead[] = {0x81};
    char out[16];
    ASSERT_EQ(sjis_to_utf8(&stream, lead, 1, out), 0u);
    std::vector<unsigned char> kana(1000, 0xB1);
    kana[0] = 0xA1;   // completes the waiting lead: "■" and a blank
    std::vector<char> room(sjis_utf8_capacity(kana.size()));
    EXPECT_EQ(sjis_to_utf8(&stream, kana.data(), kana.size(), room.data()), room.size());
}

TEST_F(TerminalEncoding, TypedCharactersBecomeShiftJis) {
    const Conversion cases[] = {
        {"ASCII and keys", "ab\x1b[A\r\x7f\b", "ab\x1b[A\r\x7f\b"},
        {"hiragana", utf8(u8"あ"), "\x82\xa0"},
        {"kanji", utf8(u8"予定"), "予定"},
        {"half-width katakana", utf8(u8"ｽｹｼﾞｭｰﾙ"), "ｽｹｼﾞｭｰﾙ"},
        {"fullwidth tilde", utf8(u8"～"), "～"},
        {"emoji: no form", "a" + utf8(u8"😀") + "b", "a{none}b"},
        {"no CP932 form", utf8(u8"é€"), "{none}{none}"},
        {"C1 control dropped", "\xc2\x85x", "x"},
        {"broken character then ESC", "\xe3\x81\x1b", "\x1b"},
        {"broken character then CR", "\xe3\r", "\r"},
        {"broken character then a whole one", "\xe3\xe3\x81\x82", "\x82\xa0"},
        {"stray continuation bytes", "\x81\xbf" "a", "a"},
        {"overlong forms", "\xc0\xaf\xe0\x80\xaf/", "/"},
        {"surrogate", "\xed\xa0\x80x", "x"},
        {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80y", "y"},
        {"bytes no UTF-8 uses", "\xfe\xff", ""},
    };
    for (const Conversion& c : cases) EXPECT_EQ(from_terminal(c.from), c.expected) << c.what;
}

// The option input echoes one key per byte: nothing until the character is whole.
TEST_F(TerminalEncoding, TypedCharacterArrivesWhenComplete) {
    Utf8Stream stream{};
    unsigned char out[2];
    const std::string typed = utf8(u8"予");
    EXPECT_EQ(utf8_to_sjis(&stream, typed[0], out), 0);
    EXPECT_EQ(utf8_to_sjis(&stream, typed[1], out), 0);
    ASSERT_EQ(utf8_to_sjis(&stream, typed[2], out), 2);
    EXPECT_EQ(out[0], 0x97);
    EXPECT_EQ(out[1], 0x5C);
}

TEST_F(TerminalEncoding, TextSurvivesTheRoundTrip) {
    const std::string text = "予定表 ｽｹｼﾞｭｰﾙ!push[*]key. C:\\MENU\\~1 ＡＢＣ①";
    // Only the blank that pads the one-column ① comes back as an extra byte.
    EXPECT_EQ(from_terminal(to_terminal(text)), text + " ");
}

// Random bytes in random chunks: valid UTF-8, the Shift-JIS column count, the
// same bytes however the stream is cut, and never more than the stated room.
TEST_F(TerminalEncoding, RandomStreamsKeepTheInvariants) {
    std::mt19937 random(20240601);
    std::string sjis(3'000'000, '\0');
    for (char& c : sjis) c = (char)(random() & 0xFF);
    SjisStream stream{};
    std::string out;
    for (size_t at = 0; at < sjis.size();) {
        size_t n = std::min<size_t>(1 + random() % 300, sjis.size() - at);
        std::vector<char> room(sjis_utf8_capacity(n));   // exact, for the sanitizer build
        size_t written = sjis_to_utf8(&stream, reinterpret_cast<const unsigned char*>(&sjis[at]),
                                      n, room.data());
        ASSERT_LE(written, room.size());
        out.append(room.data(), written);
        at += n;
    }
    char tail[1];
    out.append(tail, sjis_to_utf8_finish(&stream, tail));
    EXPECT_EQ(out, to_terminal(sjis));
    EXPECT_EQ(terminal_columns(out), sjis_columns(sjis));
}

// Damaged UTF-8 from the keyboard: only whole Shift-JIS characters come out,
// and no control byte (ESC, CR, BS) is ever lost or made up.
TEST_F(TerminalEncoding, RandomTypingKeepsEveryControlByte) {
    std::mt19937 random(7);
    std::string sjis(200'000, '\0');
    for (char& c : sjis) c = (char)(random() & 0xFF);
    std::string typed = to_terminal(sjis);
    for (char& c : typed)
        if (random() % 50 == 0) c = (char)(random() & 0xFF);
    std::string typed_controls, got_controls;
    for (unsigned char c : typed)
        if (c < 0x20 || c == 0x7F) typed_controls += (char)c;
    Utf8Stream stream{};
    for (unsigned char c : typed) {
        unsigned char out[2];
        int n = utf8_to_sjis(&stream, c, out);
        ASSERT_GE(n, TYPED_NO_FORM);
        ASSERT_LE(n, 2);
        if (n == 2) {
            ASSERT_TRUE((out[0] >= 0x81 && out[0] <= 0x9F) || (out[0] >= 0xE0 && out[0] <= 0xFC));
            ASSERT_TRUE(out[1] >= 0x40 && out[1] <= 0xFC && out[1] != 0x7F);
        } else if (n == 1) {
            ASSERT_TRUE(out[0] < 0x80 || (out[0] >= 0xA1 && out[0] <= 0xDF)) << (int)out[0];
            if (out[0] < 0x20 || out[0] == 0x7F) got_controls += (char)out[0];
        }
    }
    EXPECT_EQ(got_controls, typed_controls);
}

}  // namespace
