// The scripted platform: every operation of platform/platform.h over a
// script of keys, a fake clock and captured output.
#include "fake_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "calendar_time.h"
#include "console/console.h"
#include "platform/platform.h"
#include "startup/startup.h"

namespace {

// One event of the script, on the same millisecond scale as now_ms. The byte is 0 to 255 for a
// key, -1 for a wait that ends early without one, or PLATFORM_NO_FORM.
struct Arrival {
    long long at_ms;
    int byte;
};

constexpr long long DEFAULT_IDLE_MS = 3600LL * 1000;

long long clock_origin_s = 0;   // epoch seconds of the fake clock's start
// Time passes only when a read waits or takes a resize, or when a test sets or resets the clock.
// The wall clock is clock_origin_s plus now_ms / 1000.
long long now_ms = 0;
bool clock_set = false;
long long idle_limit_ms = DEFAULT_IDLE_MS;
long long idle_since = -1;      // when the script ran out, -1 while it lasts
long long script_end_ms = 0;
std::vector<Arrival> script;    // in order of arrival
size_t script_next = 0;
std::string captured;
// The largest size_t stands for no limit.
size_t output_limit = static_cast<size_t>(-1);
bool output_cut = false;
int write_calls = 0;
int wait_calls = 0;
bool names_confined = false;
std::vector<std::string> allowed_names;
int arguments_count = 0;
char** arguments = nullptr;
// Where platform_exit jumps to; null outside fake_run.
std::jmp_buf* exit_target = nullptr;
int exit_code = 0;

// The terminal: none unless a test sets one.
bool terminal = false;
int terminal_columns = 80;
int terminal_rows = 25;
bool can_stop = true;   // platform_can_stop, unless a test says otherwise
struct Resize {
    long long at_ms;
    int columns, rows;
};
std::vector<Resize> resizes;   // in order
size_t resize_next = 0;
FakeAnswer probe_answer = ANSWER_NONE;
int probe_delay_ms = 5;
int output_form = OUTPUT_SJIS;
std::string raw_output;
// A plain array: tests build cursor sequences during static initialisation,
// which sets these bytes before any std::string here would be constructed.
char exit_bytes[64] = "";
std::vector<std::pair<std::string, std::string>> environment;

// A test that sets no clock starts at 2026-12-20 10:00:00; one set by fake_set_clock or fake_reset
// is left alone.
void default_clock() {
    if (!clock_set) fake_set_clock(2026, 12, 20, 10, 0, 0);
}

bool script_left() { return script_next < script.size(); }

// Call only while script_left() holds. Input of any kind starts the idle count afresh.
int take_byte() {
    idle_since = -1;
    return script[script_next++].byte;
}

// The answers a terminal gives to ESC[r;cH ESC[6n <cent> ESC[6n <square> ESC[6n,
// queued after the keys already scripted.
void answer_probe(const std::string& probe) {
    if (probe_answer == ANSWER_NONE) return;
    int row = 0, column = 0;
    // Raw output that does not begin with a cursor position is no probe and gets no reply.
    if (sscanf(probe.c_str(), "\x1b[%d;%dH", &row, &column) != 2) return;
    int cent = probe_answer == ANSWER_SJIS ? 2 : 1;
    int square = probe_answer == ANSWER_UTF8_NARROW ? 1 : 2;
    // The column reported before the cent, after it and after the square. From column 1 that is 1,
    // 3, 5 for ANSWER_SJIS, 1, 2, 3 for ANSWER_UTF8_NARROW and 1, 2, 4 for other answers.
    int columns[3] = {column, column + cent, column + cent + square};
    std::vector<Arrival> replies;
    for (int c : columns) {
        std::string reply = "\x1b[" + std::to_string(row) + ";" + std::to_string(c) + "R";
        for (unsigned char b : reply) replies.push_back({now_ms + probe_delay_ms, b});
    }
    // Keep the script in order of arrival.
    std::vector<Arrival> rest(script.begin() + static_cast<long>(script_next), script.end());
    // Only the unread part is taken out and merged again, so script_next stays valid.
    script.resize(script_next);
    size_t r = 0, k = 0;
    while (r < replies.size() || k < rest.size()) {
        // The strict comparison lets a key already scripted for the same millisecond go first.
        // With keys at 0 and 10 and the replies at 5, the order is 0, 5, 10.
        bool reply_first = k == rest.size() || (r < replies.size() && replies[r].at_ms < rest[k].at_ms);
        script.push_back(reply_first ? replies[r++] : rest[k++]);
    }
}

// A resize due by the deadline (negative: any) that comes before the next key.
bool resize_due(long long deadline) {
    if (resize_next == resizes.size()) return false;
    long long at = resizes[resize_next].at_ms;
    // A resize at the same millisecond as the next key comes before it.
    return (deadline < 0 || at <= deadline) && (!script_left() || at <= script[script_next].at_ms);
}

int take_resize() {
    const Resize& r = resizes[resize_next++];
    // A resize that fell due earlier is delivered late, without turning the clock back.
    if (r.at_ms > now_ms) now_ms = r.at_ms;
    // With columns of 0 or less the size stays as it is, but the change is still reported.
    if (r.columns > 0) {
        terminal_columns = r.columns;
        terminal_rows = r.rows;
    }
    idle_since = -1;
    return PLATFORM_SCREEN_CHANGED;
}

bool name_allowed(const char* name) {
    // Under confinement a name is refused if it is absolute or has ".." anywhere in it, even
    // inside a word such as "a..b", unless it was allowed in exactly that spelling.
    if (!names_confined || (name[0] != '/' && strstr(name, "..") == nullptr)) return true;
    for (auto& a : allowed_names)
        if (a == name) return true;
    return false;
}

}  // namespace

