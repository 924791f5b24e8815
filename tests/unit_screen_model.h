// A small terminal for tests: replays captured output into a grid of cells,
// so tests can ask what shows where and in which attribute.
#pragma once

#include <cctype>
#include <string>
#include <vector>

#include "console/console.h"

// The bytes the console writes for a cursor move and for an attribute, so that
// expectations are built from the same named positions as the screen.
inline std::string move_to(int column, int row) { return locate_seq(column, row); }
inline std::string attr_seq(int code) { return color_seq(code); }

struct ModelCell {
    unsigned char byte = 0;   // 0: never written
    int attribute = -1;       // the last attribute code in force when written
};

struct ScreenModel {
    static constexpr int COLUMNS = 200;
    static constexpr int ROWS = 60;
    std::vector<ModelCell> cells = std::vector<ModelCell>(COLUMNS * ROWS);
    int column = 1;
    int row = 1;
    int attribute = -1;
    int bells = 0;
    int attribute_sequences = 0;

    ModelCell* at(int c, int r) {
        if (c < 1 || c > COLUMNS || r < 1 || r > ROWS) return nullptr;
        return &cells[(r - 1) * COLUMNS + (c - 1)];
    }
    const ModelCell* at(int c, int r) const {
        return const_cast<ScreenModel*>(this)->at(c, r);
    }

    // The bytes shown from (c, r) on; cells never written read as '~'.
    std::string text(int c, int r, int length) const {
        std::string s;
        for (int i = 0; i < length; ++i) {
            const ModelCell* cell = at(c + i, r);
            s += (cell == nullptr || cell->byte == 0) ? '~' : static_cast<char>(cell->byte);
        }
        return s;
    }
    int attribute_at(int c, int r) const {
        const ModelCell* cell = at(c, r);
        return cell == nullptr ? -2 : cell->attribute;
    }
};

inline void model_sequence(ScreenModel& m, const std::string& parameters, char final_byte) {
    if (final_byte == 'H') {
        size_t semicolon = parameters.find(';');
        m.row = std::stoi(parameters.substr(0, semicolon));
        m.column = std::stoi(parameters.substr(semicolon + 1));
    } else if (final_byte == 'm') {
        m.attribute = parameters.empty() ? 0 : std::stoi(parameters);
        ++m.attribute_sequences;
    }
}

// Replays bytes onto the model: cursor and attribute sequences, BS, CR, LF and
// BEL act; every other byte takes one column.
inline ScreenModel& model_write(ScreenModel& m, const std::string& bytes) {
    for (size_t i = 0; i < bytes.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
            size_t end = i + 2;
            while (end < bytes.size() && (isdigit(static_cast<unsigned char>(bytes[end])) ||
                                          bytes[end] == ';'))
                ++end;
            if (end < bytes.size()) model_sequence(m, bytes.substr(i + 2, end - i - 2), bytes[end]);
            i = end;
        } else if (c == 0x08) {
            --m.column;
        } else if (c == '\r') {
            m.column = 1;
        } else if (c == '\n') {
            ++m.row;
        } else if (c == 0x07) {
            ++m.bells;
        } else {
            if (ModelCell* cell = m.at(m.column, m.row)) *cell = ModelCell{c, m.attribute};
            ++m.column;
        }
    }
    return m;
}

inline ScreenModel model_of(const std::string& bytes) {
    ScreenModel m;
    model_write(m, bytes);
    return m;
}

// Every occurrence of needle in hay, by position.
inline std::vector<size_t> find_all(const std::string& hay, const std::string& needle) {
    std::vector<size_t> found;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        found.push_back(p);
    return found;
}
