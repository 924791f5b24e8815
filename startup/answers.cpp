// The wrapper's questions, answered by the program's own readers so that the
// two never disagree about what the user chose. Each answer goes to standard
// output and nothing reaches the screen:
//   --menu-file ARGS...         the menu file named (0), or the default (3)
//   --launch-path ARGS...       the launch file a G= chose (0), or the default (3)
//   --launch-line MENUFILE      the launch line on standard input taken apart
//                               (the option words for the terminal RUXMENU_TERMINAL names)
//   --block MENUFILE KEY        the commands of an entry
//   --numbered-block MENUFILE KEY  the same, line n of it line n of the file
//   --entry-title MENUFILE KEY  the title of an entry (0), or none for the key (2)
// Status 1: a write failed or the menu file cannot be read (with a message).
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "menu/menu.h"
#include "screen/screen.h"
#include "startup/startup.h"

namespace {

constexpr int ANSWER_DEFAULT = 3;      // no word or setting chose it
constexpr int LINE_NO_ENTRY = 3;       // no menu file and key in the line
constexpr int LINE_REFUSED = 4;        // longer than the program writes, or a NUL byte
constexpr int OPTION_ROOM = 300;       // a key, the option text, the blanks and line ends

int answer_input = 0;                  // where the launch line is read from

// Closes the answer; status, or 1 with a message when it did not all go out.
int finish(int status) {
    int error = finish_answer();
    if (error == 0) return status;
    char message[512];
    format_text(message, sizeof message, own_text_in_locale("ruxmenu: cannot write the answer: %s"),
                platform_error_reason(error));
    platform_error(message);
    return 1;
}

int answer_line(const char* text, int status) {
    answer_bytes(text, strlen(text));
    answer_bytes("\n", 1);
    return finish(status);
}

int answer_menu_file(int argc, char** argv) {
    const char* named = nullptr;
    for (int i = 1; i < argc; ++i)
        if (is_menu_file_word(argv[i])) named = argv[i];
    return answer_line(named != nullptr ? named : default_menu_file, named != nullptr ? 0 : ANSWER_DEFAULT);
}

int answer_launch_path(int argc, char** argv) {
    bool chosen = read_launch_settings(argc, argv);
    return answer_line(launch_file_path, chosen ? 0 : ANSWER_DEFAULT);
}

// The menu file name as a launch line holds it: each "\n" written as CR LF.
char* name_in_line(const char* name) {
#ifdef _WIN32
    return cmd_file_name(name);   // the Windows program writes the form cmd.exe takes
#else
    size_t length = strlen(name);
    char* form = static_cast<char*>(malloc(2 * length + 1));
    if (form == nullptr) return nullptr;
    char* out = form;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '\n') *out++ = '\r';
        *out++ = *p;
    }
    *out = '\0';
    return form;
#endif
}

// Standard input, up to bound bytes; the count, or -1 past the bound.
long read_input(char* text, long bound) {
    long count = 0;
    for (;;) {
        int got = platform_read_file(answer_input, text + count, static_cast<int>(bound + 1 - count));
        if (got <= 0) break;
        count += got;
        if (count > bound) return -1;
    }
    return count;
}

// Words split at blanks, one a line: the first (the key) as it is, the
// option words converted from Shift-JIS for the terminal they were typed in.
void answer_words(const char* text, long length) {
    bool first = true;
    start_typed_answer_text();
    for (long i = 0; i < length;) {
        if (text[i] == ' ') {
            i++;
            continue;
        }
        long end = i;
        while (end < length && text[end] != ' ') end++;
        if (first) answer_bytes(text + i, static_cast<size_t>(end - i));
        else answer_text(text + i, static_cast<size_t>(end - i));
        answer_bytes("\n", 1);
        first = false;
        i = end;
    }
}

bool names_menu(const char* line, const char* form, long form_length) {
    return strncmp(line, form, static_cast<size_t>(form_length)) == 0 && line[form_length] == ' ';
}

// Where the launch line starts: past lines of blanks (the screen saver's line
// follows an empty one), unless the menu file's name itself begins there
// with a line feed. *named: the line begins with the name and a blank.
long find_line(const char* text, long length, const char* form, bool* named) {
    long form_length = static_cast<long>(strlen(form));
    long start = 0;
    *named = names_menu(text, form, form_length);
    for (long i = 0; !*named && i < length && (text[i] == ' ' || text[i] == '\r' || text[i] == '\n'); i++) {
        if (text[i] != '\n') continue;
        start = i + 1;
        *named = names_menu(text + start, form, form_length);
    }
    return *named ? start + form_length + 1 : start;
}

