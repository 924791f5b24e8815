// The fuzz targets' side of the scripted platform (tests/fake_platform.cpp):
// its options as the targets use them, and the work directory.
#include "fuzz/fuzz_platform.h"
#include "fuzz/utf8_model.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/fake_platform.h"

namespace {

// Names relative to the work directory, files and subdirectories alike, since the cleanup tries
// each one as both.
std::vector<std::string> exit_files;
std::string work_directory;
// Both descriptors stay -1 until fuzz_work_directory opens them, then stay open so that fchdir and
// unlinkat work whatever the current directory is.
int work_fd = -1;
int caller_fd = -1;

// The first pass unlinks files and merely fails on directories, whose errors are ignored. With
// "sub/_t.bat" and "sub" named, it empties sub and the second pass removes it; rmdir needs the
// directory empty by then.
void remove_work_files() {
    if (work_fd < 0) return;
    for (auto& name : exit_files) unlinkat(work_fd, name.c_str(), 0);
    unlinkat(work_fd, "_T.BAT", 0);
    // Backwards, so a nested directory goes before its parent if it was named after it.
    for (auto it = exit_files.rbegin(); it != exit_files.rend(); ++it)
        unlinkat(work_fd, it->c_str(), AT_REMOVEDIR);   // the subdirectories, after their files
    rmdir(work_directory.c_str());
}

}  // namespace

std::string& fuzz_error_text = fake_error_text;

long long fuzz_epoch(int year, int month, int day, int hour, int minute, int second) {
    return fake_epoch(year, month, day, hour, minute, second);
}

// Puts the default limits back, so a target's own limits must be set after this call.
void fuzz_platform_reset(long long origin) {
    fake_reset(origin);
    fake_set_idle_limit(2000);
    fake_set_output_limit(1 << 20);
    fake_confine_names(true);
}

void fuzz_key_at(long long at_ms, int byte) { fake_key_at(at_ms, byte); }
long long fuzz_now_ms() { return fake_now_ms(); }
void fuzz_set_idle_limit(long long ms) { fake_set_idle_limit(ms); }
void fuzz_set_script_end(long long ms) { fake_set_script_end(ms); }
void fuzz_set_output_limit(size_t limit) { fake_set_output_limit(limit); }
const std::string& fuzz_output() { return fake_output_view(); }
bool fuzz_output_cut() { return fake_output_cut(); }
void fuzz_allow_name(const char* name) { fake_allow_name(name); }
int fuzz_run(void (*body)()) { return fake_run(body); }
void fuzz_set_arguments(int argc, char** argv) { fake_set_arguments(argc, argv); }
int fuzz_run_entry(int argc, char** argv) { return fake_run_entry(argc, argv); }

// The first call creates the directory; later ones return the stored name.
const char* fuzz_work_directory() {
    if (!work_directory.empty()) return work_directory.c_str();
    struct stat status;
    const char* root = getenv("FUZZ_WORK_ROOT");
    // An empty FUZZ_WORK_ROOT counts as unset.
    std::string pattern = root != nullptr && *root != '\0' ? root
                          : stat("/dev/shm", &status) == 0 && S_ISDIR(status.st_mode) &&
                                  access("/dev/shm", W_OK) == 0
                              ? "/dev/shm"
                              : "/tmp";
    pattern += "/ruxmenu-fuzz.XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        perror("fuzz work directory");
        abort();
    }
    work_directory = name.data();
    work_fd = open(name.data(), O_RDONLY | O_DIRECTORY);
    // Taken before the first fchdir, so it still means the caller's directory.
    caller_fd = open(".", O_RDONLY | O_DIRECTORY);
    if (work_fd < 0 || caller_fd < 0) {
        perror("fuzz work directory");
        abort();
    }
    // abort() skips exit handlers, so after a broken rule the directory and its files remain.
    atexit(remove_work_files);
    return work_directory.c_str();
}

void fuzz_enter() {
    fuzz_work_directory();
    if (fchdir(work_fd) != 0) abort();
}

// Without an earlier fuzz_enter or fuzz_work_directory, caller_fd is -1 and this aborts.
void fuzz_leave() {
    if (fchdir(caller_fd) != 0) abort();
}

void fuzz_remove_at_exit(const char* name) { exit_files.emplace_back(name); }

// A relative name lands in the current directory, so call this after fuzz_enter. Truncation keeps
// a longer earlier input from leaving a tail.
void fuzz_write_file(const char* name, const void* data, size_t size) {
    int fd = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) {
        perror(name);
        abort();
    }
    const char* bytes = static_cast<const char*>(data);
    // write may take only part of the data; the loop sends the rest.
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

void fuzz_require(bool ok, const char* rule) {
    if (ok) return;
    fprintf(stderr, "broken: %s\n", rule);
    abort();
}

std::vector<std::string> fuzz_text_pieces(const void* data, size_t size) {
    // A UTF-8 file reaches the reader as CP932.
    const std::string text = utf8_model::reader_bytes(static_cast<const char*>(data), size);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    size = text.size();
    std::vector<std::string> pieces;
    std::string piece;
    for (size_t i = 0; i < size && bytes[i] != 0x1A; ++i) {
        if (bytes[i] == '\r') continue;
        piece += static_cast<char>(bytes[i]);
        // 100 bytes and a line feed give pieces of 99 and 1; exactly 99 and a line feed give the
        // 99 and then an empty piece.
        if (bytes[i] == '\n' || piece.size() == 99) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    for (auto& p : pieces) {
        // Cut only after splitting, so bytes behind a NUL still count towards the 99: "ab", NUL,
        // "cd" becomes "ab".
        p = p.substr(0, p.find('\n'));
        p = p.substr(0, p.find('\0'));
    }
    return pieces;
}
