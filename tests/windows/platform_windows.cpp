// The Windows platform's file operations against the real system (under
// wine in the test command): the DOS attribute rules of the file probe, and
// the launch file moved into place.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

// Before <windows.h>, whose macro of the same name would spoil the constant.
#include "console/console.h"

#include <windows.h>

namespace {

struct WindowsFiles : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        GetTempFileNameA(base, "rxt", 0, name);
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        dir = name;
    }
    void TearDown() override {
        std::string command = "rmdir /s /q \"" + dir + "\"";
        system(command.c_str());
    }
    std::string make(const std::string& name, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        std::string path = dir + "\\" + name;
        FILE* file = fopen(path.c_str(), "wb");
        fputs("x", file);
        fclose(file);
        SetFileAttributesA(path.c_str(), attributes);
        return path;
    }
    std::string contents(const std::string& path) {
        int handle = platform_open_file(path.c_str());
        if (handle < 0) return "<none>";
        char bytes[256];
        int got = platform_read_file(handle, bytes, sizeof bytes);
        platform_close_file(handle);
        return std::string(bytes, got > 0 ? got : 0);
    }
};

}  // namespace

TEST_F(WindowsFiles, ProbeFindsHiddenSystemAndDirectoriesOnlyWithTheirBits) {
    std::string plain = make("plain.bat");
    std::string locked = make("locked.bat", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    std::string hidden = make("hidden.bat", FILE_ATTRIBUTE_HIDDEN);
    std::string system_file = make("system.bat", FILE_ATTRIBUTE_SYSTEM);
    std::string sub = dir + "\\sub";
    CreateDirectoryA(sub.c_str(), nullptr);
    const struct { std::string name; int mask; int result; } cases[] = {
        {plain, 0, 0},
        {locked, 0, 0},
        {hidden, 0, DOS_FILE_NOT_FOUND},
        {hidden, FILE_ATTRIBUTE_HIDDEN, 0},
        {system_file, 0, DOS_FILE_NOT_FOUND},
        {system_file, FILE_ATTRIBUTE_SYSTEM, 0},
        {sub, 0, DOS_FILE_NOT_FOUND},
        {sub, FILE_ATTRIBUTE_DIRECTORY, 0},
        {dir + "\\missing.bat", 0, DOS_FILE_NOT_FOUND},
        {dir + "\\nowhere\\menu.bat", 0, DOS_PATH_NOT_FOUND},
        {dir + "\\*.bat", 0, 0},
        {dir + "\\hid*.bat", 0, DOS_NO_MORE_FILES},   // the only match is hidden
        {dir + "\\*.txt", 0, DOS_NO_MORE_FILES},
        {dir + "/plain.bat", 0, 0},
        {"", 0, DOS_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) EXPECT_EQ(c.result, find_file(c.name.c_str(), c.mask)) << c.name << " " << c.mask;
}

TEST_F(WindowsFiles, OnlyRegularFilesOpen) {
    EXPECT_EQ(contents(make("menu.bat")), "x");
    EXPECT_EQ(contents(dir), "<none>");   // a directory
    EXPECT_EQ(contents("NUL"), "<none>");   // a device
    EXPECT_EQ(contents("CON"), "<none>");
    EXPECT_EQ(contents(dir + "\\missing.bat"), "<none>");
}

TEST_F(WindowsFiles, ReplacingMovesANewFileOverTheOldOneAndLeavesNoTemporary) {
    std::string path = make("_T.BAT");
    EXPECT_EQ(platform_replace_file(path.c_str(), "m.bat 1 \r\n", 10), 0);
    EXPECT_EQ(contents(path), "m.bat 1 \r\n");
    EXPECT_EQ(platform_replace_file(path.c_str(), "", 0), 0);
    EXPECT_EQ(contents(path), "");
    EXPECT_EQ(platform_replace_file((dir + "\\nowhere\\_T.BAT").c_str(), "x", 1), ENOENT);
    std::string pattern = dir + "\\*.tmp";
    EXPECT_EQ(find_file(pattern.c_str(), 0), DOS_NO_MORE_FILES);
    EXPECT_EQ(platform_remove_file(path.c_str()), 0);
    EXPECT_EQ(platform_remove_file(path.c_str()), ENOENT);
}
