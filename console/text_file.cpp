// Text files as the DOS text mode gave them: CR bytes vanish, Ctrl-Z ends the
// file, and written line feeds become CR LF. The bytes come and go through
// the platform's file operations; a UTF-8 file is converted to CP932 here.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "console/terminal_encoding.h"

// ---- text mode, with UTF-8 files read as Shift-JIS ----

constexpr int SNIFF_SIZE = 65536;   // bytes that decide a file's encoding
constexpr int PIECE_BOUND = 100;    // the longest piece the readers ask for
constexpr int NOT_READ = -2;

struct TextFile {
    int handle;
    bool ended;       // a Ctrl-Z byte, the end of the data or the byte bound
    bool utf8;        // every character is converted to CP932 on its way in
    bool trace;       // verbose notes: the encoding, unconvertible characters
    const char* name; // for the note on the encoding, given at the first line
    long long budget; // raw bytes still allowed, or -1 for no bound
    int line;         // number of the line being read, from 1
    int noted_line;   // the line already named by a note
    int placeholder_line;   // the latest line where a placeholder stands for a character
    int pushed;       // a byte read ahead, or NOT_READ
    unsigned char carried;   // second byte of a character cut by a piece end
    bool has_carried;
    long long offset;        // bytes of the file before raw[0]
    int raw_next, raw_end;
    unsigned char raw[SNIFF_SIZE];
    // The file's own bytes of the latest piece (UTF-8 files), for file names.
    char source[4 * PIECE_BOUND + 4];
    int source_length;
};

namespace {

bool has_byte_order_mark(const unsigned char* bytes, int count) {
    return count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF;
}

// UTF-8: a byte order mark, or valid UTF-8 with at least one multi-byte
// character; a character cut by the end of the bytes is no fault.
bool looks_like_utf8(const unsigned char* bytes, int count) {
    if (has_byte_order_mark(bytes, count)) return true;
    bool multi_byte = false;
    for (int i = 0; i < count;) {
        int length = utf8_character_length(bytes + i, static_cast<size_t>(count - i));
        if (length < 0) break;
        if (length == 0) return false;
        multi_byte = multi_byte || length > 1;
        i += length;
    }
    return multi_byte;
}

bool refill(TextFile* file) {
    if (file->budget == 0) return false;
    int room = SNIFF_SIZE;
    if (file->budget > 0 && file->budget < room) room = static_cast<int>(file->budget);
    int got = platform_read_file(file->handle, reinterpret_cast<char*>(file->raw), room);
    if (got <= 0) return false;
    if (file->budget > 0) file->budget -= got;
    file->offset += file->raw_end;
    file->raw_next = 0;
    file->raw_end = got;
    return true;
}

// The next byte of the file, or -1 at the end of its data.
int next_byte(TextFile* file) {
    if (file->pushed != NOT_READ) {
        int c = file->pushed;
        file->pushed = NOT_READ;
        return c;
    }
    if (file->raw_next == file->raw_end && !refill(file)) return -1;
    return file->raw[file->raw_next++];
}

// Fills the first buffer and decides the encoding from it.
void sniff(TextFile* file) {
    int count = 0;
    while (count < SNIFF_SIZE) {
        int got = platform_read_file(file->handle, reinterpret_cast<char*>(file->raw) + count,
                                   SNIFF_SIZE - count);
        if (got <= 0) break;
        count += got;
    }
    file->raw_end = count;
    file->utf8 = looks_like_utf8(file->raw, count);
    if (file->utf8 && has_byte_order_mark(file->raw, count)) file->raw_next = 3;
}

}  // namespace

TextFile* open_text_file(const char* name) {
    int handle = platform_open_file(name);
    if (handle < 0) return nullptr;
    TextFile* file = static_cast<TextFile*>(malloc(sizeof(TextFile)));
    if (file == nullptr) {
        platform_close_file(handle);
        return nullptr;
    }
    file->handle = handle;
    file->ended = false;
    file->trace = verbose_flag != 0;
    file->budget = -1;
    file->line = 1;
    file->noted_line = 0;
    file->placeholder_line = 0;
    file->pushed = NOT_READ;
    file->has_carried = false;
    file->raw_next = file->raw_end = 0;
    file->offset = 0;
    file->source_length = 0;
    file->name = name;
    sniff(file);
    return file;
}

void bound_text_file(TextFile* file, long long bytes) {
    file->trace = false;
    long long sniffed = file->raw_end;
    if (bytes < sniffed) file->raw_end = bytes > file->raw_next ? static_cast<int>(bytes) : file->raw_next;
    file->budget = bytes > sniffed ? bytes - sniffed : 0;
}

long long text_file_position(const TextFile* file) { return file->offset + file->raw_next; }

int text_file_placeholder_line(const TextFile* file) { return file->placeholder_line; }

