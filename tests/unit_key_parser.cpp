// The key parser on its own: every sequence the keyboard knows, split at
// every byte, with every pause from 0 to 1,100 ms between the pieces, and
// the pause cut up as polls that bring nothing would cut it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"

namespace {

struct Known {
    std::string bytes;
    int key;
};

// One of each form: CSI with and without parameters, tilde and rxvt finals,
// SS3, the linux console's ESC [ [, Alt with a key, a report and a cursor report.
const Known KNOWN[] = {
    {"\x1b[A", KEY_UP}, {"\x1b[B", KEY_DOWN}, {"\x1b[C", KEY_RIGHT}, {"\x1b[D", KEY_LEFT},
    {"\x1bOA", KEY_UP}, {"\x1bOB", KEY_DOWN}, {"\x1bOC", KEY_RIGHT}, {"\x1bOD", KEY_LEFT},
    {"\x1b[H", KEY_HOME}, {"\x1b[F", KEY_END}, {"\x1bOH", KEY_HOME}, {"\x1bOF", KEY_END},
    {"\x1b[1;5A", KEY_UP}, {"\x1b[1;2D", KEY_LEFT}, {"\x1b[1;2P", KEY_F1},
    // PgUp and PgDn with Shift, Ctrl or both: the year keys; with Alt alone the plain key.
    {"\x1b[5;2~", KEY_CTRL_PAGE_UP}, {"\x1b[5;5~", KEY_CTRL_PAGE_UP}, {"\x1b[5;6~", KEY_CTRL_PAGE_UP},
    {"\x1b[6;2~", KEY_CTRL_PAGE_DOWN}, {"\x1b[6;5~", KEY_CTRL_PAGE_DOWN}, {"\x1b[5;3~", KEY_PAGE_UP},
    {"\x1b[5$", KEY_CTRL_PAGE_UP}, {"\x1b[6^", KEY_CTRL_PAGE_DOWN}, {"\x1b[6@", KEY_CTRL_PAGE_DOWN},
    {"\x1b[1~", KEY_HOME}, {"\x1b[2~", KEY_INSERT}, {"\x1b[3~", KEY_DELETE}, {"\x1b[4~", KEY_END},
    {"\x1b[5~", KEY_PAGE_UP}, {"\x1b[6~", KEY_PAGE_DOWN}, {"\x1b[7~", KEY_HOME}, {"\x1b[8~", KEY_END},
    {"\x1bOP", KEY_F1}, {"\x1bOQ", KEY_F2}, {"\x1bOR", KEY_F3}, {"\x1bOS", KEY_F4},
    {"\x1b[11~", KEY_F1}, {"\x1b[12~", KEY_F2}, {"\x1b[13~", KEY_F3}, {"\x1b[14~", KEY_F4},
    {"\x1b[15~", KEY_F5}, {"\x1b[17~", KEY_F6}, {"\x1b[18~", KEY_F7}, {"\x1b[19~", KEY_F8},
    {"\x1b[20~", KEY_F9}, {"\x1b[21~", KEY_F10}, {"\x1b[23~", KEY_F11}, {"\x1b[24~", KEY_F12},
    {"\x1b[[A", KEY_F1}, {"\x1b[[B", KEY_F2}, {"\x1b[[C", KEY_F3}, {"\x1b[[D", KEY_F4},
    {"\x1b[[E", KEY_F5},
    {"\x1b[2$", KEY_INSERT}, {"\x1b[3@", KEY_DELETE}, {"\x1b[a", KEY_UP},
    {"\x1bOd", KEY_LEFT},
    {"\x1b[200~", KEY_OTHER_SEQUENCE}, {"\x1b[?1;2c", KEY_OTHER_SEQUENCE}, {"\x1bx", KEY_OTHER_SEQUENCE},
    {"\x1b[24;1R", KEY_CURSOR_REPORT}, {"\x1b[1;2R", KEY_CURSOR_REPORT},
    {"\x1b[<0;12;5M", KEY_MOUSE}, {"\x1b[<2;1;1m", KEY_MOUSE}, {"\x1b[<65;230;99M", KEY_MOUSE},
    {"\x1b[<0;12M", KEY_OTHER_SEQUENCE}, {"\x1b[?0;12;5M", KEY_OTHER_SEQUENCE},
    // Old-style reports, ESC [ M and button, column and row + 32: any bytes,
    // digits, letters, '~' and high bytes (columns past 95) alike.
    {"\x1b[M 05", KEY_MOUSE}, {"\x1b[M#05", KEY_MOUSE}, {"\x1b[M`!!", KEY_MOUSE},
    {"\x1b[M\"~A", KEY_MOUSE}, {"\x1b[M \xff\x80", KEY_MOUSE}, {"\x1b[1M", KEY_OTHER_SEQUENCE},
};

struct Parser {
    KeyParser p;
    std::vector<int> keys;
    Parser() { key_parser_reset(&p); }
    void bytes(const std::string& text) {
        for (unsigned char b : text) {
            key_parser_byte(&p, b);
            collect();
        }
    }
    // ms of quiet in pieces of at most piece_ms, each after a poll that
    // brought nothing at once.
    void idle(int ms, int piece_ms) {
        for (int left = ms; left > 0; left -= piece_ms) {
            key_parser_idle(&p, 0);
            key_parser_idle(&p, left < piece_ms ? left : piece_ms);
            collect();
        }
        key_parser_idle(&p, 0);
        collect();
    }
    void collect() {
        for (int key; (key = key_parser_take(&p)) >= 0;) keys.push_back(key);
    }
};

std::vector<int> bytes_as_keys(const std::string& text) {
    std::vector<int> keys;
    for (unsigned char b : text) keys.push_back(b);
    return keys;
}

}  // namespace

