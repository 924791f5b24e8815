// Snapshot and restore of every exported table of the program.
#include "fuzz/fuzz_state.h"

#include <sanitizer/allocator_interface.h>

#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "clock/clock.h"
#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

struct Saved {
    char* line_buffer;
    int16_t verbose_flag, base_column, base_row;
    MenuSlot menu_slots[MENU_SLOT_COUNT];
    const char* menu_title;
    char key_map[KEY_SLOT_COUNT + 1];
    int16_t sleep_minutes;
    uint16_t initial_page, exit_row;
    const char* opened_menu_file_name;
    char* launch_file_path;
    char* menu_file_name;
    char* start_directory;
    int16_t frame_colour;
    uint16_t current_page;
    char previous_time[12], current_time[12];
    unsigned char clock_character[2];
    int16_t clock_attribute_state;
    int16_t calendar_colour_1, calendar_colour_2;
    unsigned char weekly_day_off[8];
    char* schedule_file_name;
    DateRecord today_record;
    int holiday_year;
    unsigned char holiday_codes[12 * 31];
    unsigned char day_marks[12 * 31];
    int16_t cursor_year, cursor_month, cursor_day;
};

Saved saved;
bool taken = false;

// Frees a pointer that a run put in place of the saved one, when it is heap
// memory (a static default or a name from the harness is left alone).
template <typename T>
void free_changed(T* now, T* before) {
    if (now != before && now != nullptr && __sanitizer_get_ownership(now))
        free(const_cast<void*>(static_cast<const void*>(now)));
}

}  // namespace

#define SAVE(name) memcpy(&saved.name, &name, sizeof name)
#define RESTORE(name) memcpy(&name, &saved.name, sizeof name)

void fuzz_save_state() {
    SAVE(line_buffer);
    SAVE(verbose_flag);
    SAVE(base_column);
    SAVE(base_row);
    SAVE(menu_slots);
    SAVE(menu_title);
    SAVE(key_map);
    SAVE(sleep_minutes);
    SAVE(initial_page);
    SAVE(exit_row);
    SAVE(opened_menu_file_name);
    SAVE(launch_file_path);
    SAVE(menu_file_name);
    SAVE(start_directory);
    SAVE(frame_colour);
    SAVE(current_page);
    SAVE(previous_time);
    SAVE(current_time);
    SAVE(clock_character);
    SAVE(clock_attribute_state);
    SAVE(calendar_colour_1);
    SAVE(calendar_colour_2);
    SAVE(weekly_day_off);
    SAVE(schedule_file_name);
    SAVE(today_record);
    SAVE(holiday_year);
    SAVE(holiday_codes);
    SAVE(day_marks);
    SAVE(cursor_year);
    SAVE(cursor_month);
    SAVE(cursor_day);
    taken = true;
}

void fuzz_restore_state() {
    if (!taken) abort();
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        free_changed(menu_slots[i].label, saved.menu_slots[i].label);
        free_changed(menu_slots[i].option_prompt, saved.menu_slots[i].option_prompt);
    }
    free_changed(launch_file_path, saved.launch_file_path);
    free_changed(schedule_file_name, saved.schedule_file_name);
    free_changed(line_buffer, saved.line_buffer);
    RESTORE(line_buffer);
    RESTORE(verbose_flag);
    RESTORE(base_column);
    RESTORE(base_row);
    RESTORE(menu_slots);
    RESTORE(menu_title);
    RESTORE(key_map);
    RESTORE(sleep_minutes);
    RESTORE(initial_page);
    RESTORE(exit_row);
    RESTORE(opened_menu_file_name);
    RESTORE(launch_file_path);
    RESTORE(menu_file_name);
    RESTORE(start_directory);
    RESTORE(frame_colour);
    RESTORE(current_page);
    RESTORE(previous_time);
    RESTORE(current_time);
    RESTORE(clock_character);
    RESTORE(clock_attribute_state);
    RESTORE(calendar_colour_1);
    RESTORE(calendar_colour_2);
    RESTORE(weekly_day_off);
    RESTORE(schedule_file_name);
    RESTORE(today_record);
    RESTORE(holiday_year);
    RESTORE(holiday_codes);
    RESTORE(day_marks);
    RESTORE(cursor_year);
    RESTORE(cursor_month);
    RESTORE(cursor_day);
}