std::string fake_error_text;

long long fake_epoch(int year, int month, int day, int hour, int minute, int second) {
    struct tm t = calendar_time(year, month, day, hour, minute, second);
    // timegm reads the fields as UTC, matching gmtime_r in platform_clock, so the machine's time
    // zone has no effect.
    return timegm(&t);
}

void fake_set_clock(int year, int month, int day, int hour, int minute, int second,
                    int millisecond) {
    clock_origin_s = fake_epoch(year, month, day, hour, minute, second);
    now_ms = millisecond;
    clock_set = true;
}

// Puts the script, the output and the terminal back to their defaults between runs. A new static
// setting of this kind needs its line here, or it leaks into the next run. The program arguments
// and the exit target are left as they are.
void fake_reset(long long origin_s) {
    flush_output();   // a run cut short may leave bytes in the console's buffer
    clock_origin_s = origin_s;
    now_ms = 0;
    clock_set = true;
    idle_limit_ms = DEFAULT_IDLE_MS;
    idle_since = -1;
    script_end_ms = 0;
    script.clear();
    script_next = 0;
    captured.clear();
    output_limit = static_cast<size_t>(-1);
    output_cut = false;
    write_calls = wait_calls = 0;
    names_confined = false;
    allowed_names.clear();
    fake_error_text.clear();
    terminal = false;
    terminal_columns = 80;
    terminal_rows = 25;
    can_stop = true;
    resizes.clear();
    resize_next = 0;
    probe_answer = ANSWER_NONE;
    probe_delay_ms = 5;
    output_form = OUTPUT_SJIS;
    raw_output.clear();
    exit_bytes[0] = '\0';
    environment.clear();
    reset_keyboard();   // a byte the keyboard held, a sequence cut off
}

long long fake_now_ms() { return now_ms; }

// These keys are due at once, at the clock's present time. Events are appended and not sorted, so
// scripting calls must come in order of time: a key behind a later one waits for it.
void fake_keys(const std::string& bytes) {
    for (unsigned char c : bytes) script.push_back({now_ms, c});
}

// The mask keeps a key from being taken for a special event: -1 becomes 255.
void fake_key_at(long long at_ms, int byte) { script.push_back({at_ms, byte & 0xFF}); }

void fake_no_key_at(long long at_ms) { script.push_back({at_ms, -1}); }
void fake_unformed_key_at(long long at_ms) { script.push_back({at_ms, PLATFORM_NO_FORM}); }
void fake_set_idle_limit(long long ms) { idle_limit_ms = ms; }
// Idle time is not counted before this moment, even when the script has run out.
void fake_set_script_end(long long ms) { script_end_ms = ms; }
void fake_set_output_limit(size_t limit) { output_limit = limit; }
void fake_confine_names(bool on) { names_confined = on; }
void fake_allow_name(const char* name) { allowed_names.emplace_back(name); }

