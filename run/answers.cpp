// The program's readers answer what the menu file, the launch file and the
// blocks hold: the same code as the menu's, run in a forked copy of this
// process so that each answer starts from the reader's first state and no
// second program is started. Windows makes no copies of a process: there
// the menu program answers, from the same readers.
#include <cstdlib>

#include "run/run.h"
#include "startup/startup.h"

namespace run {

#ifndef _WIN32
namespace {

struct Question {
    std::vector<std::string> words;
    std::string terminal;
};

int answer(void* context) {
    Question* question = static_cast<Question*>(context);
    std::vector<std::string> words = {"ruxmenu"};
    words.insert(words.end(), question->words.begin(), question->words.end());
    std::vector<char*> vector = as_vector(words);
    if (!question->terminal.empty()) setenv("RUXMENU_TERMINAL", question->terminal.c_str(), 1);
    return answer_wrapper_question(static_cast<int>(words.size()), vector.data());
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
    Question asked{question, terminal};
    result.status = platform_answer_in_copy(answer, &asked, input, &text, &length);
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
