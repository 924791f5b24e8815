// The program's readers answer what the menu file, the launch file and the
// blocks hold: the same code as the menu's, run in a forked copy of this
// process so that each answer starts from the reader's first state and no
// second program is started.
#include <cstdlib>

#include "run/run.h"
#include "startup/startup.h"

namespace run {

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

Answer ask(const std::vector<std::string>& question, int input, const std::string& terminal) {
    Question asked{question, terminal};
    char* text = nullptr;
    size_t length = 0;
    Answer result;
    result.status = platform_answer_in_copy(answer, &asked, input, &text, &length);
    if (text != nullptr) result.text.assign(text, length);
    free(text);
    return result;
}

std::string first_line(const std::string& text) {
    size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

}  // namespace run
