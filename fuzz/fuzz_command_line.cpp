// Fuzz target: the command line, from the argument vector to the settings,
// the menu file name and the command tail.
//
// Input: the argument words, separated by NUL bytes; the first is the
// program's path (an empty input gives no words at all). The program then
// runs with a keyboard that has nothing to give, so it draws the main screen
// and ends as when input ends. The work directory holds menu.bat (the
// example menu), golden.bat and date.dat for the words to name.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "fuzz/fuzz_platform.h"
#include "fuzz/fuzz_state.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

#ifndef RUXMENU_SOURCE_DIR
#define RUXMENU_SOURCE_DIR "."
#endif

namespace {

constexpr int MAX_WORDS = 200;

std::string read_source(const char* name) {
    std::string path = std::string(RUXMENU_SOURCE_DIR) + "/" + name;
    std::string text;
    if (FILE* f = fopen(path.c_str(), "rb")) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        fclose(f);
    }
    fuzz_require(!text.empty(), "the example files are there");
    return text;
}

void copy_in(const char* source, const char* name) {
    std::string text = read_source(source);
    fuzz_write_file(name, text.data(), text.size());
    fuzz_remove_at_exit(name);
}

// The command-tail area: the length byte, " word" for each word after the
// program's path up to 126 bytes, CR, zeros to 128; nothing written past it.
void check_command_tail(int argc, char** argv) {
    unsigned char area[COMMAND_TAIL_SIZE + 64];
    memset(area, 0xA5, sizeof area);
    copy_command_tail(area);
    std::string text;
    for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
    if (text.size() > COMMAND_TAIL_TEXT_MAX) text.resize(COMMAND_TAIL_TEXT_MAX);
    size_t n = area[0];
    fuzz_require(n <= COMMAND_TAIL_TEXT_MAX, "the tail holds at most 126 bytes");
    fuzz_require(n == text.size() && memcmp(area + 1, text.data(), n) == 0,
                 "the tail holds the words, each after one blank");
    fuzz_require(area[1 + n] == '\r', "a CR ends the tail");
    for (size_t i = 2 + n; i < COMMAND_TAIL_SIZE; ++i)
        fuzz_require(area[i] == 0, "zeros fill the area");
    for (size_t i = COMMAND_TAIL_SIZE; i < sizeof area; ++i)
        fuzz_require(area[i] == 0xA5, "nothing written past the 128 bytes");
    // Verbose mode: " /V " in the copy read as a string from its length byte.
    std::string copy(reinterpret_cast<char*>(area), strnlen(reinterpret_cast<char*>(area), COMMAND_TAIL_SIZE));
    fuzz_require(verbose_flag == (copy.find(" /V ") != std::string::npos ? 1 : 0),
                 "verbose exactly when the tail holds \" /V \"");
}

// The settings as the keyword table reads, kept apart from the parser: the
// menu file's header lines first, then the command line's items in order.
struct Settings {
    int colour_1 = 31, colour_2 = 32, frame = 34, column = 0, row = 0, attribute = 3;
    unsigned char day_off[8] = {};
    unsigned char clock[2] = {0x81, 0xA1};
    bool has_schedule = false, has_launch = false;
    std::string schedule, launch;
};

bool begins(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }
bool digit_to(unsigned char c, char highest) { return c >= '0' && c <= highest; }

void model_setting(Settings* s, const std::string& text) {
    auto at = [&](size_t i) -> unsigned char { return i < text.size() ? text[i] : 0; };
    if (begins(text, "KC=")) {
        if (text.size() == 3) return;
        if (digit_to(at(3), '7')) s->colour_1 = 30 + at(3) - '0';
        if (digit_to(at(4), '7')) s->colour_2 = 30 + at(4) - '0';
    } else if (begins(text, "W=")) {
        for (size_t i = 2; digit_to(at(i), '7'); ++i) s->day_off[at(i) - '0'] = 1;
    } else if (begins(text, "F=")) {
        if (s->frame == 34 && digit_to(at(2), '6')) s->frame = 30 + at(2) - '0';
    } else if (begins(text, "B=")) {
        if ((s->column != 0 || s->row != 0) || text.size() < 6) return;
        s->column = static_cast<int16_t>((at(2) - '0') * 10 + (at(3) - '0'));
        s->row = static_cast<int16_t>((at(4) - '0') * 10 + (at(5) - '0'));
    } else if (begins(text, "TC=")) {
        if (at(3) <= 0x20 || at(4) <= 0x20) return;
        s->clock[0] = at(3);
        s->clock[1] = at(4);
        if (at(5) == 'R') s->attribute = 0;
    } else if (begins(text, "DF=")) {
        if (!s->has_schedule) s->schedule = text.substr(3), s->has_schedule = true;
    } else if (begins(text, "G=")) {
        if (!s->has_launch) s->launch = text.substr(2) + "_t.bat", s->has_launch = true;
    }
}

// The header: "REM " lines before the first line that begins with ':', in
// text-mode pieces of at most 99 bytes.
void model_header(Settings* s, const char* name) {
    std::string text;
    if (FILE* f = fopen(name, "rb")) {
        char chunk[4096];
        for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) text.append(chunk, n);
        fclose(f);
    }
    std::string piece;
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.size() && text[i] != 0x1A; ++i) {
        if (text[i] == '\r') continue;
        piece += text[i];
        if (text[i] == '\n' || piece.size() == 99) lines.push_back(piece), piece.clear();
    }
    if (!piece.empty()) lines.push_back(piece);
    for (std::string line : lines) {
        line = line.substr(0, line.find('\n'));
        line = line.substr(0, line.find('\0'));
        if (!line.empty() && line[0] == ':') return;
        if (!begins(line, "REM ")) continue;
        std::string rest = line.substr(4);
        if (rest != "AZ" && !begins(rest, "TITLE=")) model_setting(s, rest);
    }
}

