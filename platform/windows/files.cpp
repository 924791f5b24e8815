// Files on Windows: names are CP932 bytes, turned into UTF-16 for the system.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

bool has_wildcard(const char* name) { return strpbrk(name, "*?") != nullptr; }

// DOS rules: hidden and system files and directories are found only when the
// mask holds their bit; read-only and archive files always.
bool attributes_match(DWORD found, int mask) {
    const DWORD special = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;
    return (found & special & ~static_cast<DWORD>(mask)) == 0;
}

constexpr int OPEN_FILES = 16;
// A handle's number is its place here, past 0: number 0 is standard input,
// as the readers of a launch line on standard input take it.
constexpr int FIRST_HANDLE = 1;
HANDLE open_files[OPEN_FILES];

HANDLE handle_of(int handle) {
    if (handle == 0) return GetStdHandle(STD_INPUT_HANDLE);
    if (handle < FIRST_HANDLE || handle >= FIRST_HANDLE + OPEN_FILES) return nullptr;
    return open_files[handle - FIRST_HANDLE];
}

}  // namespace

int keep_open_file(HANDLE file) {
    int slot = 0;
    while (slot < OPEN_FILES && open_files[slot] != nullptr) slot++;
    if (slot == OPEN_FILES) {
        CloseHandle(file);
        return -1;
    }
    open_files[slot] = file;
    return FIRST_HANDLE + slot;
}

HANDLE open_file_handle(int handle) { return handle == 0 ? nullptr : handle_of(handle); }

int platform_probe(const char* name, int attributes) {
    wchar_t* wide = wide_text(name);
    if (wide == nullptr) return DOS_FILE_NOT_FOUND;
    WIN32_FIND_DATAW entry;
    HANDLE search = name[0] != '\0' ? FindFirstFileW(wide, &entry) : INVALID_HANDLE_VALUE;
    DWORD error = search == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    free(wide);
    bool matched = false;
    if (search != INVALID_HANDLE_VALUE) {
        do matched = attributes_match(entry.dwFileAttributes, attributes);
        while (!matched && FindNextFileW(search, &entry));
        FindClose(search);
        if (matched) return 0;
        error = ERROR_FILE_NOT_FOUND;
    }
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES)
        return has_wildcard(name) ? DOS_NO_MORE_FILES : DOS_FILE_NOT_FOUND;
    return DOS_PATH_NOT_FOUND;
}

int find_file(const char* name, int attributes) { return platform_probe(name, attributes); }

int platform_open_file(const char* name) {
    wchar_t* wide = wide_text(name);
    if (wide == nullptr) return -1;
    HANDLE file = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    free(wide);
    if (file == INVALID_HANDLE_VALUE) return -1;
    // A device (CON, NUL, a port) or a pipe is no text file.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        return -1;
    }
    return keep_open_file(file);
}

int platform_read_file(int handle, char* buffer, int count) {
    HANDLE file = handle_of(handle);
    if (file == nullptr || file == INVALID_HANDLE_VALUE || count < 0) return -1;
    DWORD got = 0;
    // A pipe whose writer is gone has ended.
    if (!ReadFile(file, buffer, static_cast<DWORD>(count), &got, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return static_cast<int>(got);
}

void platform_close_file(int handle) {
    HANDLE file = open_file_handle(handle);
    if (file == nullptr) return;
    CloseHandle(file);
    open_files[handle - FIRST_HANDLE] = nullptr;
}

namespace {

// The directory part of path, "." when it has none; written into directory.
void directory_of(const wchar_t* path, wchar_t* directory) {
    const wchar_t* end = nullptr;
    for (const wchar_t* p = path; *p != L'\0'; p++)
        if (*p == L'\\' || *p == L'/' || (*p == L':' && p == path + 1)) end = p + 1;
    if (end == nullptr) {
        wcscpy(directory, L".");
        return;
    }
    size_t length = static_cast<size_t>(end - path);
    wmemcpy(directory, path, length);
    directory[length] = L'\0';
}

int write_whole(HANDLE file, const char* bytes, size_t count) {
    while (count > 0) {
        DWORD written = 0;
        DWORD part = count > (1u << 30) ? (1u << 30) : static_cast<DWORD>(count);
        if (!WriteFile(file, bytes, part, &written, nullptr)) return errno_from_last_error();
        bytes += written;
        count -= written;
    }
    return 0;
}

// Writes the bytes to a new temporary file in directory; its name in
// temporary, which the caller removes when this fails.
int write_temporary(const wchar_t* directory, wchar_t* temporary, const char* bytes, size_t count) {
    temporary[0] = L'\0';
    if (GetTempFileNameW(directory, L"rux", 0, temporary) == 0) return errno_from_last_error();
    HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return errno_from_last_error();
    int error = write_whole(file, bytes, count);
    if (!CloseHandle(file) && error == 0) error = errno_from_last_error();
    return error;
}

}  // namespace

int platform_replace_file(const char* path, const char* bytes, size_t count) {
    wchar_t* wide = wide_text(path);
    size_t length = wide != nullptr ? wcslen(wide) : 0;
    wchar_t* directory = static_cast<wchar_t*>(malloc((length + 2) * sizeof(wchar_t)));
    wchar_t* temporary = static_cast<wchar_t*>(malloc((length + MAX_PATH + 16) * sizeof(wchar_t)));
    int error = wide == nullptr || directory == nullptr || temporary == nullptr ? ENOMEM : 0;
    if (error == 0) {
        directory_of(wide, directory);
        error = write_temporary(directory, temporary, bytes, count);
        // The move replaces the old file whole and is on the disk when it returns.
        if (error == 0 && !MoveFileExW(temporary, wide, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            error = errno_from_last_error();
        if (error != 0) DeleteFileW(temporary);
    }
    free(wide);
    free(directory);
    free(temporary);
    return error;
}

int platform_remove_file(const char* path) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return ENOMEM;
    int error = DeleteFileW(wide) ? 0 : errno_from_last_error();
    free(wide);
    return error;
}
