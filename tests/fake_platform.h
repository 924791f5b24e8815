// A scripted console for unit tests: keys arrive at given moments of a fake
// clock, every byte written is captured, and the end of the program comes back
// to the test instead of ending the process.
#pragma once

#include <string>
#include <vector>

// The fake clock starts at 2026-12-20 10:00:00.000 unless set.
void fake_set_clock(int year, int month, int day, int hour, int minute, int second,
                    int millisecond = 0);
long long fake_now_ms();               // milliseconds since the clock was set
void fake_keys(const std::string& bytes);            // bytes waiting now
void fake_key_at(long long at_ms, int byte);         // a byte arriving at at_ms
// Input at at_ms that brings no key (a character without a Shift-JIS form).
void fake_no_key_at(long long at_ms);
// How long the clock may run on once the script is used up before input ends
// (which ends the program with code 1); one hour unless set.
void fake_set_idle_limit(long long ms);

std::string fake_output();             // everything written so far (output flushed first)
void fake_clear_output();
int fake_write_calls();                // calls of platform_write so far
int fake_wait_calls();                 // waits with a non-zero timeout so far

// Runs body; returns the exit code the program ended with, or -1 when body returned.
int fake_run(void (*body)());
// Runs program_entry with these arguments (the program path first).
int fake_run_entry(const std::vector<std::string>& arguments);

// Lines the program wrote on standard error.
extern std::string fake_error_text;
