// Fuzz target: the whole program, driven by keys and clock ticks through the
// fake console: the main loop, the option input, the calendar screen and the
// help screens, on a small fixed menu and schedule.
//
// Input:
//   byte 0   the start date: 2026-12-20 plus (byte - 128) days
//   byte 1   the start time: hour byte % 24; 59:50 when bit 7 is set, else 30:00
//   byte 2   command-line switches: bit 0 /V, 1 /B=0502, 2 /TC=##R, 3 /W=06,
//            4 /KC=45, 5 /F=2, 6 /G=sub/ (the launch file in a subdirectory),
//            7 the menu file named by a path of 608 bytes ("./" 300 times)
//   then events:
//     0xF0 n   the clock runs on n * 37 ms
//     0xF1 k   key k arrives together with the event before it (type-ahead;
//              also the way to type the bytes 0xF0 and 0xF1)
//     other b  key b arrives now, and the clock runs on 1 ms
// The program runs until it writes a launch file (exit code 0) or the input
// ends (code 1); the launch file and the screen are then checked. Keys that
// terminals send as escape sequences, split across clock steps, and erasures
// over two-byte characters come from the dictionary; the echo of the option
// input must erase whole characters and leave exactly the text written.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_state.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

// Entry 0 plain, 1 with REM 24, 2 with an option and its prompt, 3 with an
// option and the default prompt, A on the second page; Z defined twice.
const char MENU[] =
    "@echo off\r\n"
    "REM TITLE=Fuzz menu\r\n"
    "REM DF=date.dat\r\n"
    ":0 first entry\r\n"
    ":1 exits on row 24\r\n"
    "REM 24\r\n"
    ":2 asks for options\r\n"
    "REM ?=Options please\r\n"
    ":3 default prompt\r\n"
    "REM ?=\r\n"
    "REM 24\r\n"
    ":A letter entry\r\n"
    ":Z twice\r\n"
    ":Z twice again\r\n"
    ":_SLEEP 1\r\n";
const char SCHEDULE[] =
    ":2026/12/20:today's note\r\n"
    "*2026/12/24:day off\r\n"
    ":2027/01/01:new year\r\n"
    ":2026/11/30:end of November with a text that runs past forty-five bytes\r\n"
    "*2026/09/21:holiday and day off\r\n"
    ":2027/02/29:a day no February has in 2027\r\n"
    "this line does not count\r\n";
const char ENTRY_KEYS[] = "0123AZ";

std::string menu_name;
std::string last_option = "\x01none";   // the option text of the launch line, if any
std::string argument_text[10];
char* arguments[11];

bool has_option(int key) { return key == '2' || key == '3'; }

// The launch line: "menu.bat K option\r\n" for a defined entry, or the
// screen-saver line. Option text holds only what the editor keeps.
void check_launch_file(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    fuzz_require(f != nullptr, "exit code 0 leaves a launch file");
    std::string text;
    char chunk[1024];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
    fclose(f);
    if (text == "\r\n" + menu_name + " _SLEEP\r\n") {
        fuzz_require(exit_row == 1 || exit_row == 2 || exit_row == 24, "an exit row of 1, 2 or 24");
        return;
    }
    size_t n = menu_name.size();
    fuzz_require(text.size() >= n + 5 && text.compare(0, n, menu_name) == 0 && text[n] == ' ' &&
                     text[n + 2] == ' ' && text.compare(text.size() - 2, 2, "\r\n") == 0,
                 "the launch line is the menu file, the key, the option, CR LF");
    int key = static_cast<unsigned char>(text[n + 1]);
    fuzz_require(strchr(ENTRY_KEYS, key) != nullptr, "only a defined entry launches");
    std::string option = text.substr(n + 3, text.size() - n - 5);
    fuzz_require(has_option(key) || option.empty(), "an entry without options has none");
    fuzz_require(option.size() <= LINE_BUFFER_SIZE - 1, "option text fits the line buffer");
    for (unsigned char c : option)
        fuzz_require(c >= 0x20 && c <= 0xFC && c != 0x7F, "option text holds only kept bytes");
    int row = key == '1' || key == '3' ? 24 : 2;
    fuzz_require(exit_row == row, "the entry's exit row");
    if (has_option(key)) last_option = option;
}

bool is_lead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length of the last character of text: 2 for a lead byte and its trail.
size_t last_character(const std::string& text) {
    size_t i = 0, length = 1;
    while (i < text.size()) {
        length = is_lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
        i += length;
    }
    return length;
}

// Replays the echo of the last option input: printable bytes add to the text,
// "BS blank BS" takes one byte and "BS BS blank blank BS BS" a two-byte
// character, never half of one. What remains is the option text written.
void check_option_echo(const std::string& out, const std::string& option, bool moved) {
    std::string field = moved ? "\x1b[08;11H=" : "\x1b[06;06H=";
    size_t at = out.rfind(field);
    fuzz_require(at != std::string::npos, "an option entry showed its field");
    std::string shown;
    for (size_t i = at + field.size(); i < out.size() && out[i] != 0x1b;) {
        if (out.compare(i, 6, "\b\b  \b\b") == 0) {
            fuzz_require(!shown.empty() && last_character(shown) == 2, "two columns erase a pair");
            shown.resize(shown.size() - 2);
            i += 6;
        } else if (out.compare(i, 3, "\b \b") == 0) {
            fuzz_require(!shown.empty() && last_character(shown) == 1, "one column erases one byte");
            shown.pop_back();
            i += 3;
        } else {
            shown += out[i++];
        }
    }
    fuzz_require(shown == option, "the option text is the text shown");
}

