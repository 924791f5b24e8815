// The fuzz platform: every platform operation of console.h over a script.
#include "fuzz/fuzz_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "console/console.h"
#include "startup/startup.h"

namespace {

struct Arrival {
    long long at_ms;
    int byte;
};

long long origin_s = 0;
long long now_ms = 0;
long long idle_limit_ms = 2000;
long long idle_since = -1;
long long script_end_ms = 0;
std::vector<Arrival> script;
size_t script_next = 0;
std::string captured;
size_t output_limit = 1 << 20;
bool output_cut = false;
int argument_count = 0;
char** argument_vector = nullptr;
std::jmp_buf* exit_target = nullptr;
int exit_code = 0;
std::vector<std::string> allowed_names;
std::vector<std::string> exit_files;
std::string work_directory;
int work_fd = -1;
int caller_fd = -1;

bool script_left() { return script_next < script.size(); }

void remove_work_files() {
    if (work_fd < 0) return;
    for (auto& name : exit_files) unlinkat(work_fd, name.c_str(), 0);
    unlinkat(work_fd, "_T.BAT", 0);
    for (auto it = exit_files.rbegin(); it != exit_files.rend(); ++it)
        unlinkat(work_fd, it->c_str(), AT_REMOVEDIR);   // the subdirectories, after their files
    rmdir(work_directory.c_str());
}

}  // namespace

std::string fuzz_error_text;

long long fuzz_epoch(int year, int month, int day, int hour, int minute, int second) {
    struct tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return timegm(&t);
}

void fuzz_platform_reset(long long origin) {
    flush_output();   // a run cut short may leave bytes in the console's buffer
    reset_keyboard();
    origin_s = origin;
    now_ms = 0;
    idle_limit_ms = 2000;
    idle_since = -1;
    script_end_ms = 0;
    script.clear();
    script_next = 0;
    captured.clear();
    output_cut = false;
    fuzz_error_text.clear();
    // A byte the keyboard holds from a run that ended between its sleep and
    // the next poll goes now: the script is empty, so this poll takes only it.
    poll_key();
}

void fuzz_key_at(long long at_ms, int byte) { script.push_back({at_ms, byte & 0xFF}); }
long long fuzz_now_ms() { return now_ms; }
void fuzz_set_idle_limit(long long ms) { idle_limit_ms = ms; }
void fuzz_set_script_end(long long ms) { script_end_ms = ms; }

void fuzz_set_output_limit(size_t limit) { output_limit = limit; }

const std::string& fuzz_output() {
    flush_output();
    return captured;
}

bool fuzz_output_cut() {
    flush_output();
    return output_cut;
}

void fuzz_allow_name(const char* name) { allowed_names.emplace_back(name); }

int fuzz_run(void (*body)()) {
    std::jmp_buf target;
    std::jmp_buf* outer = exit_target;
    exit_target = &target;
    int result = -1;
    if (setjmp(target) == 0) body();
    else result = exit_code;
    exit_target = outer;
    return result;
}

void fuzz_set_arguments(int argc, char** argv) {
    argument_count = argc;
    argument_vector = argv;
}

namespace {
int entry_count = 0;
char** entry_vector = nullptr;
void run_entry() {
    platform_start(entry_count, entry_vector);
    program_entry(entry_count, entry_vector);
}
}  // namespace

int fuzz_run_entry(int argc, char** argv) {
    entry_count = argc;
    entry_vector = argv;
    return fuzz_run(run_entry);
}

const char* fuzz_work_directory() {
    if (!work_directory.empty()) return work_directory.c_str();
    struct stat status;
    const char* root = getenv("FUZZ_WORK_ROOT");
    std::string pattern = root != nullptr && *root != '\0' ? root
                          : stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) &&
                                  access("/dev/shm", W_OK) == 0
                              ? "/dev/shm"
                              : "/tmp";
    pattern += "/ruxmenu-fuzz.XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror("fuzz work directory");
        abort();
    }
    work_directory = name.data();
    work_fd = open(name.data(), O_RDONLY | O_DIRECTORY);
    caller_fd = open(".", O_RDONLY | O_DIRECTORY);
    if (work_fd < 0 || caller_fd < 0) {
        perror("fuzz work directory");
        abort();
    }
    atexit(remove_work_files);
    return work_directory.c_str();
}

