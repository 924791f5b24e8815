// The scripted platform of the unit tests and the fuzz targets: keys arrive
// at given moments of a fake clock, every byte written is captured, files are
// real files of the test's directory, and the end of the program comes back
// to the caller instead of ending the process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The fake clock starts at 2026-12-20 10:00:00.000 unless set.
void fake_set_clock(int year, int month, int day, int hour, int minute, int second,
                    int millisecond = 0);
long long fake_now_ms();               // milliseconds since the clock was set
void fake_keys(const std::string& bytes);            // bytes waiting now
void fake_key_at(long long at_ms, int byte);         // a byte arriving at at_ms
// Input at at_ms that brings no key (half a character).
void fake_no_key_at(long long at_ms);
// A typed character without a Shift-JIS form at at_ms (PLATFORM_NO_FORM).
void fake_unformed_key_at(long long at_ms);
// How long the clock may run on once the script is used up before input ends
// (which ends the program with code 1); one hour unless set. Counted afresh
// after every byte taken and in every run.
void fake_set_idle_limit(long long ms);

std::string fake_output();             // everything written so far (output flushed first)
void fake_clear_output();
int fake_write_calls();                // calls of platform_write so far
int fake_wait_calls();                 // waits with a non-zero timeout so far

// Runs body; returns the exit code the program ended with, or -1 when body returned.
int fake_run(void (*body)());
// Runs program_entry with these arguments (the program path first).
int fake_run_entry(const std::vector<std::string>& arguments);

// The terminal: not a terminal unless set (then no probe, no size check).
void fake_set_terminal(bool terminal, int columns = 80, int rows = 25);
// Whether ^Z can stop the program (platform_can_stop); true unless set.
void fake_set_can_stop(bool can_stop);
// The window becomes columns x rows at at_ms (a resize signal then), or only
// a continue after ^Z when both are 0.
void fake_resize_at(long long at_ms, int columns, int rows);
// How the fake terminal answers the probe's cursor reports.
enum FakeAnswer { ANSWER_NONE, ANSWER_UTF8_NARROW, ANSWER_UTF8_WIDE, ANSWER_SJIS };
void fake_set_probe_answer(FakeAnswer answer, int delay_ms = 5);
void fake_set_locale_form(int form);   // platform_output_form before any answer
int fake_output_form();
std::string fake_raw_output();   // bytes written past the conversion (the probe)
std::string fake_exit_bytes();   // what a signal handler would write now
void fake_set_environment(const std::string& name, const char* value);

// Lines the program wrote on standard error.
extern std::string fake_error_text;

// ---- for one process that runs many programs (unit tests, fuzz targets) ----

// Forgets the script, the output, the error text and the options below; the
// clock then reads origin_s (seconds since 1970, UTC) plus 0 ms. A byte the
// keyboard still holds from an earlier run is dropped.
void fake_reset(long long origin_s);
long long fake_epoch(int year, int month, int day, int hour, int minute, int second);
// Input does not end before the clock reaches ms, keys or not.
void fake_set_script_end(long long ms);
// Output beyond limit bytes is dropped and fake_output_cut() says so.
void fake_set_output_limit(size_t limit);
bool fake_output_cut();
const std::string& fake_output_view();   // fake_output without the copy
// Only relative names without ".." and the names allowed here are probed
// and opened: keeps a fuzzed name off /proc and devices.
void fake_confine_names(bool on);
void fake_allow_name(const char* name);
// The argument vector platform_arguments gives; program_entry with it.
void fake_set_arguments(int argc, char** argv);
int fake_run_entry(int argc, char** argv);
