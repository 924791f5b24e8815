// The diagnostic listing of the "?" key, byte for byte.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "fake_platform.h"
#include "menu/menu.h"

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

std::string label_items() {
    std::string items;
    for (int i = 0; i < KEY_SLOT_COUNT; ++i) {
        char item[16];
        auto address = reinterpret_cast<uintptr_t>(menu_slots[i].label);
        snprintf(item, sizeof item, "  %c=%04x  ", index_to_key(i),
                 static_cast<unsigned>(address & 0xFFFF));
        items += item;
    }
    return items;
}

char go_path[] = "_T.BAT";

}  // namespace

TEST(Listing, WithoutAMenuFile) {
    launch_file_path = go_path;
    show_diagnostic_listing();
    const std::string expected = "\r\n" + help_bytes + " GO is _T.BAT\r\n" +
                                 " title is " + get_menu_title() + "\r\n" +
                                 " Sleeping time 0\r\n" + label_items() + "\r\n" + ruler +
                                 "  " + std::string(36, ' ') + "\r\n";
    EXPECT_EQ(expected, fake_output());
    EXPECT_EQ(36u * 10, label_items().size());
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
    show_diagnostic_listing();
    std::string map(36, ' ');
    map[1] = '1';
    map[10] = 'A';
    map[13] = '#';
    const std::string expected = "\r\n" + help_bytes + " GO is dir/_t.bat\r\n" +
                                 " title is My menu\r\n Sleeping time 15\r\n" + label_items() +
                                 "\r\n" + ruler + "  " + map + "\r\n";
    EXPECT_EQ(expected, fake_output());
}
