// ruxmenu --check-schedule FILE: the schedule file read line by line by the
// calendar's own reader; the check tells why a line that looks like a date
// marks nothing, and what else a writer may have meant otherwise, then
// lists the days each line marks.
#include <cstring>

#include "calendar/calendar.h"
#include "console/console.h"
#include "startup/check.h"

namespace {

constexpr int LEAP_YEAR = 2000;   // a day that no year has is one that a leap year lacks too
constexpr int TEXT_COLUMN = 12;   // where a line's text begins

// Comments and blank lines are no mistake: only a line that begins like a
// date line (a flag ':' or '*', a digit, or a digit after any other first
// byte) is said to be one when it fails.
bool looks_like_date_line(const char* line) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return line[0] == ':' || line[0] == '*' || digit(line[0]) || (line[0] != '\0' && digit(line[1]));
}

// What the first failing column of the fixed layout says about the line.
const char* layout_fault(int column) {
    switch (column) {
    case 0: return own_text("the line begins with a digit: a flag, ':' for a note or '*' for a day off, comes first");
    case 1: return own_text("no year right after the flag");
    case 5: return own_text("the year must have four digits");
    case 6: return own_text("no month right after the year and its separator");
    case 8: return own_text("the month must have two digits");
    case 9: return own_text("no day right after the month and its separator");
    default: return own_text("the day must have two digits");
    }
}

void check_line(CheckReport* report, const PieceCounter* pieces, const ScheduleLine* verdict) {
    const char* line = line_buffer;
    int at = pieces->line;
    if (verdict->verdict != SCHEDULE_ACCEPTED) {
        // The rest of a long line: the line's first piece tells of it.
        if (pieces->offset > 0 || !looks_like_date_line(line)) return;
        const char* layout = own_text("the calendar reads :yyyy/mm/dd:text (*yyyy/mm/dd:text for a day off) "
                                      "in fixed columns");
        switch (verdict->verdict) {
        case SCHEDULE_SHORT:
            add_finding(report, FINDING_WARNING, at, own_text("too short for a date: %s"), layout);
            break;
        case SCHEDULE_LAYOUT:
            add_finding(report, FINDING_WARNING, at, "%s: %s", layout_fault(verdict->column), layout);
            break;
        case SCHEDULE_MONTH:
            add_finding(report, FINDING_WARNING, at, own_text("month %d is not 01 to 12: the line marks no day"),
                        decimal_value(line + 6));
            break;
        default:
            add_finding(report, FINDING_WARNING, at, own_text("day %d is not 01 to 31: the line marks no day"),
                        decimal_value(line + 9));
            break;
        }
        return;
    }
    int month = verdict->index / 31 + 1, day = verdict->index % 31 + 1;
    if (pieces->offset > 0)
        add_finding(report, FINDING_WARNING, at,
                    own_text("the calendar reads a line longer than 99 bytes in pieces and takes the one from byte "
                             "%lld on for a line of its own, which marks %02d/%02d"),
                    pieces->offset + 1, month, day);
    if (line[0] != ':' && line[0] != '*')
        add_finding(report, FINDING_WARNING, at,
                    own_text("'%c' at the start makes this line a note of %02d/%02d, as any first byte but '*' "
                             "does: a line that is to mark nothing must not have a digit second"),
                    line[0], month, day);
    if (day > days_in_month(LEAP_YEAR, month))
        add_finding(report, FINDING_WARNING, at, own_text("%02d/%02d is a day of no year: no month shows it"), month,
                    day);
    const char* text = strlen(line) > TEXT_COLUMN ? line + TEXT_COLUMN : "";
    add_finding(report, FINDING_LISTING, at,
                line[0] == '*' ? own_text("%02d/%02d day off: %s") : own_text("%02d/%02d note: %s"), month, day,
                text);
}

}  // namespace

int check_schedule_file(const char* name) {
    TextFile* file = open_text_file(name);
    if (file == nullptr)
        return report_unreadable(own_text_in_locale("ruxmenu: cannot read the schedule file %s"), name);
    CheckReport report{name, nullptr, 0, 0, 0};
    report_encoding(&report, file);
    PieceCounter pieces;
    ScheduleLine verdict;
    while (read_schedule_line(file, &verdict)) {
        count_piece(&pieces, strlen(line_buffer), verdict.line_end);
        check_line(&report, &pieces, &verdict);
    }
    close_text_file(file);
    return finish_report(&report);
}
