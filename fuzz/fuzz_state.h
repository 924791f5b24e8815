// The program keeps its state in process-wide tables; a fuzz target runs many
// inputs in one process, so each input must start from the tables of a fresh
// start. fuzz_save_state takes them once, before the first input;
// fuzz_restore_state puts them back (from the table in
// startup/process_state.h) and frees what the last input allocated.

#pragma once

#include <cstddef>

void fuzz_save_state();
void fuzz_restore_state();

// Initialisation of a target that reads one file of the work directory: the
// name is removed at exit and the state taken.
void fuzz_prepare(const char* name);
// One input's frame: into the work directory, the platform reset to
// 2026-12-20 10:00:00 with this output limit, a new line buffer, verbose mode
// as asked; at the end back to the fresh state and out of the directory.
void fuzz_begin_input(size_t output_limit, int verbose);
void fuzz_end_input();
