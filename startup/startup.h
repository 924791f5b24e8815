// Start-up: program entry, the command line and the setting keywords.
#pragma once

extern char* menu_file_name;
extern char* start_directory;

char* find_substring(const char* text, const char* pattern);
char* cut_to_directory(char* path);   // cut after the last '/'
void apply_setting(const char* text);
[[noreturn]] void program_entry(int argc, char** argv);
