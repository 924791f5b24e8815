// The calendar tests' view of the screen model: 80 x 25 rows of cell bytes
// and of cell attributes, so a test can compare a block of the screen.
#include <string>
#include <vector>

#include "unit_screen_model.h"

namespace {

constexpr int COLUMNS = 80;
constexpr int ROWS = 25;

// '.' plain, '0'-'7' foreground 30-37, 'a'-'h' background 40-47, 'r' reverse.
char attribute_char(int code) {
    if (code == 7) return 'r';
    if (code >= 30 && code <= 37) return static_cast<char>('0' + code - 30);
    if (code >= 40 && code <= 47) return static_cast<char>('a' + code - 40);
    return '.';
}

}  // namespace

// The screen after bytes, one string of 80 bytes per row, row 1 first; '~'
// marks a cell that nothing wrote.
std::vector<std::string> render_text(const std::string& bytes) {
    ScreenModel model = model_of(bytes);
    std::vector<std::string> rows;
    for (int row = 1; row <= ROWS; ++row) rows.push_back(model.text(1, row, COLUMNS));
    return rows;
}

// The attribute of every cell after bytes, in the same layout as render_text.
std::vector<std::string> render_attributes(const std::string& bytes) {
    ScreenModel model = model_of(bytes);
    std::vector<std::string> rows;
    for (int row = 1; row <= ROWS; ++row) {
        std::string line;
        for (int column = 1; column <= COLUMNS; ++column)
            line += attribute_char(model.attribute_at(column, row));
        rows.push_back(line);
    }
    return rows;
}
