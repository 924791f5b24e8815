// The commands of one entry, for the wrapper that carries the choice out.
// The labels are found piece by piece as read_menu_file finds them, so that
// the block that runs is always the one of the entry the screen showed.
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "menu/menu.h"

namespace {

constexpr int READ_BOUND = 100;   // the reader's pieces of at most 99 bytes

struct Bytes {
    char* data = nullptr;
    size_t length = 0;
    size_t capacity = 0;
};

bool append(Bytes* bytes, const char* text, size_t count) {
    if (bytes->length + count > bytes->capacity) {
        size_t capacity = bytes->capacity * 2 + count + 256;
        char* grown = static_cast<char*>(realloc(bytes->data, capacity));
        if (grown == nullptr) return false;
        bytes->data = grown;
        bytes->capacity = capacity;
    }
    memcpy(bytes->data + bytes->length, text, count);
    bytes->length += count;
    return true;
}

// "REM" in any case, then a blank, a tab or the line's end: sh never sees it.
bool is_rem_line(const char* line, size_t length) {
    if (length < 3 || upper_byte(line[0]) != 'R' || upper_byte(line[1]) != 'E' ||
        upper_byte(line[2]) != 'M')
        return false;
    return length == 3 || line[3] == ' ' || line[3] == '\t' || line[3] == '\n';
}

bool has_command(const char* line, size_t length) {
    for (size_t i = 0; i < length; i++)
        if (line[i] != ' ' && line[i] != '\t' && line[i] != '\n') return true;
    return false;
}

bool is_label_character(int c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

enum Phase { SEEKING, LABEL_LINE, COLLECTING, DONE };

struct Search {
    int wanted;            // a slot, or SLEEP_LABEL
    bool numbered;         // the block keeps the file's line numbers
    long lines_read;       // whole lines of the file read so far
    bool entry_seen;       // the first label of the slot defines the entry
    Phase phase;
    bool line_dropped;     // a label inside the line: it belongs to no block
    Bytes line;            // the file's bytes of the line being read
    Bytes block;
    bool commands;
    bool found;
};

// Whether this piece starts the wanted block: the first label of an entry,
// or each ":_SLEEP n" with n > 0, as the last one sets the countdown.
bool starts_block(Search* s, const char* piece, int slot) {
    if (slot != s->wanted) return false;
    if (slot == SLEEP_LABEL) return decimal_value(piece + 8) > 0;
    if (s->entry_seen) return false;
    s->entry_seen = true;
    return true;
}

// A whole line read while collecting: kept unless it is a REM line, which
// leaves an empty line when the block keeps the file's line numbers.
bool end_line(Search* s) {
    bool kept = true;
    if (s->phase == COLLECTING && !s->line_dropped) {
        if (!is_rem_line(s->line.data, s->line.length)) {
            kept = append(&s->block, s->line.data, s->line.length);
            s->commands = s->commands || has_command(s->line.data, s->line.length);
        } else if (s->numbered && s->line.length > 0 && s->line.data[s->line.length - 1] == '\n') {
            kept = append(&s->block, "\n", 1);
        }
    }
    s->lines_read++;
    s->line.length = 0;
    s->line_dropped = false;
    if (s->phase == LABEL_LINE) s->phase = COLLECTING;
    return kept;
}

// One piece of the reader and the file's own bytes of it; false without memory.
bool take_piece(Search* s, const char* piece, const char* source, bool line_start) {
    int slot = label_slot(piece);
    // Any label line ends a block; inside a line only what the reader takes for one.
    bool label = slot != NO_SLOT || (line_start && piece[0] == ':' &&
                                     is_label_character(static_cast<unsigned char>(piece[1])));
    if ((s->phase == COLLECTING || s->phase == LABEL_LINE) && label) {
        s->line_dropped = true;
        s->phase = s->wanted == SLEEP_LABEL ? SEEKING : DONE;
    }
    if (s->phase == COLLECTING && !append(&s->line, source, strlen(source))) return false;
    if (slot != NO_SLOT && starts_block(s, piece, slot)) {
        s->phase = LABEL_LINE;
        s->block.length = 0;
        s->commands = false;
        s->found = true;
        // An empty line for each line up to the label's, which is line lines_read + 1.
        for (long i = 0; s->numbered && i <= s->lines_read; i++)
            if (!append(&s->block, "\n", 1)) return false;
    }
    return true;
}

int wanted_slot(const char* key) {
    if (compare_text(key, "_SLEEP") == 0) return SLEEP_LABEL;
    if (key[0] == '\0' || key[1] != '\0') return NO_SLOT;
    return key_to_index(static_cast<unsigned char>(key[0]));
}

}  // namespace

int find_entry_block(const char* name, const char* key, bool numbered, char** block, size_t* length,
                     bool* utf8) {
    Search s{wanted_slot(key), numbered, 0, false, SEEKING, false, {}, {}, false, false};
    if (s.wanted == NO_SLOT) return BLOCK_NO_ENTRY;
    TextFile* file = open_text_file(name);
    if (file == nullptr) return BLOCK_FAILED;
    char piece[READ_BOUND];
    bool ok = true;
    bool line_start = true;
    while (ok && s.phase != DONE && read_text_line(piece, READ_BOUND, file) != nullptr) {
        const char* source = text_file_source(file);
        ok = take_piece(&s, piece, source != nullptr ? source : piece, line_start);
        line_start = strchr(piece, '\n') != nullptr;
        if (ok && line_start) ok = end_line(&s);
    }
    if (ok && !line_start) ok = end_line(&s);   // the last line, without its line feed
    *utf8 = text_file_source(file) != nullptr;
    close_text_file(file);
    free(s.line.data);
    int result = !ok ? BLOCK_FAILED : !s.found ? BLOCK_NO_ENTRY : !s.commands ? BLOCK_EMPTY : BLOCK_FOUND;
    if (result != BLOCK_FOUND) {
        free(s.block.data);
        return result;
    }
    *block = s.block.data;
    *length = s.block.length;
    return BLOCK_FOUND;
}
