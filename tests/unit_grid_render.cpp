// A tiny terminal for the calendar tests: applies cursor and colour sequences
// to an 80 x 25 screen and records each cell's byte and attribute.
#include <cctype>
#include <string>
#include <vector>

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;

// '.' plain, '0'-'7' foreground 30-37, 'a'-'h' background 40-47, '*' both, 'r' reverse.
char attribute_char(int foreground, int background, bool reverse) {
    if (reverse) return 'r';
    if (foreground && background) return '*';
    if (foreground) return static_cast<char>('0' + foreground - 30);
    if (background) return static_cast<char>('a' + background - 40);
    return '.';
}

void apply_attribute(int code, int& foreground, int& background, bool& reverse) {
    if (code == 0) foreground = background = 0, reverse = false;
    else if (code == 7) reverse = true;
    else if (code >= 30 && code <= 37) foreground = code;
    else if (code >= 40 && code <= 47) background = code;
}

void render(const std::string& bytes, std::vector<std::string>& text,
            std::vector<std::string>& attributes) {
    text.assign(ROWS, std::string(COLUMNS, '~'));
    attributes.assign(ROWS, std::string(COLUMNS, '.'));
    int row = 1, column = 1, foreground = 0, background = 0;
    bool reverse = false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            std::vector<int> numbers{0};
            for (i += 2; i < bytes.size() && (isdigit(bytes[i]) || bytes[i] == ';'); ++i) {
                if (bytes[i] == ';') numbers.push_back(0);
                else numbers.back() = numbers.back() * 10 + (bytes[i] - '0');
            }
            if (i < bytes.size() && bytes[i] == 'H' && numbers.size() == 2)
                row = numbers[0], column = numbers[1];
            if (i < bytes.size() && bytes[i] == 'm')
                for (int code : numbers) apply_attribute(code, foreground, background, reverse);
        } else if (c == '\r') {
            column = 1;
        } else if (c == '\n') {
            ++row;
        } else {
            if (row >= 1 && row <= ROWS && column >= 1 && column <= COLUMNS) {
                text[row - 1][column - 1] = static_cast<char>(c);
                attributes[row - 1][column - 1] = attribute_char(foreground, background, reverse);
            }
            ++column;
        }
    }
}

}  // namespace

// The screen after bytes, one string of 80 bytes per row, row 1 first; '~'
// marks a cell that nothing wrote.
std::vector<std::string> render_text(const std::string& bytes) {
    std::vector<std::string> text, attributes;
    render(bytes, text, attributes);
    return text;
}

// The attribute of every cell after bytes, in the same layout as render_text.
std::vector<std::string> render_attributes(const std::string& bytes) {
    std::vector<std::string> text, attributes;
    render(bytes, text, attributes);
    return attributes;
}
