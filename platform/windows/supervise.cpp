// ruxmenu-run's side of the Windows platform: the jobs it starts and waits
// for, the console's break key and closing as signals of its loop, files
// judged as opened, its own directory and ways out. A console has no job
// control, no process groups a terminal is handed to, no owners and modes
// of the POSIX kind: those calls are the plain forms the loop needs (every
// file is the user's, every job runs on the one console).
#include "platform/windows/signal_numbers.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

// ---- signals ----
HANDLE signal_event = nullptr;     // set by the handler, waited for by the loop
volatile LONG interrupts = 0;      // break keys not yet told
volatile LONG hang_ups = 0;        // the console closing, not yet told

// The break key reaches every program on the console, the job's too: here it
// is only counted. The console closing ends the process when the handler
// returns: it waits for the loop to leave first.
BOOL WINAPI on_console_event(DWORD type) {
    if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT) {
        InterlockedIncrement(&interrupts);
        SetEvent(signal_event);
        return TRUE;
    }
    InterlockedIncrement(&hang_ups);
    SetEvent(signal_event);
    Sleep(INFINITE);
    return TRUE;
}

// A signal counted and not yet told, or 0.
int take_counted(bool* from_terminal) {
    if (hang_ups > 0) {
        InterlockedExchange(&hang_ups, 0);
        return SIGHUP;
    }
    for (LONG seen = interrupts; seen > 0; seen = interrupts)
        if (InterlockedCompareExchange(&interrupts, seen - 1, seen) == seen) {
            if (from_terminal != nullptr) *from_terminal = true;
            return SIGINT;
        }
    return 0;
}

// ---- jobs ----
struct Job {
    int pid;
    HANDLE process;
};
std::vector<Job> jobs;

Job* find_job(int pid) {
    for (Job& job : jobs)
        if (job.pid == pid) return &job;
    return nullptr;
}

// One word of a command line by the C runtime's rules; a word that begins
// with a quote is taken as quoted already (cmd.exe's command after /s /c).
void append_word(std::wstring* line, const wchar_t* word) {
    if (!line->empty()) *line += L' ';
    if (word[0] == L'"' || (word[0] != L'\0' && wcspbrk(word, L" \t\"") == nullptr)) {
        *line += word;
        return;
    }
    *line += L'"';
    for (const wchar_t* p = word;; p++) {
        size_t slashes = 0;
        while (*p == L'\\') p++, slashes++;
        if (*p == L'\0') {
            line->append(slashes * 2, L'\\');
            break;
        }
        if (*p == L'"') line->append(slashes * 2 + 1, L'\\');
        else line->append(slashes, L'\\');
        *line += *p;
    }
    *line += L'"';
}

bool append_wide(std::wstring* text, const char* bytes) {
    wchar_t* wide = wide_text(bytes);
    if (wide == nullptr) return false;
    *text += wide;
    free(wide);
    return true;
}

std::wstring command_line(char* const* arguments) {
    std::wstring line;
    for (char* const* word = arguments; *word != nullptr; word++) {
        wchar_t* wide = wide_text(*word);
        if (wide != nullptr) append_word(&line, wide);
        free(wide);
    }
    return line;
}

// NAME=VALUE entries as the block CreateProcessW takes: each ended by a
// NUL, the whole by another.
std::wstring environment_block(char* const* environment) {
    std::wstring block;
    for (char* const* entry = environment; *entry != nullptr; entry++)
        if (append_wide(&block, *entry)) block += L'\0';
    block += L'\0';
    return block;
}

// Starts a program with the handles given (null: the process's own); its
// process, or null with the errno value in *error.
HANDLE start_process(const char* path, char* const* arguments, char* const* environment, HANDLE input,
                     HANDLE output, int* error) {
    std::wstring line = command_line(arguments);
    std::wstring block = environment != nullptr ? environment_block(environment) : std::wstring();
    wchar_t* application = wide_text(path);
    STARTUPINFOW start;
    memset(&start, 0, sizeof start);
    start.cb = sizeof start;
    if (input != nullptr || output != nullptr) {
        start.dwFlags = STARTF_USESTDHANDLES;
        start.hStdInput = input != nullptr ? input : GetStdHandle(STD_INPUT_HANDLE);
        start.hStdOutput = output != nullptr ? output : GetStdHandle(STD_OUTPUT_HANDLE);
        start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    }
    PROCESS_INFORMATION started;
    std::vector<wchar_t> writable(line.begin(), line.end());
    writable.push_back(L'\0');
    BOOL made = application != nullptr &&
                CreateProcessW(application, writable.data(), nullptr, nullptr, start.dwFlags != 0,
                               CREATE_UNICODE_ENVIRONMENT, environment != nullptr ? &block[0] : nullptr,
                               nullptr, &start, &started);
    free(application);
    if (!made) {
        *error = application == nullptr ? ENOMEM : errno_from_last_error();
        return nullptr;
    }
    CloseHandle(started.hThread);
    return started.hProcess;
}

