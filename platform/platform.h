// The operating system's side of the program: what platform/posix/ and
// platform/windows/ each provide, and the unit tests' scripted platform
// (tests/fake_platform.cpp) fakes. Nothing else meets the system.
#pragma once

#include <cstddef>

struct DateRecord;
struct TimeRecord;

// Records the argument vector, puts a terminal on standard input into raw mode
// and installs the handlers that restore it on every way out. A job in the
// background waits, stopped, until it is in the foreground before it takes
// the terminal (and again after every continue); where the system tells, the
// death of the process that started it ends the program as a hang-up does.
void platform_start(int argc, char** argv);
char** platform_arguments(int* count);
// Writes all n bytes to standard output, retrying short writes and EINTR; a
// terminal that has gone ends the program like the break key.
void platform_write(const char* bytes, size_t count);
// Next input byte 0..255 (PLATFORM_NO_FORM for a typed character that has no
// byte), or -1 when none arrived within timeout_ms or when a read brought no
// whole key (the caller waits again for the time it has left); a negative
// timeout waits for ever. End of input or a hang-up ends the program (code 1).
// A read never blocks past the wait; a stop (^Z) is handled here: the
// terminal is given back, the process stops, and after the continue the
// answer is PLATFORM_SCREEN_CHANGED. So is a terminal another process group
// took without stopping us, seen when a wait runs out: the process waits
// stopped until it is in the foreground again, or ends (code 1) where it
// never can be.
int platform_read_byte(int timeout_ms);
// Local date and time, and the milliseconds of the current second; the epoch
// (1970-01-01 00:00:00) for a clock beyond what local time can express.
void platform_clock(DateRecord* date, TimeRecord* time, int* milliseconds);
// find_file's answer for a name of the platform's own form: one holding '*',
// '?' or '[' is a shell pattern, '\\' escaping the byte after it.
int platform_probe(const char* name, int attributes);

// ---- files (platform) ----
// A regular file opened for reading without blocking on the open (a FIFO or
// device is refused); a handle >= 0, or -1.
int platform_open_file(const char* name);
// Up to count bytes into buffer; the number read, 0 at the end, -1 on an error.
int platform_read_file(int handle, char* buffer, int count);
void platform_close_file(int handle);
// Replaces path with exactly count bytes: a temporary file in the same
// directory, created mode 0600, is renamed (moved) over path, so a reader
// sees the old file or the new one whole. 0, or an errno value.
int platform_replace_file(const char* path, const char* bytes, size_t count);
int platform_remove_file(const char* path);   // 0, or an errno value

void platform_error(const char* text);                  // one line on standard error
// The system's words for an errno value, in the user's language and in the
// codeset of the user's locale, as standard error shows them.
const char* platform_error_reason(int error_number);
// ---- the program's own messages (platform) ----
// A message's forms: Shift-JIS for the screen (which converts it like any
// screen text), or the codeset of the user's locale for standard error and
// for text on standard output outside the screen.
constexpr int TEXT_FOR_SCREEN = 0;
constexpr int TEXT_FOR_STREAM = 1;
// The user's language's form of one of the program's own messages, english
// being its English text (ASCII, living as long as the program): english
// itself when the language is English, when no catalog holds the message,
// and when that form cannot show it. The text returned is never freed.
const char* platform_translation(const char* english, int form);
[[noreturn]] void platform_exit(int code);               // terminal restored first
// ---- the terminal (platform) ----
// platform_read_byte's answer when the terminal was resized or continued.
constexpr int PLATFORM_SCREEN_CHANGED = -2;
// Its answer for a typed character that has no Shift-JIS form (an emoji on
// a UTF-8 terminal): a key, but no byte of the screen's text.
constexpr int PLATFORM_NO_FORM = -3;
// Standard input and output are one terminal that can answer cursor reports.
bool platform_is_terminal();
// ^Z stops the program until fg: the terminal is its input and whoever
// started it left SIGTSTP to it (a confined login ignores it).
bool platform_can_stop();
bool platform_terminal_size(int* columns, int* rows);   // false when unknown
// How screen bytes reach the terminal.
constexpr int OUTPUT_SJIS = 0;         // unchanged (Shift-JIS, or not a terminal)
constexpr int OUTPUT_UTF8 = 1;         // converted, ambiguous-width characters narrow
constexpr int OUTPUT_UTF8_WIDE = 2;    // converted, ambiguous-width characters wide
int platform_output_form();            // the locale's guess until set
void platform_set_output_form(int form);
// Bytes that bypass the conversion (the probe's own UTF-8 test characters);
// they may wait to go out in one write with the next screen bytes.
void platform_write_raw(const char* bytes, size_t count);
// Bytes the break and signal handlers write to a terminal on the way out.
void platform_set_exit_bytes(const char* bytes);
long long platform_milliseconds();     // a monotonic clock
const char* platform_environment(const char* name);   // null when unset

