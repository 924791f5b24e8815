// The fake platform: a scripted keyboard and clock, captured output.
#include "fake_platform.h"

#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <utility>

#include "console/console.h"
#include "startup/startup.h"

namespace {

long long clock_origin_s = 0;   // epoch seconds of the fake clock's start
long long now_ms = 0;
long long idle_limit_ms = 3600LL * 1000;
std::deque<std::pair<long long, int>> script;   // (arrival ms, byte), in order
std::string captured;
int write_calls = 0;
int wait_calls = 0;
int arguments_count = 0;
char** arguments = nullptr;
std::jmp_buf* exit_target = nullptr;
int exit_code = 0;
bool clock_set = false;
long long idle_since = -1;

bool terminal = false;
int terminal_columns = 80;
int terminal_rows = 25;
struct Resize {
    long long at_ms;
    int columns, rows;
};
std::deque<Resize> resizes;
FakeAnswer probe_answer = ANSWER_NONE;
int probe_delay_ms = 5;
int output_form = OUTPUT_SJIS;
std::string raw_output;
std::string exit_bytes;
std::deque<std::pair<std::string, std::string>> environment;

// The answers a terminal gives to ESC[r;cH ESC[6n <cent> ESC[6n <square> ESC[6n.
void answer_probe(const std::string& probe) {
    if (probe_answer == ANSWER_NONE) return;
    int row = 0, column = 0;
    if (sscanf(probe.c_str(), "\x1b[%d;%dH", &row, &column) != 2) return;
    int cent = probe_answer == ANSWER_SJIS ? 2 : 1;
    int square = probe_answer == ANSWER_UTF8_NARROW ? 1 : 2;
    int columns[3] = {column, column + cent, column + cent + square};
    for (int c : columns) {
        std::string reply = "\x1b[" + std::to_string(row) + ";" + std::to_string(c) + "R";
        for (unsigned char b : reply) script.emplace_back(now_ms + probe_delay_ms, b);
    }
}

void default_clock() {
    if (!clock_set) fake_set_clock(2026, 12, 20, 10, 0, 0);
}

}  // namespace

void fake_set_clock(int year, int month, int day, int hour, int minute, int second,
                    int millisecond) {
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    clock_origin_s = timegm(&t);
    now_ms = millisecond;
    clock_set = true;
    idle_since = -1;
}

long long fake_now_ms() { return now_ms; }

void fake_keys(const std::string& bytes) {
    for (unsigned char c : bytes) script.emplace_back(now_ms, c);
}

void fake_key_at(long long at_ms, int byte) { script.emplace_back(at_ms, byte & 0xFF); }

void fake_set_idle_limit(long long ms) { idle_limit_ms = ms; }

std::string fake_output() {
    flush_output();
    return captured;
}

void fake_clear_output() {
    flush_output();
    captured.clear();
}

int fake_write_calls() { return write_calls; }
int fake_wait_calls() { return wait_calls; }

int fake_run(void (*body)()) {
    std::jmp_buf target;
    std::jmp_buf* outer = exit_target;
    exit_target = &target;
    int result = -1;
    if (setjmp(target) == 0) body();
    else result = exit_code;
    exit_target = outer;
    return result;
}

namespace {
std::vector<std::string> entry_arguments;
void run_entry() {
    static std::vector<char*> pointers;
    pointers.clear();
    for (auto& a : entry_arguments) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    platform_start(static_cast<int>(entry_arguments.size()), pointers.data());
    program_entry(static_cast<int>(entry_arguments.size()), pointers.data());
}
}  // namespace

int fake_run_entry(const std::vector<std::string>& args) {
    entry_arguments = args;
    return fake_run(run_entry);
}

// ---- the platform operations ----

void platform_start(int argc, char** argv) {
    arguments_count = argc;
    arguments = argv;
}

char** platform_arguments(int* count) {
    *count = arguments_count;
    return arguments;
}

void platform_write(const char* bytes, size_t count) {
    write_calls++;
    captured.append(bytes, count);
}

