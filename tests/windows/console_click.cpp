// A mouse click as the console hands it to a program that reads its input:
// waits until the console's window shows TEXT (ASCII), then puts a press and
// a release of the left button on its first cell into the console's input.
// The end-to-end tests start it beside the menu on one console under wine,
// whose console takes no mouse from the terminal it runs on.
//   console_click TEXT
#include <windows.h>

#include <string>

namespace {

// The window's cell where text begins, if it shows it.
bool find_text(HANDLE screen, const std::wstring& text, COORD* at) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(screen, &info)) return false;
    for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; y++) {
        std::wstring row(static_cast<size_t>(info.dwSize.X), L' ');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(screen, &row[0], static_cast<DWORD>(row.size()), COORD{0, y}, &got);
        size_t x = row.find(text);
        if (x != std::wstring::npos) {
            *at = COORD{static_cast<SHORT>(x), y};
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    std::string ascii = argv[1];
    std::wstring text(ascii.begin(), ascii.end());
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    HANDLE input = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
    if (screen == INVALID_HANDLE_VALUE || input == INVALID_HANDLE_VALUE) return 1;
    COORD at{};
    // Given up after a minute, so that a menu that never came leaves no click waiting.
    for (int tries = 0; !find_text(screen, text, &at); tries++) {
        if (tries == 600) return 1;
        Sleep(100);
    }
    Sleep(300);   // the whole frame drawn
    INPUT_RECORD records[2] = {};
    for (int i = 0; i < 2; i++) {
        records[i].EventType = MOUSE_EVENT;
        records[i].Event.MouseEvent.dwMousePosition = at;
        records[i].Event.MouseEvent.dwButtonState = i == 0 ? FROM_LEFT_1ST_BUTTON_PRESSED : 0;
    }
    DWORD written = 0;
    return WriteConsoleInputW(input, records, 2, &written) && written == 2 ? 0 : 1;
}
