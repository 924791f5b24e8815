// The checks of a menu file and of a schedule file (ruxmenu --check,
// --check-schedule): what the program's own readers make of the file, told
// line by line as a compiler tells it, on standard output.
#pragma once

#include <cstddef>

struct TextFile;

constexpr int CHECK_CLEAN = 0;        // nothing to warn about
constexpr int CHECK_WARNINGS = 1;
constexpr int CHECK_UNREADABLE = 2;   // the file cannot be read (or the report not written)

constexpr int FINDING_NOTE = 0;
constexpr int FINDING_WARNING = 1;
constexpr int FINDING_LISTING = 2;    // what the file gives, after every note and warning

struct CheckFinding;
struct CheckReport {
    const char* name;           // the file as named, in the file system's bytes
    CheckFinding* findings;
    int count;
    int capacity;
    int warnings;
};

// Where the pieces of at most 99 bytes that the readers take stand in the file.
struct PieceCounter {
    int next_line = 1;
    long long next_offset = 0;   // bytes of the line before the next piece
    int line = 0;                // of the latest piece
    long long offset = 0;        // its first byte in its line, from 0: past 0 a line's rest
};
void count_piece(PieceCounter* counter, size_t length, bool line_end);

// format: a message of our own (own_text), its %s arguments Shift-JIS text.
void add_finding(CheckReport* report, int kind, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The encoding the file is read in, and the byte that made it Shift-JIS;
// asked before the first line is read.
void report_encoding(CheckReport* report, const TextFile* file);
// Writes the findings in line order, the listing last, and frees them: the
// exit status of the check.
int finish_report(CheckReport* report);
// The message of a file that cannot be read: CHECK_UNREADABLE.
int report_unreadable(const char* what, const char* name);

int check_menu_file(const char* name);
int check_schedule_file(const char* name);
// --check MENUFILE or --check-schedule FILE alone on the command line: the
// exit status of the check; -1 when the command line asks neither.
int answer_check_request(int argc, char** argv);
