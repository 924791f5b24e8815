// The real platform's file probe and file operations, against a small tree
// of real entries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "console/console.h"

namespace {

// Checks find_file and the text and raw file functions against real entries below /tmp. Each test
// builds its own Tree, whose destructor deletes the directory again, so the tests share no files.
// Two tests run a table that pairs a name and an attribute mask with the expected code; the file
// operation tests write real content and compare what comes back. The test of relative names
// changes the current directory, which belongs to the whole process, and puts it back.
struct Tree {
    std::string root;
    Tree() {
        // A writable array, since mkdtemp replaces the X's in it.
        char name[] = "/tmp/ruxmenu-probe-XXXXXX";
        root = mkdtemp(name);
        FILE* f = fopen((root + "/menu.bat").c_str(), "w");
        fclose(f);
        mkdir((root + "/sub").c_str(), 0700);
        // No process opens the other end of this FIFO, so a blocking open for reading would hang.
        mkfifo((root + "/pipe").c_str(), 0600);
    }
    ~Tree() {
        std::string command = "rm -rf " + root;
        if (system(command.c_str()) != 0) ADD_FAILURE() << "cleanup";
    }
    std::string path(const char* name) const { return root + "/" + name; }
    std::string read(const char* name) const {
        std::ifstream in(path(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int entries() const {
        // ls -A lists dot files too, so a hidden leftover shows. The shell's test succeeds for the
        // right n only; a fresh tree gives 3, and more than nine entries give -1.
        std::string command = "test $(ls -A " + root + " | wc -l) -eq ";
        for (int n = 0; n < 10; ++n)
            if (system((command + std::to_string(n)).c_str()) == 0) return n;
        return -1;
    }
};

}  // namespace

// Three failures are told apart: a plain name that does not fit, a wildcard that fits nothing, and
// a directory part that is missing or is itself a file.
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

// Only '*' and '?' are wildcards, as for the DOS search: '[' and '\\' are
// bytes of the name, and a name without a wildcard is that one name.
TEST(FileProbe, OnlyStarAndQuestionMarkAreWildcards) {
    Tree tree;
    const std::string& r = tree.root;
    for (const char* name : {"/menu[1].bat", "/menu2.bat", "/a\\b.bat"}) fclose(fopen((r + name).c_str(), "w"));
    // Brackets in the directory part have to be taken literally as well.
    mkdir((r + "/d[1]").c_str(), 0700);
    fclose(fopen((r + "/d[1]/m.bat").c_str(), "w"));
    struct Case { std::string name; int attributes; int want; };
    const Case cases[] = {
        {r + "/menu[1].bat", 0, 0},
        {r + "/menu[2].bat", 0, DOS_FILE_NOT_FOUND},         // no set matching menu2.bat
        {r + "/m[e]nu.bat", 0, DOS_FILE_NOT_FOUND},          // no set matching menu.bat
        {r + "/menu[?].bat", 0, 0},
        {r + "/menu[*", 0, 0},
        {r + "/menu[3]*", 0, DOS_NO_MORE_FILES},
        {r + "/d[1]/m.bat", 0, 0},
        {r + "/d[1]/*.bat", 0, 0},
        {r + "/d[1]", FILE_ATTRIBUTE_DIRECTORY, 0},
        {r + "/a\\b.bat", 0, 0},
        {r + "/a\\b.*", 0, 0},
        {r + "/a\\*", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(find_file(c.name.c_str(), c.attributes), c.want) << c.name.substr(r.size()) << " mask " << c.attributes;
}

TEST(FileProbe, RelativeNamesUseTheCurrentDirectory) {
    Tree tree;
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(tree.root.c_str()), 0);
    // Only EXPECT checks stand between the two directory changes, so a failed one still reaches
    // the chdir back.
    EXPECT_EQ(find_file("menu.bat", 0), 0);
    EXPECT_EQ(find_file("MENU.BAT", 0), DOS_FILE_NOT_FOUND);   // Linux names keep their case
    EXPECT_EQ(find_file("sub/", FILE_ATTRIBUTE_DIRECTORY), 0);
    ASSERT_EQ(chdir(here), 0);
}

// Only regular files open; a FIFO without a writer is refused at once
// instead of holding the program in the open.
TEST(PlatformFiles, OnlyRegularFilesOpenAndNothingBlocks) {
    Tree d;
    // The literal is split because \x1Ac would be read as one escape. The file has 6 bytes: a, CR,
    // LF, b, 0x1A, c.
    std::ofstream(d.path("t.txt"), std::ios::binary) << "a\r\nb\x1A" "c";
    for (const std::string& name : {d.path("pipe"), d.path("sub"), std::string("/dev/null"),
                                    d.path("missing")})
        EXPECT_EQ(platform_open_file(name.c_str()), -1) << name;
    EXPECT_EQ(open_text_file(d.path("pipe").c_str()), nullptr);

    int handle = platform_open_file(d.path("t.txt").c_str());
    ASSERT_GE(handle, 0);
    char bytes[16];
    EXPECT_EQ(platform_read_file(handle, bytes, sizeof bytes), 6);
    EXPECT_EQ(platform_read_file(handle, bytes, sizeof bytes), 0);
    platform_close_file(handle);

    TextFile* file = open_text_file(d.path("t.txt").c_str());
    ASSERT_NE(file, nullptr);
    char line[16];
    // The text reader turns CR LF into LF and stops at 0x1A, so b comes without a line end and c
    // is not seen.
    EXPECT_STREQ(read_text_line(line, sizeof line, file), "a\n");
    EXPECT_STREQ(read_text_line(line, sizeof line, file), "b");
    EXPECT_EQ(read_text_line(line, sizeof line, file), nullptr);
    close_text_file(file);
}

// The new file is the user's own (0600) and whole; nothing else is left.
TEST(PlatformFiles, ReplacingIsWholePrivateAndLeavesNoTemporary) {
    Tree d;
    std::ofstream(d.path("_T.BAT"), std::ios::binary) << "old\r\n";
    // Mode 0644 on the old file shows that the 0600 below comes from the new one.
    chmod(d.path("_T.BAT").c_str(), 0644);
    EXPECT_EQ(replace_text_file(d.path("_T.BAT").c_str(), "\nmenu.bat x\n"), 0);
    EXPECT_EQ(d.read("_T.BAT"), "\r\nmenu.bat x\r\n");
    struct stat status;
    ASSERT_EQ(stat(d.path("_T.BAT").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // Three entries of the tree plus _T.BAT; a temporary left behind would make 5.
    EXPECT_EQ(d.entries(), 4);
    EXPECT_EQ(platform_replace_file(d.path("no/such").c_str(), "x", 1), ENOENT);
    // The count rules, not a closing null: all three bytes arrive, the zero among them.
    EXPECT_EQ(platform_replace_file(d.path("raw").c_str(), "a\0b", 3), 0);
    EXPECT_EQ(d.read("raw"), std::string("a\0b", 3));
    EXPECT_EQ(platform_remove_file(d.path("raw").c_str()), 0);
    EXPECT_EQ(platform_remove_file(d.path("raw").c_str()), ENOENT);
    EXPECT_EQ(d.entries(), 4);
}

// A run that fails takes back every file it wrote, the launch file written
// before the state file too, and nothing it did not write; a run that ends
// well keeps them.
TEST(PlatformFiles, AFailedRunTakesBackEveryFileItWrote) {
    for (int code : {EXIT_LAUNCH_FAILED, EXIT_LAUNCH_WRITTEN}) {
        Tree d;
        fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            replace_text_file(d.path("_T.BAT").c_str(), "menu.bat 1\n");
            replace_text_file(d.path("state").c_str(), "0 1\n");
            replace_text_file(d.path("_T.BAT").c_str(), "menu.bat 2\n");   // the same file again
            replace_text_file(d.path("note").c_str(), "utf8\n");
            replace_text_file(d.path("no/such").c_str(), "x\n");   // fails: nothing to take back
            platform_exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), code);
        EXPECT_EQ(d.entries(), code == 0 ? 6 : 3) << "menu.bat, sub and pipe are not the run's";
        if (code == 0) {
            EXPECT_EQ(d.read("_T.BAT"), "menu.bat 2\r\n");
        }
    }
}
