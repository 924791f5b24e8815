// The few POSIX calls the unit tests make, in Windows terms, for the Windows
// build of the tests only (forced in with -include).
#pragma once
#ifdef _WIN32

#include <direct.h>
#include <io.h>
#include <malloc.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

// A new directory from a pattern ending in XXXXXX.
inline char* mkdtemp(char* pattern) {
    size_t length = strlen(pattern);
    if (length < 6) return nullptr;
    for (int attempt = 0; attempt < 1000; attempt++) {
        unsigned value = static_cast<unsigned>(rand()) * 7919u + static_cast<unsigned>(clock()) + attempt;
        for (size_t i = length - 6; i < length; i++, value /= 26) pattern[i] = static_cast<char>('a' + value % 26);
        if (_mkdir(pattern) == 0) return pattern;
    }
    return nullptr;
}

// Files open in binary mode (binmode.o is linked in); these flags have no
// Windows meaning.
#define O_NONBLOCK 0
#define O_CLOEXEC 0

// POSIX rename replaces an existing file; the C library of Windows refuses.
inline int compat_rename(const char* from, const char* to) {
    std::error_code failure;
    std::filesystem::rename(from, to, failure);
    if (!failure) return 0;
    errno = failure.default_error_condition().value();
    return -1;
}
#define rename(from, to) compat_rename(from, to)

inline int compat_mkdir(const char* path, int) { return _mkdir(path); }
#define mkdir compat_mkdir

// No user to lose rights against: what only an unprivileged user sees is skipped.
inline int geteuid() { return 0; }

inline time_t timegm(struct tm* t) { return _mkgmtime(t); }
// The C library of Windows knows no time before 1970: the proleptic Gregorian
// calendar from the days since 1970-01-01 (the civil-from-days algorithm).
inline struct tm* gmtime_r(const time_t* t, struct tm* out) {
    long long seconds = static_cast<long long>(*t);
    long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    long long rest = seconds - days * 86400;
    long long z = days + 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    *out = tm{};
    out->tm_year = static_cast<int>(year - 1900);
    out->tm_mon = static_cast<int>(month - 1);
    out->tm_mday = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    out->tm_wday = static_cast<int>(((days % 7) + 11) % 7);   // 1970-01-01 was a Thursday
    out->tm_hour = static_cast<int>(rest / 3600);
    out->tm_min = static_cast<int>(rest / 60 % 60);
    out->tm_sec = static_cast<int>(rest % 60);
    return out;
}

// The watchdog against a spinning loop; CTest's time limit stands in for it.
inline unsigned alarm(unsigned) { return 0; }

// Bytes in use on the C library's heap, as glibc's mallinfo2 counts them.
struct compat_heap_figures {
    size_t uordblks;
};
inline compat_heap_figures mallinfo2() {
    _HEAPINFO entry{};
    size_t used = 0;
    while (_heapwalk(&entry) == _HEAPOK)
        if (entry._useflag == _USEDENTRY) used += entry._size;
    return {used};
}

// The one shell command the tests use, "rm -rf DIR" (DIR perhaps in quotes).
inline int compat_system(const char* command) {
    const char prefix[] = "rm -rf ";
    if (strncmp(command, prefix, sizeof prefix - 1) != 0) return system(command);
    std::string path = command + sizeof prefix - 1;
    if (path.size() >= 2 && path.front() == '\'' && path.back() == '\'') path = path.substr(1, path.size() - 2);
    std::error_code failure;
    std::filesystem::remove_all(path, failure);
    return failure ? 1 : 0;
}
#define system(command) compat_system(command)

#endif
