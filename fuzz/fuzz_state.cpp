// Back to a fresh start between inputs: the program's table of process-wide
// values (startup/process_state.h), and the memory the last input allocated.
#include "fuzz/fuzz_state.h"

#include <sanitizer/allocator_interface.h>

#include <cstdlib>
#include <cstring>

#include "calendar/calendar.h"
#include "console/console.h"
#include "menu/menu.h"
#include "fuzz/fuzz_platform.h"
#include "startup/process_state.h"
#include "startup/startup.h"

namespace {

bool taken = false;

// Frees a pointer that a run put in place of the fresh one, when it is heap
// memory (a static default or a name from the harness is left alone).
template <typename T>
void free_changed(T* before, T* fresh) {
    if (before != fresh && before != nullptr && __sanitizer_get_ownership(before))
        free(const_cast<void*>(static_cast<const void*>(before)));
}

}  // namespace

void fuzz_save_state() { taken = true; }

void fuzz_restore_state() {
    if (!taken) abort();
    MenuSlot slots[MENU_SLOT_COUNT];
    memcpy(slots, menu_slots, sizeof slots);
    char* launch = launch_file_path;
    char* schedule = schedule_file_name;
    char* line = line_buffer;
    char* directory = start_directory;
    reset_process_state();
    for (int i = 0; i < MENU_SLOT_COUNT; ++i) {
        free_changed(slots[i].label, menu_slots[i].label);
        free_changed(slots[i].option_prompt, menu_slots[i].option_prompt);
    }
    free_changed(launch, launch_file_path);
    free_changed(schedule, schedule_file_name);
    free_changed(line, line_buffer);
    free_changed(directory, start_directory);
}

void fuzz_prepare(const char* name) {
    fuzz_enter();
    fuzz_remove_at_exit(name);
    fuzz_save_state();
    fuzz_leave();
}

void fuzz_begin_input(size_t output_limit, int verbose) {
    fuzz_enter();
    fuzz_platform_reset(fuzz_epoch(2026, 12, 20, 10, 0, 0));
    fuzz_set_output_limit(output_limit);
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    verbose_flag = static_cast<int16_t>(verbose);
}

void fuzz_end_input() {
    fuzz_restore_state();
    fuzz_leave();
}