namespace {

// A resize due by the deadline comes before the keys due after it.
bool resize_due(long long deadline) {
    return !resizes.empty() && (deadline < 0 || resizes.front().at_ms <= deadline) &&
           (script.empty() || resizes.front().at_ms <= script.front().first);
}

int take_resize() {
    Resize r = resizes.front();
    resizes.pop_front();
    if (r.at_ms > now_ms) now_ms = r.at_ms;
    if (r.columns > 0) {
        terminal_columns = r.columns;
        terminal_rows = r.rows;
    }
    return PLATFORM_SCREEN_CHANGED;
}

}  // namespace

int platform_read_byte(int timeout_ms) {
    default_clock();
    long long limit = timeout_ms < 0 ? -1 : now_ms + timeout_ms;
    if (resize_due(limit)) return take_resize();
    if (!script.empty() && script.front().first <= now_ms) {
        int byte = script.front().second;
        script.pop_front();
        return byte;
    }
    if (timeout_ms == 0) return -1;
    wait_calls++;
    long long deadline = timeout_ms < 0 ? -1 : now_ms + timeout_ms;
    if (!script.empty() && (deadline < 0 || script.front().first <= deadline)) {
        now_ms = script.front().first;
        int byte = script.front().second;
        script.pop_front();
        return byte;
    }
    if (deadline < 0) platform_exit(EXIT_BREAK);   // input ended
    now_ms = deadline;
    if (script.empty()) {
        if (idle_since < 0) idle_since = now_ms;
        if (now_ms - idle_since > idle_limit_ms) platform_exit(EXIT_BREAK);
    }
    return -1;
}

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    default_clock();
    time_t seconds = static_cast<time_t>(clock_origin_s + now_ms / 1000);
    struct tm t;
    gmtime_r(&seconds, &t);
    *milliseconds = static_cast<int>(now_ms % 1000);
    fill_clock_records(t, *milliseconds, date, time);
}

// Real files in the test's temporary directory; regular files, and
// directories when asked for.
int platform_probe(const char* name, int attributes) {
    struct stat status;
    if (stat(name, &status) != 0) return DOS_FILE_NOT_FOUND;
    if (S_ISREG(status.st_mode)) return 0;
    if (S_ISDIR(status.st_mode) && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return DOS_FILE_NOT_FOUND;
}

std::string fake_error_text;
void platform_error(const char* text) {
    fake_error_text += text;
    fake_error_text += '\n';
}

void platform_exit(int code) {
    exit_code = code;
    if (code != 0 && terminal) captured += exit_bytes;
    if (exit_target != nullptr) std::longjmp(*exit_target, 1);
    std::abort();
}

void fake_set_terminal(bool is_terminal, int columns, int rows) {
    terminal = is_terminal;
    terminal_columns = columns;
    terminal_rows = rows;
}

void fake_resize_at(long long at_ms, int columns, int rows) {
    resizes.push_back({at_ms, columns, rows});
}

void fake_set_probe_answer(FakeAnswer answer, int delay_ms) {
    probe_answer = answer;
    probe_delay_ms = delay_ms;
}

void fake_set_locale_form(int form) { output_form = form; }
int fake_output_form() { return output_form; }
std::string fake_raw_output() { return raw_output; }
std::string fake_exit_bytes() { return exit_bytes; }

void fake_set_environment(const std::string& name, const char* value) {
    environment.emplace_back(name, value == nullptr ? std::string("\x01") : value);
}

bool platform_is_terminal() { return terminal; }

bool platform_terminal_size(int* columns, int* rows) {
    if (!terminal) return false;
    *columns = terminal_columns;
    *rows = terminal_rows;
    return true;
}

int platform_output_form() { return output_form; }

void platform_set_output_form(int form) {
    flush_output();
    output_form = form;
}

void platform_write_raw(const char* bytes, size_t count) {
    flush_output();
    std::string probe(bytes, count);
    raw_output += probe;
    captured += probe;
    answer_probe(probe);
}

void platform_set_exit_bytes(const char* bytes) { exit_bytes = bytes; }

long long platform_milliseconds() { return now_ms; }

const char* platform_environment(const char* name) {
    for (auto& [key, value] : environment)
        if (key == name) return value == "\x01" ? nullptr : value.c_str();
    return nullptr;
}