// ---- supervising processes (platform; ruxmenu-run) ----
// Signals turned into events of the supervisor's loop: each caught signal is
// counted by its handler and wakes platform_next_signal through a pipe, so
// none is lost between two waits. Signals ignored at the start stay ignored.
void platform_watch_signals(const int* signals);   // ends with 0
// The next signal caught (its number), or 0 when none came within timeout_ms
// (negative: waits for ever). *from_terminal: the terminal's keys sent it.
// A terminal on standard input that went away is told once, as SIGHUP.
int platform_next_signal(int timeout_ms, bool* from_terminal);
bool platform_signal_ignored_at_start(int signal_number);
// How a job starts: its own process group (put in the terminal's foreground
// when foreground), its signals as they were at the start except the lists.
struct JobStart {
    const char* path;            // run as it is (no search)
    char* const* arguments;
    char* const* environment;
    bool own_group;
    bool foreground;
    const int* ignored;          // these start ignored (0-ended, or null)
    const int* defaulted;        // these start at their default (0-ended, or null)
};
// The job's process id, or -1 with the errno value in *error (the start or
// the execve failed; nothing of the job runs then).
int platform_start_job(const JobStart* start, int* error);
constexpr int JOB_EXITED = 0;
constexpr int JOB_KILLED = 1;     // *value: the signal
constexpr int JOB_STOPPED = 2;    // *value: the signal
constexpr int JOB_CONTINUED = 3;
// A change of child pid (or, negative, of any child in that process group),
// without waiting: the child's pid, 0 when nothing changed, -1 when there is
// no such child.
int platform_job_change(int which, int* how, int* value);
// Whether child pid went on since its last change was looked at: continued
// (that report is taken), or stopped again or ended (those reports stay for
// platform_job_change).
bool platform_job_went_on(int pid);
int platform_send_signal(int which, int signal_number);   // kill(2): negative a group
void platform_stop_self();
int platform_process_id();
int platform_parent_id();
// The terminal on standard input: whether our process group is its
// foreground, and handing it to a group (0: ours).
bool platform_has_terminal();
void platform_hand_terminal(int group);
// The terminal's mode kept before a job and put back after it.
void platform_keep_terminal_mode();
void platform_put_back_terminal_mode();
// One key press read raw from the terminal (the bytes of one press in one
// read), the mode put back after it: 0, or the number of a caught signal
// that came first (SIGHUP for a terminal that went away).
int platform_wait_for_key();
bool platform_input_is_terminal();
bool platform_output_is_terminal();
// Ends this process with a hang-up when its parent ends (checked once more
// after it is set, against the parent seen at the start).
void platform_end_with_parent(int parent_at_start);

// ---- files as opened (platform) ----
struct FileFacts {
    unsigned owner;
    unsigned mode;               // permission bits and the sticky bit
    bool regular, directory, link;
    long links;
    unsigned long long device, inode;
};
// Every step of a walk from / to path, one component at a time (openat with
// O_NOFOLLOW, then fstat of what was opened): a link gives its own facts and
// the walk goes on along its text. step gets the facts of the directory a
// component lives in and of the component, and the path as walked; a false
// answer ends the walk. 0, or an errno value (ELOOP past 40 links).
using PathStep = bool (*)(const FileFacts& directory, const FileFacts& entry, const char* walked,
                          void* context);
