// The program keeps its state in process-wide tables; a fuzz target runs many
// inputs in one process, so each input must start from the tables of a fresh
// start. fuzz_save_state takes them once, before the first input;
// fuzz_restore_state puts them back and frees what the last input allocated.
//
// Not reached from here, and why that is safe:
//   the menu reader's own title copy    freed by the next TITLE= line, which
//                                       frees only what it allocated itself
//   the main loop's countdown and bells set at every entry of main_loop
//   the keyboard's held byte            taken by fuzz_platform_reset
//   the console's output buffer         flushed by fuzz_platform_reset
//   the month lengths of dates.cpp      February rewritten before every read
#pragma once

void fuzz_save_state();
void fuzz_restore_state();
