// The Windows output path on a console screen buffer of the test's own (under
// wine the process has a console only on a terminal: the test command runs
// this program under one). The exit bytes the break key writes from the
// control handler's thread, while the main thread has stopped in the middle
// of a sequence or of a two-byte character, must neither show as text nor
// change what the main thread then writes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Before <windows.h>, whose macro of the same name would spoil the constant.
#include "console/console.h"
#include "platform/windows/windows_console.h"

namespace {

struct ConsoleOutput : ::testing::Test {
    HANDLE console = INVALID_HANDLE_VALUE;
    void SetUp() override {
        console = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                            nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
        ASSERT_NE(console, INVALID_HANDLE_VALUE) << "no console: the test runs under a terminal";
        SetConsoleOutputCP(SHIFT_JIS);
        platform_set_exit_bytes("\x1b[00m\x1b[?25h\x1b[1;1H\r\n");
    }
    void TearDown() override { CloseHandle(console); }
    std::wstring row(int y, int length = 8) {
        std::wstring text(static_cast<size_t>(length), L'\0');
        DWORD got = 0;
        ReadConsoleOutputCharacterW(console, text.data(), static_cast<DWORD>(length), COORD{0, static_cast<SHORT>(y)},
                                    &got);
        text.resize(got);
        return text;
    }
    WORD attribute_at(int x, int y) {
        WORD attribute = 0;
        DWORD got = 0;
        ReadConsoleOutputAttribute(console, &attribute, 1, COORD{static_cast<SHORT>(x), static_cast<SHORT>(y)}, &got);
        return attribute;
    }
};

// The exit path as the break key runs it: on a thread of its own.
DWORD WINAPI write_exit_bytes_on_thread(void*) {
    write_exit_bytes();
    return 0;
}

}  // namespace

TEST_F(ConsoleOutput, ExitBytesFromTheBreakThreadLeaveTheScreensStateAlone) {
    const struct {
        const char* name;
        const char* before;   // the main thread's last write, cut short
        const char* after;    // the rest of it, written after the exit bytes
        std::wstring row_1;   // where the exit bytes leave the cursor
        WORD attribute;       // of the X that ends the main thread's text
    } cases[] = {
        {"inside ESC [", "ab\x1b[3", "1mX", L"X       ", FOREGROUND_RED},
        {"after ESC", "ab\x1b", "[32mX", L"X       ", FOREGROUND_GREEN},
        {"after a lead byte", "ab\x82", "\xa0X", L"\x3042X", FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE},
    };
    for (const auto& c : cases) {
        SetConsoleTextAttribute(console, FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE);
        start_interpreter(console);
        DWORD written = 0;
        FillConsoleOutputCharacterW(console, L' ', 80 * 3, COORD{0, 0}, &written);
        SetConsoleCursorPosition(console, COORD{0, 0});
        platform_write(c.before, strlen(c.before));
        HANDLE thread = CreateThread(nullptr, 0, write_exit_bytes_on_thread, nullptr, 0, nullptr);
        ASSERT_NE(thread, nullptr);
        ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0);
        CloseHandle(thread);
        platform_write(c.after, strlen(c.after));
        EXPECT_EQ(row(0), L"ab      ") << c.name;
        std::wstring second = row(1);
        EXPECT_EQ(second.substr(0, c.row_1.size()), c.row_1) << c.name;
        size_t x = second.find(L'X');
        EXPECT_EQ(attribute_at(static_cast<int>(x), 1) & 0xFF, c.attribute) << c.name;
    }
}

namespace {

MOUSE_EVENT_RECORD mouse(SHORT x, SHORT y, DWORD buttons, DWORD flags = 0, DWORD keys = 0) {
    MOUSE_EVENT_RECORD event{};
    event.dwMousePosition = COORD{x, y};
    event.dwButtonState = buttons;
    event.dwEventFlags = flags;
    event.dwControlKeyState = keys;
    return event;
}

// What the keyboard layer reads after the events were put into the console's input.
std::string bytes_read_after(const std::vector<MOUSE_EVENT_RECORD>& events) {
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    for (const MOUSE_EVENT_RECORD& event : events) {
        INPUT_RECORD record{};
        record.EventType = MOUSE_EVENT;
        record.Event.MouseEvent = event;
        DWORD written = 0;
        WriteConsoleInputW(input, &record, 1, &written);
    }
    std::string bytes;
    for (int byte; (byte = platform_read_byte(200)) >= 0;) bytes += static_cast<char>(byte);
    return bytes;
}

}  // namespace

// The console's mouse events reach the keys as the SGR reports of an xterm,
// the position counted from the window's corner: a click of either button
// (pressed, released), the wheel, a double click's second press; a move
// gives nothing, and with MO=0 nothing at all.
TEST(ConsoleInput, MouseEventsBecomeTheReportsOfAnXterm) {
    start_input();
    CONSOLE_SCREEN_BUFFER_INFO info;
    SMALL_RECT window{0, 0, 0, 0};
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) window = info.srWindow;
    SHORT x = static_cast<SHORT>(window.Left + 9), y = static_cast<SHORT>(window.Top + 4);
    const DWORD left = FROM_LEFT_1ST_BUTTON_PRESSED, right = RIGHTMOST_BUTTON_PRESSED;
    const struct {
        const char* name;
        std::vector<MOUSE_EVENT_RECORD> events;
        std::string bytes;
    } cases[] = {
        {"left click", {mouse(x, y, left), mouse(x, y, 0)}, "\x1b[<0;10;5M\x1b[<0;10;5m"},
        {"right click", {mouse(x, y, right), mouse(x, y, 0)}, "\x1b[<2;10;5M\x1b[<2;10;5m"},
        {"wheel away", {mouse(x, y, 120u << 16, MOUSE_WHEELED)}, "\x1b[<64;10;5M"},
        {"wheel back", {mouse(x, y, 0xFF880000u, MOUSE_WHEELED)}, "\x1b[<65;10;5M"},
        {"double click", {mouse(x, y, left), mouse(x, y, 0), mouse(x, y, left, DOUBLE_CLICK), mouse(x, y, 0)},
         "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<0;10;5M\x1b[<0;10;5m"},
        {"moved, dragged", {mouse(x, y, 0, MOUSE_MOVED), mouse(x, y, left), mouse(x, y, left, MOUSE_MOVED), mouse(x, y, 0)},
         "\x1b[<0;10;5M\x1b[<0;10;5m"},
        {"with Ctrl", {mouse(x, y, left, 0, LEFT_CTRL_PRESSED), mouse(x, y, 0, 0, LEFT_CTRL_PRESSED)},
         "\x1b[<16;10;5M\x1b[<16;10;5m"},
    };
    for (const auto& c : cases) EXPECT_EQ(bytes_read_after(c.events), c.bytes) << c.name;
    mouse_setting = false;
    EXPECT_EQ(bytes_read_after({mouse(x, y, left), mouse(x, y, 0)}), "") << "MO=0";
    mouse_setting = true;
    restore_console();
}