// An inheritable copy of handle for a child's standard handles.
HANDLE inheritable(HANDLE handle) {
    HANDLE copy = nullptr;
    if (handle == nullptr ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// ---- the console ----
struct ConsoleMode {
    bool kept = false;
    DWORD input = 0, output = 0;
    UINT input_page = 0, output_page = 0;
};
ConsoleMode kept_mode;
bool output_started = false;

bool is_console(DWORD which) {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(which), &mode) != 0;
}

// ---- files ----
void facts_from(const BY_HANDLE_FILE_INFORMATION& info, FileFacts* facts) {
    bool directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts->owner = 0;   // the user's, as every file is here
    facts->mode = directory ? 0755 : (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644;
    facts->link = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts->directory = directory && !facts->link;
    facts->regular = !directory && !facts->link;
    facts->links = static_cast<long>(info.nNumberOfLinks);
    facts->device = info.dwVolumeSerialNumber;
    facts->inode = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

HANDLE open_path(const char* path, DWORD access, bool follow) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return INVALID_HANDLE_VALUE;
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (follow ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    HANDLE file = CreateFileW(wide, access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, flags, nullptr);
    free(wide);
    return file;
}

int remove_tree(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = entry.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring inner = path + L"\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) remove_tree(inner);
            else DeleteFileW(inner.c_str());
        } while (FindNextFileW(search, &entry));
        FindClose(search);
    }
    return RemoveDirectoryW(path.c_str()) ? 0 : errno_from_last_error();
}

}  // namespace

// ---- signals ----
void platform_watch_signals(const int*) {
    if (signal_event == nullptr) signal_event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

// A job's end wakes the wait as SIGCHLD does on POSIX.
int platform_next_signal(int timeout_ms, bool* from_terminal) {
    if (from_terminal != nullptr) *from_terminal = false;
    ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout_ms < 0 ? 0 : timeout_ms);
    for (;;) {
        int counted = take_counted(from_terminal);
        if (counted != 0) return counted;
        std::vector<HANDLE> handles = {signal_event};
        for (const Job& job : jobs) handles.push_back(job.process);
        ULONGLONG now = GetTickCount64();
        DWORD left = timeout_ms < 0 ? INFINITE : now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
        DWORD woken = WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), FALSE, left);
        if (woken == WAIT_TIMEOUT) return 0;
        if (woken > WAIT_OBJECT_0 && woken < WAIT_OBJECT_0 + handles.size()) return SIGCHLD;
        if (woken == WAIT_FAILED) return 0;
    }
}

bool platform_signal_ignored_at_start(int) { return false; }

// ---- jobs ----
// Every job runs on the console with this program: a process group of its
// own would leave it deaf to the break key.
int platform_start_job(const JobStart* start, int* error) {
    HANDLE process = start_process(start->path, start->arguments, start->environment, nullptr, nullptr, error);
    if (process == nullptr) return -1;
    int pid = static_cast<int>(GetProcessId(process));
    jobs.push_back(Job{pid, process});
    return pid;
}

int platform_job_change(int which, int* how, int* value) {
    Job* job = find_job(which < 0 ? -which : which);
    if (job == nullptr) return -1;
    if (WaitForSingleObject(job->process, 0) != WAIT_OBJECT_0) return 0;
    DWORD code = 0;
    GetExitCodeProcess(job->process, &code);
    CloseHandle(job->process);
    int pid = job->pid;
    jobs.erase(jobs.begin() + (job - jobs.data()));
    *how = JOB_EXITED;
    *value = static_cast<int>(code);
    return pid;
}

// Signal 0 asks whether the process is there; a job is ended by any signal
// that ends a process, and no other reaches a Windows process.
int platform_send_signal(int which, int signal_number) {
    int pid = which < 0 ? -which : which;
    Job* job = find_job(pid);
    if (signal_number == 0) {
        if (job != nullptr) return 0;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
        if (process == nullptr) return -1;
        bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return running ? 0 : -1;
    }
    if (job != nullptr && (signal_number == SIGKILL || signal_number == SIGTERM || signal_number == SIGHUP))
        TerminateProcess(job->process, 128 + static_cast<UINT>(signal_number));
    return 0;
}

void platform_stop_self() {}
int platform_process_id() { return static_cast<int>(GetCurrentProcessId()); }
int platform_parent_id() { return 0; }
bool platform_leads_session() { return false; }
void platform_end_with_parent(int) {}
const char* platform_signal_name(int) { return nullptr; }   // no job ends by a signal here

