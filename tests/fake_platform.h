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

// The terminal: not a terminal unless set (then no probe, no size check).
void fake_set_terminal(bool terminal, int columns = 80, int rows = 25);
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
