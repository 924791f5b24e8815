// The table of the process-wide values, subsystem by subsystem.
//
// Values kept out of the table, and why each run still starts as fresh:
//   the keyboard's held byte and  reset_keyboard, which the scripted platform
//   a sequence cut off            calls on reset
//   the terminal probe, the size  set afresh by start_terminal before the
//   notice, the exit position     first frame
//   the console's output buffer   emptied by every flush
//   the shared sequence buffers   rewritten whole by locate_seq and color_seq
//   the main loop's countdown,    set at every entry of main_loop
//   bells and bar
//   the menu reader's title copy  freed by the next TITLE= line, which frees
//                                 only what it allocated itself
//   the month lengths of dates    February rewritten before every read
//   the code conversion tables    built once, the same for every run
//   the mouse's request, the      set afresh by start_mouse and
//   state file's name             read_menu_stack_environment at every start
#include "startup/process_state.h"

#include <cstring>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

// X(name) for every value, subsystem by subsystem.
#define PROCESS_VALUES(X)                                                                 \
    /* console */                                                                         \
    X(line_buffer) X(verbose_flag) X(base_column) X(base_row) X(last_second_read)         \
    X(no_colour) X(mouse_setting)                                                         \
    /* startup */                                                                         \
    X(menu_file_name) X(start_directory)                                                  \
    /* menu */                                                                            \
    X(menu_slots) X(menu_title) X(key_map) X(sleep_minutes) X(initial_page) X(exit_row)   \
    X(opened_menu_file_name) X(launch_file_path)                                          \
    /* screen */                                                                          \
    X(frame_colour) X(current_page) X(previous_time) X(current_time) X(chime_enabled)     \
    X(highlighted_slot) X(mouse_press_target) X(submenu_mode) X(idle_logout_minutes)      \
    /* clock */                                                                           \
    X(clock_character) X(clock_attribute_state)                                           \
    /* calendar */                                                                        \
    X(calendar_colour_1) X(calendar_colour_2) X(weekly_day_off) X(schedule_file_name)     \
    X(schedule_bytes_at_start)                                                            \
    X(today_record) X(holiday_year) X(holiday_codes) X(day_marks) X(cursor_year)          \
    X(cursor_month) X(cursor_day)

#define ENTRY(name) {#name, &name, sizeof name},
const ProcessValue process_values[] = {PROCESS_VALUES(ENTRY)};
#undef ENTRY

const int process_value_count = sizeof process_values / sizeof process_values[0];

namespace {

#define SIZE(name) +sizeof name
constexpr size_t TOTAL_SIZE = 0 PROCESS_VALUES(SIZE);
#undef SIZE

// The values as loaded. Every one of them is initialised by a constant, which
// the compiler does before any code of the program runs, this copy included.
struct Snapshot {
    unsigned char bytes[TOTAL_SIZE];
    Snapshot() {
        size_t at = 0;
        for (const ProcessValue& v : process_values) {
            memcpy(bytes + at, v.address, v.size);
            at += v.size;
        }
    }
};

const Snapshot loaded;

}  // namespace

void reset_process_state() {
    size_t at = 0;
    for (const ProcessValue& v : process_values) {
        memcpy(v.address, loaded.bytes + at, v.size);
        at += v.size;
    }
}
