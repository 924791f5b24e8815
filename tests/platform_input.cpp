// The real platform's keyboard input on a UTF-8 pseudo-terminal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <thread>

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

// A character that has no Shift-JIS form brings no key. A timed read then
// gives up at once, for its caller to wait out the rest of its own deadline,
// rather than waiting a whole new timeout for later input.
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
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, 'a');   // later input still arrives whole
}
