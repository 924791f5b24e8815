// The program's readers answer what the menu file, the launch file and the
// blocks hold: the same code as the menu's, never a second program. The
// readers of the launch line and of a block keep nothing from one answer to
// the next and answer in this process; the others (the menu file read whole
// for a title, the settings for the launch file) answer in a forked copy of
// this process, so that each answer starts from the readers' first state.
// Windows makes no copies of a process: there the menu program answers,
// from the same readers.
#include <cstdlib>

#include "run/run.h"
#include "startup/startup.h"

namespace run {

#ifndef _WIN32
namespace {

struct Question {
    std::vector<std::string> words;   // as the program's command line: its name first
    int input;
    std::string terminal;
};

int answer(void* context) {
    Question* question = static_cast<Question*>(context);
    std::vector<char*> vector = as_vector(question->words);
    if (!question->terminal.empty()) setenv("RUXMENU_TERMINAL", question->terminal.c_str(), 1);
    return answer_wrapper_question(static_cast<int>(vector.size()) - 1, vector.data());
}

// The same question here: -1 when only a copy answers it. The terminal's
// finding is handed over as the copy gets it, and taken back after.
int answer_here(Question* question, char** text, size_t* length) {
    std::vector<char*> vector = as_vector(question->words);
    bool handed = !question->terminal.empty() && platform_environment("RUXMENU_TERMINAL") == nullptr;
    if (handed) setenv("RUXMENU_TERMINAL", question->terminal.c_str(), 1);
    int status = answer_question_in_memory(static_cast<int>(vector.size()) - 1, vector.data(), question->input, text, length);
    if (handed) unsetenv("RUXMENU_TERMINAL");
    return status;
}

}  // namespace
#endif

Answer ask(const std::vector<std::string>& question, int input, const std::string& terminal) {
    char* text = nullptr;
    size_t length = 0;
    Answer result;
#ifdef _WIN32
    (void)terminal;   // the console shows the words' Shift-JIS as they are
    std::vector<std::string> words = {current->program};
    words.insert(words.end(), question.begin(), question.end());
    std::vector<char*> vector = as_vector(words);
    result.status = platform_answer_from_program(current->program.c_str(), vector.data(), input, &text, &length);
#else
    Question asked{{"ruxmenu"}, input, terminal};
    asked.words.insert(asked.words.end(), question.begin(), question.end());
    result.status = answer_here(&asked, &text, &length);
    if (result.status < 0) result.status = platform_answer_in_copy(answer, &asked, input, &text, &length);
#endif
    if (text != nullptr) result.text.assign(text, length);
    free(text);
    return result;
}

std::string first_line(const std::string& text) {
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace run