void fuzz_enter() {
    fuzz_work_directory();
    if (fchdir(work_fd) != 0) abort();
}

void fuzz_leave() {
    if (fchdir(caller_fd) != 0) abort();
}

void fuzz_remove_at_exit(const char* name) { exit_files.emplace_back(name); }

void fuzz_write_file(const char* name, const void* data, size_t size) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        perror(name);
        abort();
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t written = write(fd, bytes, size);
        if (written <= 0) {
            perror(name);
            abort();
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    close(fd);
}

// ---- the platform operations ----

void platform_start(int argc, char** argv) { fuzz_set_arguments(argc, argv); }

char** platform_arguments(int* count) {
    *count = argument_count;
    return argument_vector;
}

void platform_write(const char* bytes, size_t count) {
    if (captured.size() + count > output_limit) {
        output_cut = true;
        count = captured.size() < output_limit ? output_limit - captured.size() : 0;
    }
    captured.append(bytes, count);
}

int platform_read_byte(int timeout_ms) {
    if (script_left() && script[script_next].at_ms <= now_ms) return script[script_next++].byte;
    if (timeout_ms == 0) return -1;
    if (timeout_ms < 0) {
        if (!script_left()) platform_exit(EXIT_BREAK);   // input ended
        now_ms = script[script_next].at_ms;
        return script[script_next++].byte;
    }
    long long deadline = now_ms + timeout_ms;
    if (script_left() && script[script_next].at_ms <= deadline) {
        now_ms = script[script_next].at_ms;
        return script[script_next++].byte;
    }
    now_ms = deadline;
    if (!script_left() && now_ms >= script_end_ms) {
        if (idle_since < 0) idle_since = now_ms;
        if (now_ms - idle_since > idle_limit_ms) platform_exit(EXIT_BREAK);
    }
    return -1;
}

void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds) {
    time_t seconds = static_cast<time_t>(origin_s + now_ms / 1000);
    struct tm t;
    gmtime_r(&seconds, &t);
    *milliseconds = static_cast<int>(now_ms % 1000);
    fill_clock_records(t, *milliseconds, date, time);
}

int platform_probe(const char* name, int attributes) {
    bool allowed = false;
    for (auto& a : allowed_names) allowed = allowed || a == name;
    if (!allowed && (name[0] == '/' || strstr(name, "..") != nullptr)) return DOS_FILE_NOT_FOUND;
    struct stat status;
    if (stat(name, &status) != 0) return DOS_FILE_NOT_FOUND;
    if (S_ISREG(status.st_mode)) return 0;
    if (S_ISDIR(status.st_mode) && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
    return DOS_FILE_NOT_FOUND;
}

void platform_error(const char* text) {
    fuzz_error_text += text;
    fuzz_error_text += '\n';
}

void platform_exit(int code) {
    exit_code = code;
    if (exit_target != nullptr) std::longjmp(*exit_target, 1);
    fprintf(stderr, "platform_exit(%d) outside a run\n", code);
    abort();
}

void fuzz_require(bool ok, const char* rule) {
    if (ok) return;
    fprintf(stderr, "broken: %s\n", rule);
    abort();
}

// ---- the terminal: output that is no terminal, as a pipe gives ----

bool platform_is_terminal() { return false; }
bool platform_terminal_size(int*, int*) { return false; }
int platform_output_form() { return OUTPUT_SJIS; }
void platform_set_output_form(int) {}
void platform_write_raw(const char* bytes, size_t count) { platform_write(bytes, count); }
void platform_set_exit_bytes(const char*) {}
long long platform_milliseconds() { return now_ms; }
const char* platform_environment(const char*) { return nullptr; }