// The line read into text (room for bound bytes and a NUL), form the menu
// file's name as the line holds it: "m" alone when the line names that menu
// (the name kept whole, CR and line feeds included), else "m" and the line's
// first word; then the key and the option words, one a line.
int answer_read_line(const char* form, char* text, long bound) {
    long length = read_input(text, bound);
    if (length < 0 || memchr(text, '\0', static_cast<size_t>(length)) != nullptr) return finish(LINE_REFUSED);
    text[length] = '\0';
    bool named = false;
    long rest = find_line(text, length, form, &named);
    long end = rest;
    while (end < length && text[end] != '\n') end++;
    if (end > rest && text[end - 1] == '\r') end--;
    long word_end = rest;
    while (!named && word_end < end && text[word_end] != ' ') word_end++;
    answer_bytes("m", 1);
    if (!named) {
        if (word_end == rest) return finish(LINE_NO_ENTRY);
        answer_bytes(text + rest, static_cast<size_t>(word_end - rest));
        rest = word_end;
    }
    answer_bytes("\n", 1);
    long key = rest;
    while (key < end && text[key] == ' ') key++;
    if (key == end) return finish(LINE_NO_ENTRY);
    answer_words(text + rest, end - rest);
    return finish(0);
}

int answer_launch_line(const char* menu) {
    char* form = name_in_line(menu);
    long bound = form != nullptr ? static_cast<long>(strlen(form)) + OPTION_ROOM : 0;
    char* text = form != nullptr ? static_cast<char*>(malloc(static_cast<size_t>(bound) + 1)) : nullptr;
    if (text == nullptr)
        fail_program(own_text_in_locale("cannot allocate the launch line"), nullptr, ENOMEM);
    int status = answer_read_line(form, text, bound);
    free(text);
    free(form);
    return status;
}

int answer_block(const char* menu, const char* key, bool numbered) {
    char* block = nullptr;
    size_t length = 0;
    bool utf8 = false;
    int found = find_entry_block(menu, key, numbered, &block, &length, &utf8);
    if (found == BLOCK_FAILED) {
        char message[1024];
        format_text(message, sizeof message, own_text_in_locale("ruxmenu: cannot read the menu file %s"),
                    menu);
        platform_error(message);
        return 1;
    }
    if (found == BLOCK_FOUND) {
        start_answer_text(utf8);
        answer_text(block, length);
        free(block);
    }
    return finish(found);
}

// The title as the menu shows it, in the encoding of the terminal that
// RUXMENU_TERMINAL names (the line goes below the entry's output there),
// else in the locale's codeset: the reader holds every label in Shift-JIS,
// whatever the file's own encoding.
int answer_entry_title(const char* menu, const char* key) {
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));   // the reader's scratch
    if (line_buffer == nullptr) fail_program("cannot allocate", "the line buffer", ENOMEM);
    if (read_menu_file(menu) != 0) {
        char message[1024];
        format_text(message, sizeof message, "%s %s", own_text_in_locale("ruxmenu: cannot read the menu file"), menu);
        platform_error(message);
        return 1;
    }
    const char* title = entry_title(key);
    if (title == nullptr) return finish(BLOCK_NO_ENTRY);
    start_typed_answer_text();
    answer_text(title, strlen(title));
    answer_bytes("\n", 1);
    return finish(0);
}

}  // namespace

int answer_question_in_memory(int argc, char** argv, int input, char** text, size_t* length) {
    bool launch_line = argc == 3 && compare_text(argv[1], "--launch-line") == 0;
    bool numbered = argc == 4 && compare_text(argv[1], "--numbered-block") == 0;
    bool block = numbered || (argc == 4 && compare_text(argv[1], "--block") == 0);
    if (!launch_line && !block) return -1;
    begin_answer_in_memory();
    answer_input = input;
    int status = launch_line ? answer_launch_line(argv[2]) : answer_block(argv[2], argv[3], numbered);
    answer_input = 0;
    int error = take_answer_in_memory(text, length);
    return error == 0 ? status : 1;
}

int answer_wrapper_question(int argc, char** argv) {
    if (argc < 2) return -1;
    const char* question = argv[1];
    bool menu_file = compare_text(question, "--menu-file") == 0;
    bool launch_path = compare_text(question, "--launch-path") == 0;
    bool launch_line = compare_text(question, "--launch-line") == 0 && argc == 3;
    bool numbered = compare_text(question, "--numbered-block") == 0 && argc == 4;
    bool block = (compare_text(question, "--block") == 0 && argc == 4) || numbered;
    bool title = compare_text(question, "--entry-title") == 0 && argc == 4;
    if (!menu_file && !launch_path && !launch_line && !block && !title) return -1;
    begin_answer();
    if (menu_file) return answer_menu_file(argc - 1, argv + 1);
    if (launch_path) return answer_launch_path(argc - 1, argv + 1);
    if (launch_line) return answer_launch_line(argv[2]);
    if (title) return answer_entry_title(argv[2], argv[3]);
    return answer_block(argv[2], argv[3], numbered);
}
