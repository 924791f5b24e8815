// Expected bytes of the real program's screen, built from the product's own
// names for positions and attributes (base point 0, 0).
#pragma once

#include <string>

#include "screen/screen.h"

inline std::string two_digits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10 % 10)) + static_cast<char>('0' + n % 10);
}
// ESC [ rr ; cc H and ESC [ nn m, as locate_seq and color_seq write them.
inline std::string move_to(int column, int row) {
    return "\x1b[" + two_digits(row) + ";" + two_digits(column) + "H";
}
inline std::string attr_seq(int code) { return "\x1b[" + two_digits(code) + "m"; }

const std::string SECONDS_CELL = move_to(SECONDS_COLUMN, SECONDS_ROW);   // two digits follow
const std::string KEY_CELL = move_to(KEY_CELL_COLUMN, KEY_CELL_ROW);     // every key moves here first
// What an ending without a choice writes last: attributes reset, the cursor
// shown, on the frame's bottom row and then below it.
const std::string EXIT_BELOW_FRAME =
    attr_seq(ATTR_NORMAL) + "\x1b[?25h\x1b[" + std::to_string(FRAME_BOTTOM) + ";1H\r\n";