// The flush brings in what the console still buffers. The reference is to the live string, so
// later output changes it; fake_output gives a copy.
const std::string& fake_output_view() {
    flush_output();
    return captured;
}

std::string fake_output() { return fake_output_view(); }

bool fake_output_cut() {
    flush_output();
    return output_cut;
}

void fake_clear_output() {
    flush_output();
    captured.clear();
}

int fake_write_calls() { return write_calls; }
int fake_wait_calls() { return wait_calls; }

// Returns the code given to platform_exit, or -1 if the body returned by itself. Runs may nest, as
// the outer target is put back afterwards.
int fake_run(void (*body)()) {
    std::jmp_buf target;
    std::jmp_buf* outer = exit_target;
    exit_target = &target;
    idle_since = -1;
    int result = -1;
    // No local changes between setjmp and the jump back, so outer still has a defined value after
    // it.
    if (setjmp(target) == 0) body();
    else result = exit_code;
    exit_target = outer;
    return result;
}

void fake_set_arguments(int argc, char** argv) {
    arguments_count = argc;
    arguments = argv;
}

namespace {
// fake_run takes a function without parameters, so the arguments reach run_entry through these.
int entry_count = 0;
char** entry_vector = nullptr;
void run_entry() {
    platform_start(entry_count, entry_vector);
    program_entry(entry_count, entry_vector);
}
}  // namespace

int fake_run_entry(int argc, char** argv) {
    entry_count = argc;
    entry_vector = argv;
    return fake_run(run_entry);
}

int fake_run_entry(const std::vector<std::string>& args) {
    static std::vector<std::string> kept;   // the program may keep pointers into them
    static std::vector<char*> pointers;
    kept = args;
    pointers.clear();
    // Pointers are taken only after the copy is complete, as assigning may move the strings. The
    // closing null is not counted: two arguments give argc 2 and three pointers. They hold until
    // the next call.
    for (auto& a : kept) pointers.push_back(a.data());
    pointers.push_back(nullptr);
    return fake_run_entry(static_cast<int>(kept.size()), pointers.data());
}

// ---- the platform operations ----

void platform_start(int argc, char** argv) { fake_set_arguments(argc, argv); }

char** platform_arguments(int* count) {
    *count = arguments_count;
    return arguments;
}

void platform_write(const char* bytes, size_t count) {
    write_calls++;
    // Keeps what still fits: with a limit of 10 and 8 bytes captured, a write of 5 adds 2 and
    // marks the output cut. Raw output and exit bytes bypass the limit, so captured may already
    // exceed it, and the subtraction needs its guard.
    if (captured.size() + count > output_limit) {
        output_cut = true;
        count = captured.size() < output_limit ? output_limit - captured.size() : 0;
    }
    captured.append(bytes, count);
}

