// Start-up: program entry, the command line and the setting keywords.
#pragma once

extern char* menu_file_name;
extern char* start_directory;

char* find_substring(const char* text, const char* pattern);
char* cut_to_directory(char* path);   // cut after the last '/'
void apply_setting(const char* text);
// --help or --version alone on the command line: prints the answer, true.
bool answer_information_request(int argc, char** argv);
[[noreturn]] void program_entry(int argc, char** argv);