// ---- the console ----
bool platform_has_terminal() { return platform_input_is_terminal(); }
void platform_hand_terminal(int) {}
bool platform_input_is_terminal() { return is_console(STD_INPUT_HANDLE); }
bool platform_output_is_terminal() { return is_console(STD_OUTPUT_HANDLE); }

// An entry may change the console's modes and code pages (CHCP): they come back.
void platform_keep_terminal_mode() {
    kept_mode.kept = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &kept_mode.input) != 0;
    GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &kept_mode.output);
    kept_mode.input_page = GetConsoleCP();
    kept_mode.output_page = GetConsoleOutputCP();
}

void platform_put_back_terminal_mode() {
    if (!kept_mode.kept) return;
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), kept_mode.input);
    SetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), kept_mode.output);
    if (kept_mode.input_page != 0) SetConsoleCP(kept_mode.input_page);
    if (kept_mode.output_page != 0) SetConsoleOutputCP(kept_mode.output_page);
}

// A key pressed (a character, or a key without one but Shift, Ctrl, Alt
// and the locks); the break key is told as SIGINT.
int platform_wait_for_key() {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return 0;
    SetConsoleMode(input, ENABLE_PROCESSED_INPUT);
    int answer = 0;
    for (bool pressed = false; !pressed && answer == 0;) {
        answer = take_counted(nullptr);
        if (answer != 0) break;
        HANDLE handles[] = {input, signal_event};
        DWORD woken = WaitForMultipleObjects(signal_event != nullptr ? 2 : 1, handles, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0) continue;
        INPUT_RECORD record;
        DWORD got = 0;
        if (!ReadConsoleInputW(input, &record, 1, &got) || got == 0) {
            answer = SIGHUP;
            break;
        }
        if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
        WORD key = record.Event.KeyEvent.wVirtualKeyCode;
        pressed = record.Event.KeyEvent.uChar.UnicodeChar != 0 ||
                  (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU && key != VK_CAPITAL &&
                   key != VK_NUMLOCK && key != VK_SCROLL && key != VK_LWIN && key != VK_RWIN);
    }
    SetConsoleMode(input, mode);
    return answer;
}

// ---- files as opened ----
int platform_walk_path(const char*, PathStep, void*) { return ENOSYS; }   // only a confined run walks

int platform_list_directory(const char* path, void (*name)(const char* entry, void* context), void* context) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return ENOMEM;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((std::wstring(wide) + L"\\*").c_str(), &entry);
    free(wide);
    if (search == INVALID_HANDLE_VALUE) return errno_from_last_error();
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        char* narrow = narrow_text(entry.cFileName);
        if (narrow != nullptr) name(narrow, context);
        free(narrow);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return 0;
}

int platform_open_facts(const char* path, FileFacts* facts, int* error) {
    HANDLE file = open_path(path, GENERIC_READ, false);
    BY_HANDLE_FILE_INFORMATION info;
    if (file == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file, &info)) {
        *error = errno_from_last_error();
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return -1;
    }
    facts_from(info, facts);
    int handle = keep_open_file(file);
    if (handle < 0) *error = EMFILE;
    return handle;
}

bool platform_path_facts(const char* path, FileFacts* facts, bool follow) {
    HANDLE file = open_path(path, 0, follow);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (known) facts_from(info, facts);
    return known;
}

int platform_make_private_directory(const char* base, char* path, size_t size) {
    for (unsigned attempt = 0; attempt < 100; attempt++) {
        std::string name = std::string(base) + "\\ruxmenu-run." + std::to_string(GetCurrentProcessId()) + "." +
                           std::to_string(GetTickCount64() % 100000 + attempt);
        if (name.size() + 1 > size) return ENAMETOOLONG;
        wchar_t* wide = wide_text(name.c_str());
        if (wide == nullptr) return ENOMEM;
        bool made = CreateDirectoryW(wide, nullptr) != 0;
        DWORD failure = GetLastError();
        free(wide);
        if (made) {
            memcpy(path, name.c_str(), name.size() + 1);
            return 0;
        }
        if (failure != ERROR_ALREADY_EXISTS) return errno_from_last_error();
    }
    return EEXIST;
}

void platform_remove_private_directory(const char* path) {
    wchar_t* wide = wide_text(path);
    if (wide != nullptr) remove_tree(wide);
    free(wide);
}

int platform_create_new_file(const char* path, const char* bytes, size_t count) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return ENOMEM;
    HANDLE file = CreateFileW(wide, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    free(wide);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS ? EEXIST : errno_from_last_error();
    DWORD written = 0;
    bool whole = count == 0 || (WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count);
    int error = whole ? 0 : errno_from_last_error();
    CloseHandle(file);
    return error;
}

