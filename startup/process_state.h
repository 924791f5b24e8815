// Every process-wide value of the program in one table, so that a process
// that runs the program many times (the unit tests, the fuzz targets) starts
// each run from the values of a fresh start.
#pragma once

#include <cstddef>

struct ProcessValue {
    const char* name;
    void* address;
    size_t size;
};

extern const ProcessValue process_values[];
extern const int process_value_count;

// Puts every value of the table back as it was when the program was loaded.
// Memory that a run allocated is not freed (its owner may still point to it).
void reset_process_state();
