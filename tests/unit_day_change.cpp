// The main screen across midnight: the main loop shows the new day's month,
// its holidays and the notice as a fresh drawing of the main screen would.
#include <gtest/gtest.h>

#include <string>

#include "calendar/calendar.h"
#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "unit_screen_model.h"

namespace {

char buffer[LINE_BUFFER_SIZE];
void run_loop() { main_loop(); }

struct Clock { int year, month, day, hour, minute, second; };

// The screen after drawing at start and letting the loop run for four seconds.
ScreenModel screen_after_loop(const Clock& start) {
    line_buffer = buffer;
    fake_set_clock(start.year, start.month, start.day, start.hour, start.minute, start.second);
    fake_set_idle_limit(4000);
    fake_clear_output();
    draw_main_screen();
    fake_run(run_loop);
    return model_of(fake_output());
}

// The screen of a fresh drawing at that time.
ScreenModel screen_drawn_at(const Clock& at) {
    line_buffer = buffer;
    fake_set_clock(at.year, at.month, at.day, at.hour, at.minute, at.second);
    fake_clear_output();
    draw_main_screen();
    return model_of(fake_output());
}

// The divider's notice cells and the calendar box down to the bottom edge.
void expect_same_calendar_area(const ScreenModel& shown, const ScreenModel& fresh) {
    for (int row = 12; row <= 20; ++row) {
        int first = row == 12 ? 43 : TODAY_GRID_COLUMN;
        SCOPED_TRACE(row);
        EXPECT_EQ(fresh.text(first, row, 28), shown.text(first, row, 28));
        for (int column = first; column < first + GRID_WIDTH; ++column)
            EXPECT_EQ(fresh.attribute_at(column, row), shown.attribute_at(column, row)) << column;
    }
}

}  // namespace

TEST(DayChange, MainScreenShowsTheNewDayAsAFreshDrawingWould) {
    struct Case { Clock start, after; const char* header; };
    const Case cases[] = {
        // Into a new year: January 2027, its holidays, the notice for 元日;
        // January needs six weeks and writes over the bottom edge.
        {{2026, 12, 31, 23, 59, 58}, {2027, 1, 1, 0, 0, 2}, "2027-01-01"},
        // Out of that six-week January into a day without any mark: the
        // bottom edge and the divider come back.
        {{2027, 1, 31, 23, 59, 58}, {2027, 2, 1, 0, 0, 2}, "2027-02-01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        day_marks[(1 - 1) * 31 + (31 - 1)] |= MARK_SCHEDULE | MARK_NOTE;   // a notice on 31 January
        ScreenModel shown = screen_after_loop(c.start);
        ScreenModel fresh = screen_drawn_at(c.after);
        EXPECT_EQ(c.header, shown.text(TODAY_GRID_COLUMN, TODAY_GRID_ROW, 10));
        expect_same_calendar_area(shown, fresh);
    }
}

TEST(DayChange, ANewMinuteOfTheSameDayLeavesTheCalendarAlone) {
    line_buffer = buffer;
    fake_set_clock(2026, 12, 20, 10, 20, 58);
    fake_set_idle_limit(4000);
    draw_main_screen();
    fake_clear_output();
    fake_run(run_loop);
    std::string out = fake_output();
    EXPECT_NE(out.find(locate_seq(CLOCK_COLUMN, CLOCK_ROW)), std::string::npos);   // the large clock, at 10:21
    EXPECT_EQ(out.find(locate_seq(TODAY_GRID_COLUMN, TODAY_GRID_ROW)), std::string::npos);
    EXPECT_EQ(out.find(locate_seq(NOTICE_COLUMN, NOTICE_ROW)), std::string::npos);
}