TEST(KeyParser, EverySequenceSplitAtEveryByteAndEveryPause) {
    const int pieces[] = {1100, 250, 13};
    for (const Known& k : KNOWN) {
        for (size_t cut = 1; cut < k.bytes.size(); cut++) {
            const std::string head = k.bytes.substr(0, cut), tail = k.bytes.substr(cut);
            for (int pause = 0; pause <= 1101; pause++) {
                // Whole within the bound; a lone ESC and typed bytes when the
                // cut follows the ESC; else the tail is dropped while it is
                // an orphan and typed bytes after that.
                std::vector<int> expected;
                if (pause <= KEY_SEQUENCE_BOUND_MS) expected = {k.key};
                else if (cut == 1) expected = {0x1B};
                if (pause > KEY_SEQUENCE_BOUND_MS && (cut == 1 || pause > 1100))
                    for (int b : bytes_as_keys(tail)) expected.push_back(b);
                expected.push_back('3');   // the next key counts again
                for (int piece : pieces) {
                    Parser parser;
                    parser.bytes(head);
                    parser.idle(pause, piece);
                    parser.bytes(tail + "3");
                    ASSERT_EQ(parser.keys, expected)
                        << testing::PrintToString(head) << " | " << testing::PrintToString(tail)
                        << " after " << pause << " ms in pieces of " << piece;
                    if (k.key == KEY_CURSOR_REPORT && pause <= KEY_SEQUENCE_BOUND_MS) {
                        int row = 0, column = 0;
                        sscanf(k.bytes.c_str(), "\x1b[%d;%dR", &row, &column);
                        ASSERT_EQ(parser.p.report_row, row);
                        ASSERT_EQ(parser.p.report_column, column);
                    }
                    if (k.key == KEY_MOUSE && pause <= KEY_SEQUENCE_BOUND_MS) {
                        int button = 0, column = 0, row = 0;
                        char final = 0;
                        sscanf(k.bytes.c_str(), "\x1b[<%d;%d;%d%c", &button, &column, &row, &final);
                        if (k.bytes[2] == 'M') {   // old-style: a release is button 3
                            button = static_cast<unsigned char>(k.bytes[3]) - 32;
                            column = static_cast<unsigned char>(k.bytes[4]) - 32;
                            row = static_cast<unsigned char>(k.bytes[5]) - 32;
                            final = (button & 3) == 3 && button < 64 ? 'm' : 'M';
                            if (final == 'm') button &= ~3;   // no press before it: the left button's
                        }
                        ASSERT_EQ(parser.p.mouse_button, button);
                        ASSERT_EQ(parser.p.mouse_column, column);
                        ASSERT_EQ(parser.p.mouse_row, row);
                        ASSERT_EQ(parser.p.mouse_pressed, final == 'M');
                    }
                }
            }
        }
    }
}

// The orphan bound counts from the cut, not from each byte of the tail; a
// byte no sequence holds ends the tail and is a key of its own.
TEST(KeyParser, ATailInPiecesAndWhatEndsIt) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> pauses_and_bytes;
        std::vector<int> keys;
    } cases[] = {
        {"a tail in three pieces within the bound", {{0, "\x1b[1"}, {300, "5"}, {300, ";2"}, {300, "~"}}, {}},
        {"the last piece after the bound", {{0, "\x1b[1"}, {300, "5"}, {900, "~"}}, {'~'}},
        {"a control byte ends the tail", {{0, "\x1b["}, {300, "1\r2"}}, {'\r', '2'}},
        {"ESC ends the tail and begins a sequence", {{0, "\x1b["}, {300, "\x1b[B"}}, {KEY_DOWN}},
        {"a high byte ends the tail", {{0, "\x1bO"}, {300, "\x82\xa0"}}, {0x82, 0xA0}},
        {"a broken sequence keeps its breaking byte, no tail", {{0, "\x1b[1\r"}, {300, "A"}}, {'\r', 'A'}},
        {"ESC ESC: the first alone", {{0, "\x1b\x1b[A"}}, {0x1B, KEY_UP}},
        {"a lone ESC after the bound", {{0, "\x1b"}, {101, ""}}, {0x1B}},
        {"ESC waits within the bound", {{0, "\x1b"}, {100, ""}}, {}},
        {"a control byte ends an old-style report", {{0, "\x1b[M 0\r5"}}, {'\r', '5'}},
        {"a control byte ends its dropped tail", {{0, "\x1b[M"}, {300, " \r5"}}, {'\r', '5'}},
    };
    for (const Case& c : cases) {
        Parser parser;
        for (auto& [pause, bytes] : c.pauses_and_bytes) {
            parser.idle(pause, 7);
            parser.bytes(bytes);
        }
        EXPECT_EQ(parser.keys, c.keys) << c.what;
    }
}

TEST(KeyParser, WaitsOnlyForAnEscapeOrASequenceBegun) {
    Parser parser;
    EXPECT_EQ(key_parser_wait_ms(&parser.p), -1);
    parser.bytes("\x1b");
    EXPECT_EQ(key_parser_wait_ms(&parser.p), KEY_SEQUENCE_BOUND_MS + 1);
    parser.idle(40, 40);
    parser.bytes("[");
    EXPECT_EQ(key_parser_wait_ms(&parser.p), KEY_SEQUENCE_BOUND_MS + 1);
    parser.idle(60, 60);
    EXPECT_EQ(key_parser_wait_ms(&parser.p), KEY_SEQUENCE_BOUND_MS + 1 - 60);
    parser.idle(41, 41);
    EXPECT_EQ(key_parser_wait_ms(&parser.p), -1) << "cut off: the tail is no reason to wait";
    EXPECT_TRUE(parser.keys.empty());
}
