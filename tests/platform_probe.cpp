// The real platform's file probe, against a small tree of real entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "console/console.h"

namespace {

struct Tree {
    std::string root;
    Tree() {
        char name[] = "/tmp/ruxmenu-probe-XXXXXX";
        root = mkdtemp(name);
        FILE* f = fopen((root + "/menu.bat").c_str(), "w");
        fclose(f);
        mkdir((root + "/sub").c_str(), 0700);
        mkfifo((root + "/pipe").c_str(), 0600);
    }
    ~Tree() {
        std::string command = "rm -rf " + root;
        if (system(command.c_str()) != 0) ADD_FAILURE() << "cleanup";
    }
};

}  // namespace

TEST(FileProbe, AnswersAsTheSystemDid) {
    Tree tree;
    const std::string& r = tree.root;
    struct Case { std::string name; int attributes; int want; };
    const Case cases[] = {
        {r + "/menu.bat", 0, 0},
        {r + "/sub", 0, DOS_FILE_NOT_FOUND},                 // a directory is no file
        {r + "/sub", FILE_ATTRIBUTE_DIRECTORY, 0},
        {r + "/pipe", 0, DOS_FILE_NOT_FOUND},                // nor is a FIFO
        {r + "/pipe", FILE_ATTRIBUTE_DIRECTORY, DOS_FILE_NOT_FOUND},
        {"/dev/null", 0, DOS_FILE_NOT_FOUND},                // nor a device
        {r + "/missing.bat", 0, DOS_FILE_NOT_FOUND},
        {r + "/nodir/menu.bat", 0, DOS_PATH_NOT_FOUND},
        {r + "/menu.bat/x", 0, DOS_PATH_NOT_FOUND},
        {r + "/*.bat", 0, 0},
        {r + "/m?nu.*", 0, 0},
        {r + "/*.txt", 0, DOS_NO_MORE_FILES},
        {r + "/s*", 0, DOS_NO_MORE_FILES},                   // only a directory fits
        {r + "/s*", FILE_ATTRIBUTE_DIRECTORY, 0},
        {r + "/nodir/*.bat", 0, DOS_PATH_NOT_FOUND},
        {"", 0, DOS_FILE_NOT_FOUND},
        {std::string(5000, 'n'), 0, DOS_PATH_NOT_FOUND},     // longer than any path
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_file(c.name.c_str(), c.attributes), c.want)
            << c.name.substr(0, 60) << " mask " << c.attributes;
}

TEST(FileProbe, RelativeNamesUseTheCurrentDirectory) {
    Tree tree;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    EXPECT_EQ(find_file("menu.bat", 0), 0);
    EXPECT_EQ(find_file("MENU.BAT", 0), DOS_FILE_NOT_FOUND);   // Linux names keep their case
    EXPECT_EQ(find_file("sub/", FILE_ATTRIBUTE_DIRECTORY), 0);
    ASSERT_EQ(chdir(here), 0);
}