void describe_text_encoding(const TextFile* file, TextEncoding* encoding) {
    *encoding = TextEncoding{file->utf8, false, -1, 0, 0, 0, 0};
    if (file->offset != 0) return;   // the bytes that decided are gone
    const unsigned char* bytes = file->raw;
    int count = file->raw_end;
    encoding->byte_order_mark = has_byte_order_mark(bytes, count);
    int line = 1;
    for (int i = 0; i < count;) {
        int length = utf8_character_length(bytes + i, static_cast<size_t>(count - i));
        if (length < 0) break;
        if (length == 0 && encoding->foreign_offset < 0) {
            encoding->foreign_offset = i;
            encoding->foreign_byte = bytes[i];
            encoding->foreign_line = line;
        }
        if (length == 0) encoding->broken++;
        if (length > 1) encoding->utf8_characters++;
        if (bytes[i] == '\n') line++;
        i += length > 0 ? length : 1;
    }
}

const char* text_file_source(TextFile* file) {
    if (!file->utf8) return nullptr;
    file->source[file->source_length] = '\0';
    return file->source;
}

namespace {

void keep_source(TextFile* file, int c) {
    if (c != '\r' && file->source_length < static_cast<int>(sizeof file->source) - 1)
        file->source[file->source_length++] = static_cast<char>(c);
}

void note_unconvertible(TextFile* file) {
    file->placeholder_line = file->line;
    if (!file->trace || file->noted_line == file->line) return;
    file->noted_line = file->line;
    print_text(own_text(" line %d: a character without a Shift-JIS form is shown as a placeholder\n"),
               file->line);
}

// Reads the rest of the UTF-8 character that starts with lead into
// character[]; its CP932 form (1 or 2 bytes) into out, a placeholder for a
// broken or unmappable one. Returns the bytes in out.
int convert_character(TextFile* file, int lead, unsigned char out[2]) {
    unsigned char character[4] = {static_cast<unsigned char>(lead)};
    int have = 1;
    int length = utf8_character_length(character, 1);
    while (length < 0) {
        int c = next_byte(file);
        if (c < 0) break;
        character[have++] = static_cast<unsigned char>(c);
        length = utf8_character_length(character, static_cast<size_t>(have));
        if (length == 0) {
            file->pushed = c;   // the byte that broke it is read afresh
            have--;
        }
    }
    for (int i = 1; i < have; i++) keep_source(file, character[i]);
    int converted = length > 0 ? utf8_character_to_cp932(character, length, out) : 0;
    if (converted > 0) return converted;
    note_unconvertible(file);
    if (length > 0 && is_wide_character(utf8_code_point(character, length))) {
        out[0] = 0x81;   // 〓, two columns like the character it stands for
        out[1] = 0xAC;
        return 2;
    }
    out[0] = '?';
    return 1;
}

// One byte of the converted text, or -1 at the end.
int next_text_byte(TextFile* file, unsigned char* second, bool* has_second) {
    int c = next_byte(file);
    if (c < 0) return -1;
    keep_source(file, c);
    if (!file->utf8 || c < 0x80) return c;
    unsigned char out[2];
    int n = convert_character(file, c, out);
    *has_second = n == 2;
    *second = out[1];
    return out[0];
}

}  // namespace

namespace {

// A file read byte for byte: straight from the buffer, as fast as the stream was.
char* read_plain_line(char* buffer, int bound, TextFile* file) {
    int stored = 0;
    while (!file->ended && stored < bound - 1) {
        if (file->raw_next == file->raw_end && !refill(file)) {
            file->ended = true;
            break;
        }
        int c = file->raw[file->raw_next++];
        if (c == 0x1A) {
            file->ended = true;
            break;
        }
        if (c == '\r') continue;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    if (stored == 0) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

}  // namespace

char* read_text_line(char* buffer, int bound, TextFile* file) {
    if (!file->utf8) return read_plain_line(buffer, bound, file);
    if (file->trace && file->name != nullptr) print_text(" %s: UTF-8\n", shown_text(file->name));
    file->name = nullptr;
    int stored = 0;
    file->source_length = 0;
    if (file->has_carried && bound > 1) {
        buffer[stored++] = static_cast<char>(file->carried);
        file->has_carried = false;
    }
    while (!file->ended && stored < bound - 1) {
        unsigned char second = 0;
        bool has_second = false;
        int c = next_text_byte(file, &second, &has_second);
        if (c < 0 || c == 0x1A) {
            file->ended = true;
            break;
        }
        if (c == '\r') continue;
        buffer[stored++] = static_cast<char>(c);
        if (has_second) {
            // A piece ends by bytes, as for a Shift-JIS file: a character may be cut.
            if (stored < bound - 1) buffer[stored++] = static_cast<char>(second);
            else {
                file->carried = second;
                file->has_carried = true;
            }
        }
        if (c == '\n') {
            file->line++;
            break;
        }
    }
    if (stored == 0) return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

void close_text_file(TextFile* file) {
    platform_close_file(file->handle);
    free(file);
}

int replace_text_file(const char* path, const char* text) {
    size_t length = strlen(text);
    size_t lines = 0;
    for (const char* p = text; (p = strchr(p, '\n')) != nullptr; ++p) ++lines;
    char* bytes = static_cast<char*>(malloc(length + lines + 1));
    if (bytes == nullptr) return ENOMEM;
    size_t count = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\n') bytes[count++] = '\r';
        bytes[count++] = *p;
    }
    int error = platform_replace_file(path, bytes, count);
    free(bytes);
    return error;
}