int platform_walk_path(const char* path, PathStep step, void* context);
// The names in a directory but "." and "..", one by one; 0 or an errno value.
int platform_list_directory(const char* path, void (*name)(const char* entry, void* context), void* context);
// Opens a file for reading without following a link at its end or blocking
// on the open; its facts from the descriptor. A handle for
// platform_read_file, or -1 with the errno value in *error.
int platform_open_facts(const char* path, FileFacts* facts, int* error);
bool platform_path_facts(const char* path, FileFacts* facts, bool follow);   // stat / lstat
int platform_make_private_directory(const char* base, char* path, size_t size);   // 0, or an errno value
void platform_remove_private_directory(const char* path);   // its files, then it
// Creates path as a new regular file (never through a link, never over
// anything there) with bytes, mode 0644: 0, or an errno value.
int platform_create_new_file(const char* path, const char* bytes, size_t count);
int platform_make_directories(const char* path);   // mkdir -p, mode 0755 less the umask
int platform_change_directory(const char* path);   // 0, or an errno value
bool platform_is_executable(const char* path);      // a regular file we may run
// A lock of launch file name in its directory for this run and the submenus
// it opens (they are handed its descriptor): 0 held, EWOULDBLOCK when
// another run holds it, or another errno value when it cannot be taken.
int platform_lock_launch_file(const char* path);
// ---- the user (platform) ----
struct UserFacts {
    unsigned id;
    char name[256];
    char home[4096];
    char shell[4096];
};
bool platform_user(UserFacts* user);    // from the password database, by the real user id
bool platform_user_named(const char* name, UserFacts* user);
bool platform_same_file(const char* a, const char* b);   // both resolve to one file
bool platform_own_program(char* path, size_t size);      // this program's file
// ---- the supervisor's own ends and waits (platform) ----
void platform_write_stream(int fd, const char* bytes, size_t count);   // all of them, as they go
[[noreturn]] void platform_exit_now(int code);   // no terminal of ours to restore
void platform_sleep(int milliseconds);
// Runs question(context) in a forked copy of this process, its standard
// output (and standard input, when input is not negative) redirected: what
// it wrote into *text (malloc'd, *length bytes) and its exit status, or -1
// when it could not run.
int platform_answer_in_copy(int (*question)(void*), void* context, int input, char** text, size_t* length);
// Windows: the words of argv made again from the wide command line in
// CP932, as platform_start makes them, for a program that takes no console;
// a word without a Shift-JIS form ends it with a message (code 2).
void platform_take_arguments(int argc, char** argv);
// Where no copy of this process can be made (Windows): program answers the
// question in words (its argument vector, null-ended) the same way, its
// standard input the handle input when not negative.
int platform_answer_from_program(const char* program, char* const* words, int input, char** text, size_t* length);
const char* platform_signal_name(int signal_number);   // "TERM"; null when it has none
bool platform_leads_session();   // nobody above it would continue it after a stop
// The process's own environment replaced by entries (NAME=VALUE, null-ended).
void platform_set_environment(const char* const* entries);
// A directory handed to the processes this one starts (its descriptor stays
// open across execve), named in variable; and whether the descriptor that
// variable names is that directory, a private one (mode 0700) of this user.
void platform_hand_directory(const char* path, const char* variable);
bool platform_handed_directory(const char* path, const char* variable);
// Loads the locale's codeset and the Shift-JIS converter once, so that the
// forked copies answering questions find them loaded.
void platform_prepare_conversions();
unsigned platform_user_id();   // the real user id
// ---- what an administrator is told (platform; ruxmenu-run) ----
// Runs arguments[0] (a path, no search) with nothing on its standard input,
// its standard output and error into *text (malloc'd, *length bytes): its
// exit code, or -1 when it could not run or was killed.
int platform_command_output(const char* const* arguments, char** text, size_t* length);
// One line to the system log, facility authpriv, under tag (kept by the caller).
void platform_system_log(const char* tag, const char* text);
// The local time now as 2027-01-05T04:55:00+0000.
void platform_local_time_text(char* text, size_t size);
// The terminal on standard input ("/dev/pts/3"), or false.
bool platform_terminal_name(char* name, size_t size);
