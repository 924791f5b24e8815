// A reader of the message catalogs msgfmt writes (.mo files). The layout,
// in 32-bit words of the byte order the first word shows:
//   0  magic 0x950412de        4  revision (major 0 or 1 read here)
//   8  number of messages N    12 offset of the originals' table
//   16 offset of the translations' table (20, 24: a hash table, unused)
// Each table holds N pairs (length, offset) of NUL-terminated strings, the
// originals sorted by their bytes, so a look-up is a binary search.
#include <cstring>

#include "platform/windows/windows_console.h"

namespace {

constexpr uint32_t MAGIC = 0x950412de;
constexpr uint32_t MAGIC_SWAPPED = 0xde120495;

uint32_t word_at(const MessageCatalog& catalog, size_t offset) {
    const unsigned char* b = catalog.bytes + offset;
    if (catalog.swapped) return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    return uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
}

// String number index of the table at table_offset, when it lies whole in
// the file with its NUL; null otherwise.
const char* string_at(const MessageCatalog& catalog, uint32_t table_offset, uint32_t index, uint32_t* length) {
    size_t entry = size_t(table_offset) + 8 * size_t(index);
    *length = word_at(catalog, entry);
    size_t start = word_at(catalog, entry + 4);
    if (start > catalog.size || *length >= catalog.size - start || catalog.bytes[start + *length] != '\0')
        return nullptr;
    return reinterpret_cast<const char*>(catalog.bytes + start);
}

bool table_fits(const MessageCatalog& catalog, uint32_t offset) {
    return offset <= catalog.size && (catalog.size - offset) / 8 >= catalog.count;
}

}  // namespace

bool open_message_catalog(MessageCatalog* catalog, const unsigned char* bytes, size_t size) {
    *catalog = MessageCatalog{};
    if (bytes == nullptr || size < 28) return false;
    catalog->bytes = bytes;
    catalog->size = size;
    uint32_t magic = word_at(*catalog, 0);
    if (magic != MAGIC && magic != MAGIC_SWAPPED) return false;
    catalog->swapped = magic == MAGIC_SWAPPED;
    if (word_at(*catalog, 4) >> 16 > 1) return false;
    catalog->count = word_at(*catalog, 8);
    catalog->originals = word_at(*catalog, 12);
    catalog->translations = word_at(*catalog, 16);
    if (!table_fits(*catalog, catalog->originals) || !table_fits(*catalog, catalog->translations)) {
        *catalog = MessageCatalog{};
        return false;
    }
    return true;
}

int catalog_index(const MessageCatalog* catalog, const char* english) {
    uint32_t low = 0, high = catalog->count;
    while (low < high) {
        uint32_t middle = low + (high - low) / 2;
        uint32_t length = 0;
        const char* original = string_at(*catalog, catalog->originals, middle, &length);
        if (original == nullptr) return -1;
        int order = strcmp(english, original);
        if (order == 0) return static_cast<int>(middle);
        if (order < 0) high = middle;
        else low = middle + 1;
    }
    return -1;
}

const char* catalog_translation(const MessageCatalog* catalog, int index) {
    if (index < 0 || static_cast<uint32_t>(index) >= catalog->count) return nullptr;
    uint32_t length = 0;
    const char* text = string_at(*catalog, catalog->translations, static_cast<uint32_t>(index), &length);
    return text != nullptr && length > 0 ? text : nullptr;
}
