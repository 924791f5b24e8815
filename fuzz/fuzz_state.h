// The program keeps its state in process-wide tables; a fuzz target runs many
// inputs in one process, so each input must start from the tables of a fresh
// start. fuzz_save_state takes them once, before the first input;
// fuzz_restore_state puts them back (from the table in
// startup/process_state.h) and frees what the last input allocated.

#pragma once

void fuzz_save_state();
void fuzz_restore_state();
