// The diagnostic listing of the "?" key, byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"
#include "startup/startup.h"

namespace {

// The help lines as Shift-JIS bytes, spelled out so that a wrong character in
// the source shows up here.
const std::string help_bytes =
    ":_SLEEP \x1b[7mnum\x1b[0m     "
    "\xbd\xb8\xd8\xb0\xdd\xbe\xb0\xca\xde\xb0\x82\xcc\x8b\x4e\x93\xae\r\n"
    ":\x1b[7m0..9\x1b[0m \x1b[7mMENU TITLE\x1b[0m   "
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xc5\x82\xb7\r\n"
    ":\x1b[7mA..Z\x1b[0m \x1b[7mMENU TITLE\x1b[0m   "
    "\x83\x81\x83\x6a\x83\x85\x81\x5b\x82\xc5\x82\xb7\r\n"
    "REM ?=\x1b[7m....\x1b[0m      "
    "\xb5\xcc\xdf\xbc\xae\xdd\x82\xf0\x82\xc2\x82\xaf\x82\xdc\x82\xb7\r\n"
    "REM 24          "
    "\x82\x51\x8d\x73\x96\xda\x82\xa9\x82\xe7\x82\xcc\x83\x58\x83\x5e\x81\x5b\x83\x67\r\n";

const char ruler[] = "  0....+....1....+....2....+....3....+....4\r\n";

// Each key and the low 16 bits of its label's address. The labels of Y and Z
// lie where the test put them; the other addresses are masked as "####".
const std::string label_items =
    "  0=####    1=####    2=####    3=####    4=####    5=####  "
    "  6=####    7=####    8=####    9=####    A=####    B=####  "
    "  C=####    D=####    E=####    F=####    G=####    H=####  "
    "  I=####    J=####    K=####    L=####    M=####    N=####  "
    "  O=####    P=####    Q=####    R=####    S=####    T=####  "
    "  U=####    V=####    W=####    X=####    Y=00a5    Z=b0e5  ";

// The listing with the labels of Y and Z moved to addresses that end in
// 0x00a5 and 0xb0e5, and the four hex digits of every other key masked.
std::string listing_with_known_addresses() {
    // Two blocks' worth, so that one whole block starts on a 64 KiB boundary
    // (aligned_alloc is not in every C library the program is built with).
    std::vector<char> arena(0x20000);
    auto start = reinterpret_cast<std::uintptr_t>(arena.data());
    char* block = arena.data() + ((0x10000 - start % 0x10000) % 0x10000);
    const char* labels[2] = {menu_slots[34].label, menu_slots[35].label};
    menu_slots[34].label = std::strcpy(block + 0x00a5, labels[0]);
    menu_slots[35].label = std::strcpy(block + 0xb0e5, labels[1]);
    show_diagnostic_listing();
    menu_slots[34].label = labels[0];
    menu_slots[35].label = labels[1];
    std::string out = fake_output();
    size_t items = out.find("  0=");
    for (int i = 0; items != std::string::npos && i < 34; ++i) {
        size_t digits = items + 10 * i + 4;
        if (digits + 4 <= out.size() &&
            out.substr(digits, 4).find_first_not_of("0123456789abcdef") == std::string::npos)
            out.replace(digits, 4, "####");
    }
    return out;
}

char go_path[] = "_T.BAT";

}  // namespace

TEST(Listing, WithoutAMenuFile) {
    launch_file_path = go_path;
    const std::string expected = "\r\n" + help_bytes + " GO is _T.BAT\r\n" +
                                 " title is  RUX menu  --  press the key of an entry \r\n" +
                                 " Sleeping time 0\r\n" + label_items + "\r\n" + ruler +
                                 "  " + std::string(36, ' ') + "\r\n";
    EXPECT_EQ(expected, listing_with_known_addresses());
}

TEST(Listing, AfterAMenuFile) {
    char pattern[] = "/tmp/ruxmenu-listing-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    const std::string name = std::string(pattern) + "/menu.bat";
    std::ofstream(name, std::ios::binary)
        << "REM TITLE=My menu\n:1 One\n:A Alpha\n:D Delta\n:D again\n:_SLEEP 15\n";
    line_buffer = static_cast<char*>(malloc(LINE_BUFFER_SIZE));
    ASSERT_EQ(0, read_menu_file(name.c_str()));
    std::filesystem::remove_all(pattern);

    char path[] = "dir/_t.bat";
    launch_file_path = path;
    std::string map(36, ' ');
    map[1] = '1';
    map[10] = 'A';
    map[13] = '#';
    const std::string expected = "\r\n" + help_bytes + " GO is dir/_t.bat\r\n" +
                                 " title is My menu\r\n Sleeping time 15\r\n" + label_items +
                                 "\r\n" + ruler + "  " + map + "\r\n";
    EXPECT_EQ(expected, listing_with_known_addresses());
}
