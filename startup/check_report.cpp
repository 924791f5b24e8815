// The report of a check: findings gathered while the reader goes through
// the file, then written sorted by line, "FILE:LINE: warning: ...", in the
// codeset the entry titles of --entry-title go out in.
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "startup/check.h"

// Gathers the findings of a check in a growing array, then sorts, writes and frees them in one go.
// answer_check_request opens the answer and allocates the shared line_buffer before it starts a
// check; add_finding and report_encoding fill the CheckReport, which owns the array and each text
// in it. finish_report comes last: it empties the report and turns the warning count into the exit
// status.
struct CheckFinding {
    int kind;
    int line;
    int order;    // findings of one line keep the order they were found in
    char* text;   // Shift-JIS
};

namespace {

constexpr int FINDING_ROOM = 1024;

bool make_room(CheckReport* report) {
    if (report->count < report->capacity) return true;
    // Grows 0, 16, 48, 112: the 16 added gets an empty report off zero.
    int capacity = report->capacity * 2 + 16;
    // Kept apart from report->findings: when realloc fails the old array stays valid, and the
    // findings so far can still be written.
    void* grown = realloc(report->findings, static_cast<size_t>(capacity) * sizeof(CheckFinding));
    if (grown == nullptr) return false;
    report->findings = static_cast<CheckFinding*>(grown);
    report->capacity = capacity;
    return true;
}

int compare_findings(const void* a, const void* b) {
    const CheckFinding* x = static_cast<const CheckFinding*>(a);
    const CheckFinding* y = static_cast<const CheckFinding*>(b);
    bool x_listing = x->kind == FINDING_LISTING, y_listing = y->kind == FINDING_LISTING;
    if (x_listing != y_listing) return x_listing ? 1 : -1;
    if (!x_listing && x->line != y->line) return x->line < y->line ? -1 : 1;
    return x->order < y->order ? -1 : x->order > y->order ? 1 : 0;
}

void write_finding(const char* name, const CheckFinding* finding) {
    char head[64];
    // A listing carries no kind: "menu:12: text" against "menu:12: warning: text".
    if (finding->kind == FINDING_LISTING)
        format_text(head, sizeof head, ":%d: ", finding->line);
    else
        format_text(head, sizeof head, ":%d: %s: ", finding->line,
                    finding->kind == FINDING_WARNING ? own_text("warning") : own_text("note"));
    // The name is in the file system's bytes, so it goes out as it is; head and text pass through
    // answer_text.
    answer_bytes(name, strlen(name));
    answer_text(head, strlen(head));
    answer_text(finding->text, strlen(finding->text));
    answer_bytes("\n", 1);
}

}  // namespace

// Called once per piece, in file order. A line read as pieces of 99 and 51 bytes gives offset 0,
// then 99, both on the same line; the piece with line_end sets the next one to offset 0 of the
// following line.
void count_piece(PieceCounter* counter, size_t length, bool line_end) {
    counter->line = counter->next_line;
    counter->offset = counter->next_offset;
    if (line_end) {
        counter->next_line++;
        counter->next_offset = 0;
    } else {
        counter->next_offset += static_cast<long long>(length);
    }
}

void add_finding(CheckReport* report, int kind, int line, const char* format, ...) {
    char text[FINDING_ROOM];
    va_list args;
    va_start(args, format);
    format_text_v(text, sizeof text, format, args);
    va_end(args);
    if (kind == FINDING_WARNING) report->warnings++;   // counted even without memory to tell it
    // A finding dropped here or below leaves count alone, so every element counted has a text to
    // write and free.
    if (!make_room(report)) return;
    char* copy = format_new_text("%s", text);
    if (copy == nullptr) return;
    report->findings[report->count] = CheckFinding{kind, line, report->count, copy};
    report->count++;
}

void report_encoding(CheckReport* report, const TextFile* file) {
    TextEncoding encoding;
    describe_text_encoding(file, &encoding);
    if (encoding.utf8) {
        add_finding(report, FINDING_NOTE, 1, "%s",
                    encoding.byte_order_mark ? own_text("read as UTF-8 (it begins with a byte order mark)")
                                             : own_text("read as UTF-8"));
    } else if (encoding.foreign_offset < 0) {
        add_finding(report, FINDING_NOTE, 1, "%s",
                    own_text("read byte for byte (ASCII only, the same in UTF-8 and in Shift-JIS)"));
    } else if (encoding.utf8_characters > encoding.broken) {
        // Mostly UTF-8: a few stray bytes turned the whole file into Shift-JIS.
        add_finding(report, FINDING_WARNING, encoding.foreign_line,
                    own_text("read as Shift-JIS, not UTF-8, because the byte 0x%02X here is no part of a "
                             "UTF-8 character: the file's UTF-8 text shows garbled"),
                    encoding.foreign_byte);
    } else {
        // Reached when the UTF-8 characters do not outnumber the broken ones: 3 against 3 is this
        // note, 4 against 3 the warning above, which also changes the exit status.
        add_finding(report, FINDING_NOTE, encoding.foreign_line,
                    own_text("read as Shift-JIS (the byte 0x%02X here is not UTF-8)"), encoding.foreign_byte);
    }
}

int finish_report(CheckReport* report) {
    qsort(report->findings, static_cast<size_t>(report->count), sizeof(CheckFinding), compare_findings);
    start_typed_answer_text();
    for (int i = 0; i < report->count; i++) {
        write_finding(report->name, &report->findings[i]);
        free(report->findings[i].text);
    }
    free(report->findings);
    report->findings = nullptr;
    // warnings is left standing, as the status below is still read from it.
    report->count = report->capacity = 0;
    int error = finish_answer();
    // A failed write outranks the warnings: the caller must not take a partial report for a
    // finished one.
    if (error != 0) {
        char message[512];
        format_text(message, sizeof message, own_text_in_locale("ruxmenu: cannot write the answer: %s"),
                    platform_error_reason(error));
        platform_error(message);
        return CHECK_UNREADABLE;
    }
    return report->warnings > 0 ? CHECK_WARNINGS : CHECK_CLEAN;
}

// what is a format whose %s takes the name.
int report_unreadable(const char* what, const char* name) {
    char message[1024];
    format_text(message, sizeof message, what, name);
    platform_error(message);
    return CHECK_UNREADABLE;
}

int answer_check_request(int argc, char** argv) {
    // Decided before begin_answer, so a command line that asks for no check leaves the output
    // untouched.
    if (argc != 3) return -1;
    bool menu = compare_text(argv[1], "--check") == 0;
    bool schedule = compare_text(argv[1], "--check-schedule") == 0;
    if (!menu && !schedule) return -1;
    begin_answer();
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));   // the readers' scratch
    if (line_buffer == nullptr) fail_program(own_text_in_locale("cannot allocate the line buffer"), nullptr, ENOMEM);
    return menu ? check_menu_file(argv[2]) : check_schedule_file(argv[2]);
}
