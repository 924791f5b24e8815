// The Windows platform's file operations against the real system (under
// wine in the test command): the DOS attribute rules of the file probe, and
// the launch file moved into place; the reader of the message catalogs.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

// Before <windows.h>, whose macro of the same name would spoil the constant.
#include "console/console.h"

#include <windows.h>

#include "platform/windows/windows_console.h"

namespace {

// Gives each test an empty directory of its own: SetUp makes it, make puts small files in it,
// contents reads them back through the platform calls under test, and TearDown removes the whole
// tree.
struct WindowsFiles : ::testing::Test {
    std::string dir;
    void SetUp() override {
        char base[MAX_PATH];
        GetTempPathA(MAX_PATH, base);
        char name[MAX_PATH];
        // With 0 as its number this call also creates an empty file to reserve the name. That file
        // must go before a directory can take the same name.
        GetTempFileNameA(base, "rxt", 0, name);
        DeleteFileA(name);
        ASSERT_TRUE(CreateDirectoryA(name, nullptr));
        dir = name;
    }
    void TearDown() override {
        // The command does not begin with "rm -rf ", so compat_system, where it replaces system,
        // passes it to the shell unchanged.
        std::string command = "rmdir /s /q \"" + dir + "\"";
        system(command.c_str());
    }
    // Writes a single "x" and sets the attributes only after closing, since a file already marked
    // read-only could not be opened for writing.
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
    // Result 0 means found. Read-only and archive files need no bit in the mask; hidden files,
    // system files and directories do. A plain name that is not found gives DOS_FILE_NOT_FOUND,
    // but a pattern without a visible match gives DOS_NO_MORE_FILES.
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
    // The length counts bytes: 8 for "m.bat 1 " and 2 for the line end, which must arrive
    // unchanged.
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

// ---- the reader of message catalogs ----

namespace {

// Two messages as msgfmt lays them out: the header, the originals' and the
// translations' tables, then the strings; words in the byte order asked for.
std::string small_catalog(bool big_endian) {
    std::string bytes;
    auto word = [&](uint32_t value) {
        for (int i = 0; i < 4; i++) {
            // For 0x950412de the first byte is 0x95 with shift 24 (big-endian), or 0xDE with shift
            // 0 (little-endian).
            int shift = big_endian ? 24 - 8 * i : 8 * i;
            bytes += static_cast<char>((value >> shift) & 0xFF);
        }
    };
    // Seven words make 28 bytes, so the originals' table starts at 28. Each table has two entries
    // of 8 bytes, which puts the translations' table at 44 and the strings at 60.
    for (uint32_t value : {0x950412deu, 0u, 2u, 28u, 44u, 0u, 60u}) word(value);
    // Each pair is a length without the closing zero, then an offset from the start of the file:
    // "apple" fills 60 to 64, its zero is at 65, and "pear" starts at 66.
    for (uint32_t value : {5u, 60u, 4u, 66u}) word(value);   // "apple", "pear"
    for (uint32_t value : {5u, 71u, 5u, 77u}) word(value);   // "ringo", "nashi"
    // The explicit length keeps the zeros inside; without it the string would end after "apple".
    // The whole catalog is 60 + 23 = 83 bytes.
    bytes += std::string("apple\0pear\0ringo\0nashi\0", 23);
    return bytes;
}

// The pointer holds only while the string lives unchanged, so callers keep the string in a
// variable beside the catalog.
const unsigned char* bytes_of(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

}  // namespace

TEST(WindowsCatalog, ReadsEitherByteOrder) {
    for (bool big_endian : {false, true}) {
        std::string file = small_catalog(big_endian);
        MessageCatalog catalog;
        ASSERT_TRUE(open_message_catalog(&catalog, bytes_of(file), file.size())) << big_endian;
        EXPECT_EQ(catalog_index(&catalog, "pear"), 1);
        EXPECT_STREQ(catalog_translation(&catalog, catalog_index(&catalog, "apple")), "ringo");
        EXPECT_STREQ(catalog_translation(&catalog, 1), "nashi");
        EXPECT_EQ(catalog_index(&catalog, "plum"), -1);
        // Index -1 must be accepted here, because the tests pass the result of catalog_index
        // straight on.
        EXPECT_EQ(catalog_translation(&catalog, -1), nullptr);
    }
}

// The offsets below count in the little-endian catalog of 83 bytes. Byte 8 makes the count 9,
// whose table would end at 28 + 72 = 100; byte 48 moves the offset of "ringo" from 71 to 127.
// Cutting one byte removes only the zero after "nashi", and that alone must lose the translation.
TEST(WindowsCatalog, BytesThatAreNoCatalogOrRunOutOfItGiveNoTranslation) {
    const std::string good = small_catalog(false);
    struct Case {
        const char* what;
        int at;              // the byte changed, or -1
        char value;
        size_t cut;          // bytes left off the end
        const char* apple;   // the translations then; null: none (or no catalog)
        const char* pear;
    } cases[] = {
        {"shorter than a header", -1, 0, good.size() - 20, nullptr, nullptr},
        {"another magic number", 0, 0x01, 0, nullptr, nullptr},
        {"revision 2.0", 6, 2, 0, nullptr, nullptr},
        {"more messages than the tables hold", 8, 9, 0, nullptr, nullptr},
        {"a table past the end", 12, 0x7F, 0, nullptr, nullptr},
        {"a translation past the end", 48, 0x7F, 0, nullptr, "nashi"},
        {"the last translation without its end", -1, 0, 1, "ringo", nullptr},
    };
    for (const Case& c : cases) {
        std::string file = good.substr(0, good.size() - c.cut);
        if (c.at >= 0) file[c.at] = c.value;
        MessageCatalog catalog;
        bool opened = open_message_catalog(&catalog, bytes_of(file), file.size());
        // One damaged string must not close the whole catalog: it still opens if either
        // translation is expected.
        EXPECT_EQ(opened, c.apple != nullptr || c.pear != nullptr) << c.what;
        // The lookups run after a failed open too, so that must leave a catalog which finds
        // nothing. EXPECT_STREQ takes two null pointers as equal.
        const char* apple = catalog_translation(&catalog, catalog_index(&catalog, "apple"));
        const char* pear = catalog_translation(&catalog, catalog_index(&catalog, "pear"));
        EXPECT_STREQ(apple, c.apple) << c.what;
        EXPECT_STREQ(pear, c.pear) << c.what;
    }
}

TEST(WindowsCatalog, TheBuiltCatalogHoldsTheJapaneseMessages) {
    // Binary mode matters: text mode on Windows would change line ends and stop at a 0x1A byte,
    // which would upset the offsets.
    FILE* file = fopen(RUXMENU_CATALOG, "rb");
    ASSERT_NE(file, nullptr) << RUXMENU_CATALOG;
    std::string bytes;
    char chunk[4096];
    for (size_t got; (got = fread(chunk, 1, sizeof chunk, file)) > 0;) bytes.append(chunk, got);
    fclose(file);
    MessageCatalog catalog;
    ASSERT_TRUE(open_message_catalog(&catalog, bytes_of(bytes), bytes.size()));
    EXPECT_STREQ(catalog_translation(&catalog, catalog_index(&catalog, "cannot run %s")),
                 reinterpret_cast<const char*>(u8"%s を実行できません"));
    EXPECT_EQ(catalog_index(&catalog, "a message nobody wrote"), -1);
}
