// The Windows platform under the console: the console's code pages and
// modes, the break key and the console's closing, the command line in CP932.
// The other pieces: output.cpp, input.cpp, files.cpp, clock.cpp.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "platform/windows/windows_console.h"

// The C runtime must not expand wildcards in the arguments: a word reaches
// the program as typed, as the command tail holds it.
int _dowildcard = 0;

namespace {

int argument_count = 0;
char** argument_vector = nullptr;

// A console handle's mode and code page as the program found them.
struct SavedConsole {
    HANDLE handle = nullptr;   // null: nothing saved
    DWORD mode = 0;
    UINT page = 0;
};
SavedConsole saved_input, saved_output;
volatile LONG console_changed = 0;   // 1 while there is something to give back

// Ctrl-C, Ctrl-Break, the console window closing, logoff, shutdown: the
// break key's answer, on the handler's own thread.
BOOL WINAPI on_console_event(DWORD) {
    end_as_break();
}

// A crash gives the console back too; Windows then reports it as usual.
LONG WINAPI on_crash(EXCEPTION_POINTERS*) {
    restore_console();
    return EXCEPTION_CONTINUE_SEARCH;
}

// abort() raises no exception: it gets its own handler, and then ends the
// process as it would have.
void on_abort(int) { restore_console(); }

// The text after the program name as the C runtime finds it: quoted up to
// the next quote, otherwise up to a blank or tab.
const wchar_t* skip_program_name(const wchar_t* line) {
    if (*line == L'"') {
        const wchar_t* end = wcschr(line + 1, L'"');
        return end != nullptr ? end + 1 : line + wcslen(line);
    }
    while (*line != L'\0' && *line != L' ' && *line != L'\t') line++;
    return line;
}

// One word by the C runtime's rules: 2n backslashes before a quote give n and
// open or close a quoted part, 2n+1 give n and a quote; other backslashes
// stay. Writes the word into out and returns where the next one starts.
const wchar_t* next_word(const wchar_t* p, wchar_t* out) {
    bool quoted = false;
    while (*p != L'\0' && (quoted || (*p != L' ' && *p != L'\t'))) {
        size_t slashes = 0;
        while (p[slashes] == L'\\') slashes++;
        if (p[slashes] != L'"') {
            if (slashes == 0) slashes = 1;   // an ordinary character
            for (; slashes > 0; slashes--) *out++ = *p++;
            continue;
        }
        for (size_t i = 0; i < slashes / 2; i++) *out++ = L'\\';
        p += slashes;
        if (slashes % 2 == 1) *out++ = L'"';
        else if (quoted && p[1] == L'"') *out++ = L'"', p++;   // "" inside quotes
        else quoted = !quoted;
        p++;
    }
    *out = L'\0';
    return p;
}

// UTF-16 to CP932 in newly allocated memory (free() it), never by a best-fit
// look-alike: a character CP932 does not have becomes '?' and sets
// *unmappable. Empty when the conversion fails; null when memory is exhausted.
char* narrow_text(const wchar_t* text, bool* unmappable) {
    BOOL defaulted = FALSE;
    int size = WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, text, -1, nullptr, 0, "?", &defaulted);
    char* bytes = static_cast<char*>(malloc(size > 0 ? size : 1));
    if (bytes == nullptr) return nullptr;
    if (size <= 0 ||
        WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, text, -1, bytes, size, "?", &defaulted) <= 0)
        bytes[0] = '\0';
    if (unmappable != nullptr) *unmappable = defaulted != FALSE;
    return bytes;
}

}  // namespace

char* narrow_text(const wchar_t* text) { return narrow_text(text, nullptr); }