// Every cursor sequence stays on the 71 x 24 screen, moved by the base point.
void check_positions(const std::string& out, int column_offset, int row_offset) {
    const char* p = out.data();
    const char* end = p + out.size();
    while ((p = static_cast<const char*>(memchr(p, 0x1b, end - p))) != nullptr) {
        if (end - p >= 8 && p[1] == '[' && p[4] == ';' && p[7] == 'H') {
            int row = (p[2] - '0') * 10 + (p[3] - '0') - row_offset;
            int column = (p[5] - '0') * 10 + (p[6] - '0') - column_offset;
            fuzz_require(row >= 1 && row <= 24 && column >= 1 && column <= 71,
                         "the cursor stays on the screen");
        }
        ++p;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_enter();
    fuzz_write_file("menu.bat", MENU, sizeof MENU - 1);
    fuzz_write_file("date.dat", SCHEDULE, sizeof SCHEDULE - 1);
    fuzz_remove_at_exit("menu.bat");
    fuzz_remove_at_exit("date.dat");
    fuzz_remove_at_exit("sub/_t.bat");
    fuzz_remove_at_exit("sub");
    mkdir("sub", 0700);
    fuzz_save_state();
    fuzz_leave();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    long long origin = fuzz_epoch(2026, 12, 20, 0, 0, 0) + (data[0] - 128) * 86400LL +
                       (data[1] % 24) * 3600LL + (data[1] & 0x80 ? 59 * 60 + 50 : 30 * 60);
    int switches = data[2];

    const char* optional[] = {"/V", "/B=0502", "/TC=##R", "/W=06", "/KC=45", "/F=2", "/G=sub/"};
    menu_name = "menu.bat";
    if (switches & 0x80)
        for (int i = 0; i < 300; ++i) menu_name.insert(0, "./");
    int argc = 0;
    argument_text[argc++] = "./ruxmenu";
    for (int bit = 0; bit < 7; ++bit)
        if (switches & (1 << bit)) argument_text[argc++] = optional[bit];
    // "/V" counts only with a word after it, so the menu file comes last.
    argument_text[argc++] = menu_name;
    for (int i = 0; i < argc; ++i) arguments[i] = argument_text[i].data();
    arguments[argc] = nullptr;

    fuzz_enter();
    fuzz_platform_reset(origin);
    fuzz_set_idle_limit(3000);
    fuzz_set_output_limit(1 << 22);
    long long at = 0;
    for (size_t i = 3; i < size; ++i) {
        int byte = data[i];
        if (byte == 0xF0) {
            if (++i < size) at += data[i] * 37LL;
        } else if (byte == 0xF1) {
            if (++i < size) fuzz_key_at(at > 0 ? at - 1 : 0, data[i]);
        } else {
            fuzz_key_at(at, byte);
            at += 1;
        }
    }
    fuzz_set_script_end(at);
    std::string launch = switches & 0x40 ? "sub/_t.bat" : "_T.BAT";
    unlink(launch.c_str());

    int code = fuzz_run_entry(argc, arguments);

    if (getenv("FUZZ_TRACE") != nullptr)   // what a run did, for a look at the seeds
        fprintf(stderr, "exit %d after %lld ms, %zu bytes shown, exit row %d, launch file %s\n", code,
                fuzz_now_ms(), fuzz_output().size(), exit_row,
                access(launch.c_str(), F_OK) == 0 ? launch.c_str() : "none");
    fuzz_require(code == EXIT_LAUNCH_WRITTEN || code == EXIT_BREAK, "exit code 0 or 1");
    fuzz_require(fuzz_error_text.empty(), "nothing on standard error");
    last_option = "\x01none";
    if (code == EXIT_LAUNCH_WRITTEN) check_launch_file(launch);
    else fuzz_require(access(launch.c_str(), F_OK) != 0, "no launch file without exit code 0");
    if (last_option != "\x01none" && !fuzz_output_cut())
        check_option_echo(fuzz_output(), last_option, switches & 2);
    fuzz_require(fuzz_now_ms() <= at + 3000 + 3000, "the program ends soon after its input");
    fuzz_require(cursor_month >= 1 && cursor_month <= 12 && cursor_day >= 1 &&
                     cursor_day <= days_in_month(cursor_year, cursor_month),
                 "the calendar cursor is a date");
    bool moved = switches & 2;
    if (!fuzz_output_cut()) check_positions(fuzz_output(), moved ? 5 : 0, moved ? 2 : 0);
    if (code == EXIT_LAUNCH_WRITTEN) {
        // The end: column 1 of the exit row, the colour reset, CR LF.
        char ending[32];
        format_text(ending, sizeof ending, "\x1b[%02d;%02dH\x1b[00m\r\n", exit_row + (moved ? 2 : 0),
                    1 + (moved ? 5 : 0));
        const std::string& out = fuzz_output();
        size_t n = strlen(ending);
        fuzz_require(out.size() >= n && out.compare(out.size() - n, n, ending) == 0,
                     "the program ends on column 1 of the exit row");
    }

    fuzz_restore_state();
    fuzz_leave();
    return 0;
}
