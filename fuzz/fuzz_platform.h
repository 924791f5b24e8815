// The platform under the fuzz targets: the scripted platform of the unit tests
// (tests/fake_platform.h) with a reset so that one process can run millions
// of inputs, output bounded, names confined, and a work directory.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Forgets the script, the output and the clock; the clock then reads
// origin_s (seconds since 1970, UTC) plus 0 ms.
void fuzz_platform_reset(long long origin_s);
long long fuzz_epoch(int year, int month, int day, int hour, int minute, int second);

void fuzz_key_at(long long at_ms, int byte);   // in order of at_ms
long long fuzz_now_ms();
// How long the clock may run on after the script before input ends (code 1):
// after its last key, or after ms when that is later (the clock ticks on
// without keys to the script's end).
void fuzz_set_idle_limit(long long ms);
void fuzz_set_script_end(long long ms);

// Output beyond limit bytes is dropped and fuzz_output_cut() says so.
void fuzz_set_output_limit(size_t limit);
const std::string& fuzz_output();   // flushes first
bool fuzz_output_cut();
extern std::string& fuzz_error_text;

// Names the program may probe: relative names without "..", and the ones
// allowed here. Keeps a fuzzed name off /proc and devices that would block.
void fuzz_allow_name(const char* name);

// Runs body; the exit code it ended the program with, or -1 when it returned.
int fuzz_run(void (*body)());
// The argument vector program_entry sees; kept until the next call.
void fuzz_set_arguments(int argc, char** argv);
int fuzz_run_entry(int argc, char** argv);

// A directory of this process's own under $FUZZ_WORK_ROOT, else /dev/shm (the
// launch files stay off the disk) or /tmp; removed at exit
// with the files named here. The program runs in it, between fuzz_enter and
// fuzz_leave: libFuzzer's own relative paths still mean the caller's
// directory, except an artifact written by a crash during a run, which lands
// in the work directory unless -artifact_prefix is absolute.
const char* fuzz_work_directory();
void fuzz_enter();
void fuzz_leave();
void fuzz_remove_at_exit(const char* name);
void fuzz_write_file(const char* name, const void* data, size_t size);

// A broken rule: names it on standard error and aborts, which libFuzzer
// reports as a crash with the input that did it.
void fuzz_require(bool ok, const char* rule);

// The lines of a text file as the text-file reader gives them, modelled apart
// from it: CR dropped, Ctrl-Z ends, pieces of at most 99 bytes, each cut at
// its line feed and (being a C string) at a NUL byte.
std::vector<std::string> fuzz_text_pieces(const void* data, size_t size);