int platform_make_directories(const char* path) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return ENOMEM;
    std::wstring whole = wide;
    free(wide);
    int error = 0;
    for (size_t at = 0; at != std::wstring::npos;) {
        at = whole.find_first_of(L"\\/", at + 1);
        std::wstring part = whole.substr(0, at);
        if (part.empty() || part.back() == L':') continue;
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            error = errno_from_last_error();
    }
    return error;
}

int platform_change_directory(const char* path) {
    wchar_t* wide = wide_text(path);
    if (wide == nullptr) return ENOMEM;
    int error = SetCurrentDirectoryW(wide) ? 0 : errno_from_last_error();
    free(wide);
    return error;
}

bool platform_is_executable(const char* path) {
    FileFacts facts;
    return platform_path_facts(path, &facts, true) && facts.regular;
}

// No other run's files are in reach of a lock here: the launch file goes to
// this run's own directory unless a G= setting names one.
int platform_lock_launch_file(const char*) { return 0; }

// ---- the user ----
bool platform_user(UserFacts* user) {
    memset(user, 0, sizeof *user);
    const char* name = getenv("USERNAME");
    const char* home = getenv("USERPROFILE");
    snprintf(user->name, sizeof user->name, "%s", name != nullptr ? name : "");
    snprintf(user->home, sizeof user->home, "%s", home != nullptr ? home : "");
    return true;
}

unsigned platform_user_id() { return 0; }   // the owner of every file here

bool platform_same_file(const char* a, const char* b) {
    FileFacts first, second;
    return platform_path_facts(a, &first, true) && platform_path_facts(b, &second, true) &&
           first.device == second.device && first.inode == second.inode;
}

bool platform_own_program(char* path, size_t size) {
    wchar_t wide[MAX_PATH + 1];
    DWORD length = GetModuleFileNameW(nullptr, wide, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    wide[length] = L'\0';
    char* narrow = narrow_text(wide);
    bool fits = narrow != nullptr && strlen(narrow) < size;
    if (fits) memcpy(path, narrow, strlen(narrow) + 1);
    free(narrow);
    return fits;
}

// ---- the supervisor's own ends and waits ----
// Standard output on a console goes through the screen's own output, which
// takes the escape sequences the loop writes (a clear, the pause line).
void platform_write_stream(int fd, const char* bytes, size_t count) {
    if (fd == 1 && platform_output_is_terminal()) {
        if (!output_started) start_output();
        output_started = true;
        platform_write(bytes, count);
        return;
    }
    HANDLE handle = GetStdHandle(fd == 2 ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes, static_cast<DWORD>(count), &written, nullptr) || written == 0) return;
        bytes += written;
        count -= written;
    }
}

void platform_exit_now(int code) {
    restore_console();
    ExitProcess(static_cast<UINT>(code));
}

void platform_sleep(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

int platform_answer_from_program(const char* program, char* const* words, int input, char** text, size_t* length) {
    *text = nullptr;
    *length = 0;
    SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
    HANDLE reading = nullptr, writing = nullptr;
    if (!CreatePipe(&reading, &writing, &inherited, 0)) return -1;
    SetHandleInformation(reading, HANDLE_FLAG_INHERIT, 0);
    HANDLE given = input >= 0 ? inheritable(open_file_handle(input)) : nullptr;
    if (given == nullptr)
        given = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0,
                            nullptr);
    int error = 0;
    HANDLE process = start_process(program, words, nullptr, given, writing, &error);
    CloseHandle(writing);
    if (given != INVALID_HANDLE_VALUE) CloseHandle(given);
    std::string answer;
    char part[4096];
    DWORD got = 0;
    while (process != nullptr && ReadFile(reading, part, sizeof part, &got, nullptr) && got > 0)
        answer.append(part, got);
    CloseHandle(reading);
    if (process == nullptr) return -1;
    WaitForSingleObject(process, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    CloseHandle(process);
    *text = static_cast<char*>(malloc(answer.size() + 1));
    if (*text == nullptr) return -1;
    memcpy(*text, answer.data(), answer.size());
    *length = answer.size();
    return static_cast<int>(code);
}

void platform_set_environment(const char* const*) {}   // only a login run builds one
void platform_hand_directory(const char*, const char*) {}
bool platform_handed_directory(const char*, const char*) { return false; }
void platform_prepare_conversions() {}   // the console's Shift-JIS needs none

// Windows keeps no log of entries: the runs that log them (confined ones)
// are refused there, and the system directory's setting has no syslog to go to.
void platform_system_log(const char*, const char*) {}

void platform_local_time_text(char* text, size_t size) {
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_s(&local, &now) != 0 || strftime(text, size, "%Y-%m-%dT%H:%M:%S", &local) == 0)
        snprintf(text, size, "%lld", static_cast<long long>(now));
}

// A console has no name a log could give.
bool platform_terminal_name(char*, size_t) { return false; }

// Nothing on Windows stops a job, so nothing of one goes on after a stop.
bool platform_job_went_on(int) { return false; }