void check_settings(const Settings& m) {
    fuzz_require(calendar_colour_1 == m.colour_1 && calendar_colour_2 == m.colour_2,
                 "KC=: the last valid digit of each colour");
    fuzz_require(memcmp(weekly_day_off, m.day_off, sizeof m.day_off) == 0, "W=: all values add up");
    fuzz_require(frame_colour == m.frame, "F=: the first change wins");
    fuzz_require(base_column == m.column && base_row == m.row, "B=: the first point off (0, 0) wins");
    fuzz_require(clock_character[0] == m.clock[0] && clock_character[1] == m.clock[1] &&
                     clock_attribute_state == m.attribute,
                 "TC=: the last valid character, reverse mode for good");
    std::string launch = m.has_launch ? m.launch : "_T.BAT";
    fuzz_require(launch == launch_file_path, "G=: the first one wins, else _T.BAT");
    std::string schedule = m.has_schedule ? m.schedule : "date.dat";
    bool found = find_file(schedule.c_str(), FILE_ATTRIBUTE_DIRECTORY) == 0;
    fuzz_require(found ? schedule_file_name != nullptr && schedule == schedule_file_name
                       : schedule_file_name == nullptr,
                 "DF=: the first one wins, else date.dat; none when it is missing");
}

// A word names the menu file unless it begins with '/' and is /V, a setting
// keyword, or a word without a second '/' that names no file.
bool names_menu_file(const char* word) {
    if (word[0] != '/') return true;
    if (strcmp(word, "/V") == 0) return false;
    for (const char* keyword : {"KC=", "W=", "F=", "B=", "TC=", "DF=", "G="})
        if (strncmp(word + 1, keyword, strlen(keyword)) == 0) return false;
    struct stat status;
    return strchr(word + 1, '/') != nullptr || (stat(word, &status) == 0 && S_ISREG(status.st_mode));
}

void check_names(int argc, char** argv) {
    const char* plain = nullptr;
    for (int i = 1; i < argc; ++i)
        if (names_menu_file(argv[i])) plain = argv[i];
    bool found = plain != nullptr && find_file(plain, 0) == 0;
    fuzz_require(menu_file_name != nullptr, "a menu file name is chosen");
    // A named file that is missing stays named: no other file runs for it.
    if (plain != nullptr) fuzz_require(menu_file_name == plain, "the last plain word names the menu file");
    else fuzz_require(strcmp(menu_file_name, "RUXMENU.BAT") == 0, "else RUXMENU.BAT");
    fuzz_require(opened_menu_file_name == (found ? plain : nullptr),
                 "the file read is the one named");
    fuzz_require(launch_file_path != nullptr, "a launch file path is set");
    size_t n = strlen(launch_file_path);
    fuzz_require(strcmp(launch_file_path, "_T.BAT") == 0 ||
                     (n >= 6 && strcmp(launch_file_path + n - 6, "_t.bat") == 0),
                 "the launch file is _T.BAT or a G= path ending in _t.bat");
    fuzz_require(start_directory != nullptr, "a start directory is set");
    size_t d = strlen(start_directory);
    fuzz_require(d == 0 || start_directory[d - 1] == '/', "the start directory ends at a slash");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_enter();
    copy_in("examples/menu.bat", "menu.bat");
    copy_in("tests/golden/menu.bat", "golden.bat");
    copy_in("examples/date.dat", "date.dat");
    fuzz_save_state();
    fuzz_leave();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> storage(data, data + size);
    storage.push_back('\0');
    std::vector<char*> words;
    if (size > 0) {
        for (size_t at = 0; at < storage.size() && words.size() < MAX_WORDS;) {
            words.push_back(storage.data() + at);
            at += strlen(storage.data() + at) + 1;
        }
    }
    std::vector<std::string> originals(words.begin(), words.end());
    int argc = static_cast<int>(words.size());
    words.push_back(nullptr);

    fuzz_enter();
    fuzz_platform_reset(fuzz_epoch(2026, 12, 20, 10, 0, 0));
    fuzz_set_idle_limit(0);
    fuzz_set_output_limit(1 << 22);
    fuzz_set_arguments(argc, words.data());
    if (answer_information_request(argc, words.data())) {
        fuzz_require(argc == 2 && (originals[1] == "--help" || originals[1] == "-h" ||
                                   originals[1] == "--version"),
                     "only --help, -h or --version alone answers");
        fuzz_leave();
        return 0;
    }
    int code = fuzz_run_entry(argc, words.data());
    fuzz_require(code == EXIT_BREAK, "with no key the program ends as at the end of input");
    fuzz_require(fuzz_error_text.empty(), "nothing on standard error");
    for (int i = 1; i < argc; ++i)
        fuzz_require(originals[i] == words[i], "only the program's path is cut in place");
    check_command_tail(argc, words.data());
    check_names(argc, words.data());
    Settings expected;
    if (opened_menu_file_name != nullptr) model_header(&expected, opened_menu_file_name);
    for (int i = 1; i < argc; ++i)
        if (words[i][0] == '/' && !names_menu_file(words[i])) model_setting(&expected, words[i] + 1);
    check_settings(expected);

    fuzz_restore_state();
    fuzz_leave();
    return 0;
}
