// The real platform's keyboard input on a UTF-8 pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/console.h"

namespace {

// A pseudo-terminal as standard input and output, in a UTF-8 locale.
struct Terminal {
    int master = -1;
    int saved_in = -1;
    int saved_out = -1;
    Terminal() {
        setenv("LC_ALL", "C.UTF-8", 1);
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        saved_in = dup(STDIN_FILENO);
        saved_out = dup(STDOUT_FILENO);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDOUT_FILENO);
        close(slave);
        static char name[] = "ruxmenu";
        static char* arguments[] = {name, nullptr};
        platform_start(1, arguments);
    }
    ~Terminal() {
        if (saved_in >= 0) dup2(saved_in, STDIN_FILENO);
        if (saved_out >= 0) dup2(saved_out, STDOUT_FILENO);
        close(saved_in);
        close(saved_out);
        close(master);
    }
    void type(const char* bytes) {
        if (write(master, bytes, strlen(bytes)) < 0) ADD_FAILURE() << "typing";
    }
};

}  // namespace

// A character that has no Shift-JIS form comes as PLATFORM_NO_FORM, at
// once, never held back for later input.
TEST(TypedInput, ACharacterWithoutAShiftJisFormEndsATimedRead) {
    int first = 0, second = 0;
    {
        Terminal terminal;   // standard output is the terminal until the block ends
        ASSERT_GE(terminal.saved_out, 0);
        terminal.type("\xF0\x9F\x98\x80");   // U+1F600 in UTF-8
        std::thread later([&] {
            usleep(300 * 1000);
            terminal.type("a");
        });
        first = platform_read_byte(5000);
        later.join();
        second = platform_read_byte(5000);
    }
    EXPECT_EQ(first, PLATFORM_NO_FORM);
    EXPECT_EQ(second, 'a');   // later input still arrives whole
}

// An old-style mouse report's three bytes are its button, column and row,
// not UTF-8: past column 95 they pass the conversion as they came, and what
// follows the report is converted again.
TEST(TypedInput, AnOldStyleMouseReportPassesTheConversionUntouched) {
    const std::string typed = "\x1b[M \xa0\x35\x1b[M#\xff!" "\xc3\xa9\xe2\x82\xac";   // then é and €
    std::vector<int> got;
    {
        Terminal terminal;
        ASSERT_GE(terminal.saved_out, 0);
        terminal.type(typed.c_str());
        for (int b; (b = platform_read_byte(1000)) != -1 && got.size() < 20;) got.push_back(b);
    }
    const std::vector<int> expected = {0x1B, '[', 'M', ' ', 0xA0, '5', 0x1B, '[', 'M', '#', 0xFF, '!',
                                       PLATFORM_NO_FORM, PLATFORM_NO_FORM};
    EXPECT_EQ(got, expected);
}