// Waiting never takes real time: the clock jumps to the next event or to the deadline. At 100 with
// a timeout of 50, a key at 130 is returned at 130; with the key at 200 the result is -1 at 150.
int platform_read_byte(int timeout_ms) {
    default_clock();
    if (resize_due(timeout_ms < 0 ? -1 : now_ms + timeout_ms)) return take_resize();
    if (script_left() && script[script_next].at_ms <= now_ms) return take_byte();
    // A pure poll moves neither the clock nor the idle count.
    if (timeout_ms == 0) return -1;
    wait_calls++;
    long long deadline = timeout_ms < 0 ? -1 : now_ms + timeout_ms;
    if (script_left() && (deadline < 0 || script[script_next].at_ms <= deadline)) {
        now_ms = script[script_next].at_ms;
        return take_byte();
    }
    if (deadline < 0) platform_exit(EXIT_BREAK);   // input ended
    now_ms = deadline;
    if (!script_left() && now_ms >= script_end_ms) {
        if (idle_since < 0) idle_since = now_ms;
        // Ends a program that keeps waiting with timeouts after its script is over, which would
        // otherwise loop for good.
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

// Real files in the test's directory; regular files, and directories when
// asked for. A pattern matches only the one name it spells, escapes taken off.
int platform_probe(const char* pattern, int attributes) {
    std::string name;
    // Backslashes count as escapes only when the pattern has a wildcard character: "a\*b" names
    // the file a*b, while "a\b" keeps its backslash.
    bool escapes = strpbrk(pattern, "*?[") != nullptr;
    for (const char* p = pattern; *p != '\0'; p++) {
        if (escapes && *p == '\\' && p[1] != '\0') p++;
        name += *p;
    }
    struct stat status;
    if (!name_allowed(name.c_str()) || stat(name.c_str(), &status) != 0) return DOS_FILE_NOT_FOUND;
    if (S_ISREG(status.st_mode)) return 0;
    if (S_ISDIR(status.st_mode) && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return DOS_FILE_NOT_FOUND;
}

int platform_open_file(const char* name) {
    if (!name_allowed(name)) return -1;
    // O_NONBLOCK keeps the open of a named pipe from hanging; the check on the descriptor then
    // turns away whatever is not a regular file.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status;
    if (fd >= 0 && (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))) {
        close(fd);
        fd = -1;
    }
    return fd;
}

int platform_read_file(int handle, char* buffer, int count) {
    return static_cast<int>(read(handle, buffer, static_cast<size_t>(count)));
}

void platform_close_file(int handle) { close(handle); }

// Writes a temporary file beside the target and renames it over it, so that a failure leaves the
// old contents in place. Returns 0 or an errno value.
int platform_replace_file(const char* path, const char* bytes, size_t count) {
    std::string temporary = std::string(path) + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) return errno;
    bool whole = write(fd, bytes, count) == static_cast<ssize_t>(count);
    // A short write need not set errno, and EIO keeps a 0 there from passing as success.
    int error = whole ? 0 : errno != 0 ? errno : EIO;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), path) != 0) error = errno;
    if (error != 0) unlink(temporary.c_str());
    return error;
}

int platform_remove_file(const char* path) { return unlink(path) == 0 ? 0 : errno; }

void platform_error(const char* text) {
    fake_error_text += text;
    fake_error_text += '\n';
}

const char* platform_translation(const char* english, int) { return english; }

const char* platform_error_reason(int error_number) { return strerror(error_number); }

void platform_exit(int code) {
    exit_code = code;
    if (code != 0 && terminal) captured += exit_bytes;
    // The code travels in exit_code, since longjmp cannot deliver a 0 to setjmp.
    if (exit_target != nullptr) std::longjmp(*exit_target, 1);
    fprintf(stderr, "platform_exit(%d) outside a run\n", code);
    abort();
}

// ---- the terminal ----

void fake_set_terminal(bool is_terminal, int columns, int rows) {
    terminal = is_terminal;
    terminal_columns = columns;
    terminal_rows = rows;
}

void fake_set_can_stop(bool stoppable) { can_stop = stoppable; }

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
    // A null value is stored as the marker "\x01", which platform_environment turns back into
    // null. The first entry of a name is the one found.
    environment.emplace_back(name, value == nullptr ? std::string("\x01") : value);
}

bool platform_is_terminal() { return terminal; }

bool platform_can_stop() { return can_stop; }

bool platform_terminal_size(int* columns, int* rows) {
    if (!terminal) return false;
    *columns = terminal_columns;
    *rows = terminal_rows;
    return true;
}

int platform_output_form() { return output_form; }

void platform_set_output_form(int form) {
    // Buffered bytes go out while the old form is still in force.
    flush_output();
    output_form = form;
}

void platform_write_raw(const char* bytes, size_t count) {
    // Keeps the captured output in order: buffered text was written before these bytes.
    flush_output();
    std::string probe(bytes, count);
    raw_output += probe;
    captured += probe;
    answer_probe(probe);
}

void platform_set_exit_bytes(const char* bytes) {
    // Longer sequences are cut to 63 bytes and the closing null.
    snprintf(exit_bytes, sizeof exit_bytes, "%s", bytes);
}

long long platform_milliseconds() { return now_ms; }

const char* platform_environment(const char* name) {
    for (auto& [key, value] : environment)
        if (key == name) return value == "\x01" ? nullptr : value.c_str();
    return nullptr;
}
