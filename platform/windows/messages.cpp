// The program's own messages on Windows: on a console whose code page was
// 932 when the program started they come in Japanese, from the catalog
// locale\ja\LC_MESSAGES\ruxmenu.mo beside the program (UTF-8, as msgfmt
// writes it), as CP932 for the screen and the console alike; elsewhere in English.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

constexpr DWORD LARGEST_CATALOG = 1 << 20;
const wchar_t CATALOG_NAME[] = L"locale\\ja\\LC_MESSAGES\\ruxmenu.mo";

bool catalog_tried = false;
MessageCatalog catalog;
char** shift_jis_forms = nullptr;   // made once a message, by its index

// The whole file beside the program, or null.
unsigned char* read_catalog(DWORD* size) {
    wchar_t path[MAX_PATH + 64];
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    wchar_t* cut = wcsrchr(path, L'\\');
    if (cut == nullptr) return nullptr;
    wcscpy(cut + 1, CATALOG_NAME);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    DWORD high = 0;
    *size = GetFileSize(file, &high);
    unsigned char* bytes = nullptr;
    if (high == 0 && *size != INVALID_FILE_SIZE && *size <= LARGEST_CATALOG)
        bytes = static_cast<unsigned char*>(malloc(*size > 0 ? *size : 1));
    DWORD got = 0;
    if (bytes != nullptr && (!ReadFile(file, bytes, *size, &got, nullptr) || got != *size)) {
        free(bytes);
        bytes = nullptr;
    }
    CloseHandle(file);
    return bytes;
}

void open_catalog() {
    catalog_tried = true;
    if (console_page_as_found() != SHIFT_JIS) return;
    DWORD size = 0;
    unsigned char* bytes = read_catalog(&size);
    if (bytes == nullptr) return;
    if (!open_message_catalog(&catalog, bytes, size)) {
        free(bytes);
        return;
    }
    shift_jis_forms = static_cast<char**>(calloc(catalog.count > 0 ? catalog.count : 1, sizeof(char*)));
    if (shift_jis_forms == nullptr) catalog = MessageCatalog{};
}

// UTF-8 to CP932 without a look-alike; null when a character has no CP932 form.
char* shift_jis_form(const char* utf8) {
    int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, nullptr, 0);
    if (wide_size <= 0) return nullptr;
    wchar_t* wide = static_cast<wchar_t*>(malloc(wide_size * sizeof(wchar_t)));
    if (wide == nullptr) return nullptr;
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, -1, wide, wide_size);
    BOOL defaulted = FALSE;
    int size = WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &defaulted);
    char* text = size > 0 && !defaulted ? static_cast<char*>(malloc(size)) : nullptr;
    if (text != nullptr &&
        (WideCharToMultiByte(SHIFT_JIS, WC_NO_BEST_FIT_CHARS, wide, -1, text, size, nullptr, &defaulted) <= 0 ||
         defaulted)) {
        free(text);
        text = nullptr;
    }
    free(wide);
    return text;
}

}  // namespace

// The console shows CP932 on the screen and on standard error alike.
const char* platform_translation(const char* english, int) {
    if (!catalog_tried) open_catalog();
    int index = catalog.count > 0 ? catalog_index(&catalog, english) : -1;
    const char* translation = catalog_translation(&catalog, index);
    if (translation == nullptr) return english;
    if (shift_jis_forms[index] == nullptr) shift_jis_forms[index] = shift_jis_form(translation);
    return shift_jis_forms[index] != nullptr ? shift_jis_forms[index] : english;
}

const char* platform_error_reason(int error_number) { return strerror(error_number); }