namespace {

// A word with a character CP932 does not have would name another file (a
// look-alike, or '?', which is a wildcard): the program refuses to start.
[[noreturn]] void refuse_word(char* shown) {
    char message[600];
    format_text(message, sizeof message,
                own_text_in_locale("ruxmenu: %.500s: a character of this word has no Shift-JIS form"),
                shown != nullptr ? neutralise_controls(shown) : "");
    platform_error(message);
    ExitProcess(EXIT_LAUNCH_FAILED);
}

// The program's name as written first on the command line, without quotes,
// into out; returns where the arguments start.
const wchar_t* program_name(const wchar_t* line, wchar_t* out) {
    const wchar_t* rest = skip_program_name(line);
    const wchar_t* start = line[0] == L'"' ? line + 1 : line;
    const wchar_t* end = start != line && rest > start && rest[-1] == L'"' ? rest - 1 : rest;
    wmemcpy(out, start, static_cast<size_t>(end - start));
    out[end - start] = L'\0';
    return rest;
}

// The runtime made argv in the system's ANSI code page, which is 932 only on
// a Japanese system, and by best fit ("menü" became "menu"): the words are
// made again from the wide command line, in CP932. Should the two splits
// ever disagree, the runtime's words stay; a word without a CP932 form is
// refused either way.
void reencode_arguments(int argc, char** argv) {
    const wchar_t* line = GetCommandLineW();
    wchar_t* word = static_cast<wchar_t*>(malloc((wcslen(line) + 1) * sizeof(wchar_t)));
    char** words = static_cast<char**>(calloc(argc > 0 ? argc : 1, sizeof(char*)));
    if (word == nullptr || words == nullptr || argc <= 0) {
        free(word);
        free(words);
        return;
    }
    line = program_name(line, word);
    words[0] = narrow_text(word, nullptr);   // shown only (the start directory)
    int count = 1;
    for (;;) {
        while (*line == L' ' || *line == L'\t') line++;
        if (*line == L'\0') break;
        line = next_word(line, word);
        bool unmappable = false;
        char* bytes = narrow_text(word, &unmappable);
        if (unmappable) refuse_word(bytes);
        if (count < argc) words[count] = bytes;
        else free(bytes);
        count++;
    }
    for (int i = 0; i < argc; i++) {
        if (count != argc) free(words[i]);
        else if (words[i] != nullptr) argv[i] = words[i];
    }
    free(words);
    free(word);
}

void save_console(SavedConsole* saved, HANDLE handle, UINT page) {
    if (!GetConsoleMode(handle, &saved->mode)) return;
    saved->handle = handle;
    saved->page = page;
    InterlockedExchange(&console_changed, 1);
}

}  // namespace

void platform_take_arguments(int argc, char** argv) { reencode_arguments(argc, argv); }

void save_console_input(HANDLE input) { save_console(&saved_input, input, GetConsoleCP()); }

void save_console_output(HANDLE output) { save_console(&saved_output, output, GetConsoleOutputCP()); }

UINT console_page_as_found() {
    if (saved_output.handle != nullptr && saved_output.page != 0) return saved_output.page;
    UINT page = GetConsoleOutputCP();
    return page != 0 ? page : GetACP();
}

void restore_console() {
    if (InterlockedExchange(&console_changed, 0) == 0) return;
    if (saved_input.handle != nullptr) {
        SetConsoleMode(saved_input.handle, saved_input.mode);
        if (saved_input.page != 0) SetConsoleCP(saved_input.page);
    }
    if (saved_output.handle != nullptr) {
        SetConsoleMode(saved_output.handle, saved_output.mode);
        if (saved_output.page != 0) SetConsoleOutputCP(saved_output.page);
    }
}

// At once, from any thread, like the break key: nothing is flushed, and no
// runtime lock another thread may hold is waited for.
void end_as_break() {
    static volatile LONG ending = 0;
    if (InterlockedExchange(&ending, 1) == 0) write_exit_bytes();   // once: the console may be gone
    restore_console();
    TerminateProcess(GetCurrentProcess(), EXIT_BREAK);
    ExitProcess(EXIT_BREAK);
}

wchar_t* wide_text(const char* text) {
    int size = MultiByteToWideChar(SHIFT_JIS, 0, text, -1, nullptr, 0);
    wchar_t* wide = static_cast<wchar_t*>(malloc((size > 0 ? size : 1) * sizeof(wchar_t)));
    if (wide == nullptr) return nullptr;
    if (size <= 0 || MultiByteToWideChar(SHIFT_JIS, 0, text, -1, wide, size) <= 0) wide[0] = L'\0';
    return wide;
}

int errno_from_last_error() {
    switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return ENOMEM;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE: return EINVAL;
    default: return EIO;
    }
}

void platform_start(int argc, char** argv) {
    reencode_arguments(argc, argv);
    argument_count = argc;
    argument_vector = argv;
    SetConsoleCtrlHandler(on_console_event, TRUE);
    SetUnhandledExceptionFilter(on_crash);
    signal(SIGABRT, on_abort);
    start_output();
    start_input();
}

char** platform_arguments(int* count) {
    *count = argument_count;
    return argument_vector;
}

void platform_error(const char* text) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written = 0;
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    WriteFile(error, text, static_cast<DWORD>(strlen(text)), &written, nullptr);
    WriteFile(error, "\r\n", 2, &written, nullptr);
}

void platform_exit(int code) {
    finish_output();
    if (code != 0) write_exit_bytes();   // a launch's own end has put the cursor
    restore_console();
    exit(code);
}

// The whole command line after the program name, as the user typed it,
// its separating blank included: what DOS handed over as the command tail.
unsigned char* copy_command_tail(unsigned char* buffer) {
    memset(buffer, 0, COMMAND_TAIL_SIZE);
    char* tail = narrow_text(skip_program_name(GetCommandLineW()), nullptr);
    size_t length = tail != nullptr ? strlen(tail) : 0;
    if (length > COMMAND_TAIL_TEXT_MAX) length = COMMAND_TAIL_TEXT_MAX;
    if (length > 0) memcpy(buffer + 1, tail, length);
    free(tail);
    buffer[0] = static_cast<unsigned char>(length);
    buffer[1 + length] = '\r';
    return buffer;
}
