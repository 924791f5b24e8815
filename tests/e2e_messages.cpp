// The program's own messages in the user's language: Japanese under a
// Japanese locale (in its codeset on standard output and standard error, in
// the terminal's form on the screen), today's English bytes otherwise. The
// locales are made for the test with localedef, so none need be installed.
#include <gtest/gtest.h>
#include <iconv.h>
#include <sys/ioctl.h>

#include <string>
#include <vector>

#include "e2e_directory.h"
#include "pty_harness.h"

namespace {

const std::string PROGRAM = RUXMENU_BINARY;

// UTF-8 source text, whatever the execution character set.
std::string utf8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

std::string converted(const std::string& text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1) return "(no " + std::string(to) + ")";
    std::string out(4 * text.size() + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size(), out_left = out.size();
    char* at = out.data();
    iconv(cd, &in, &in_left, &at, &out_left);
    iconv_close(cd);
    out.resize(out.size() - out_left);
    return out;
}

struct MessagesE2E : TemporaryDirectory {
    static std::string locales;
    static void SetUpTestSuite() {
        locales = make_temporary_directory();
        for (const char* made : {"ja_JP UTF-8 ja_JP.UTF-8", "ja_JP EUC-JP ja_JP.EUC-JP", "en_US UTF-8 en_US.UTF-8",
                                 "de_DE UTF-8 de_DE.UTF-8"}) {
            std::string words(made);
            size_t a = words.find(' '), b = words.rfind(' ');
            shell_output("localedef -i " + words.substr(0, a) + " -f " + words.substr(a + 1, b - a - 1) + " '" +
                         locales + "/" + words.substr(b + 1) + "' >/dev/null 2>&1; echo");
        }
    }
    static void TearDownTestSuite() { remove_tree(locales); }
    void SetUp() override {
        TemporaryDirectory::SetUp();
        if (read_file(locales + "/ja_JP.UTF-8/LC_CTYPE").empty()) GTEST_SKIP() << "localedef made no ja_JP.UTF-8";
    }
    std::vector<std::string> environment(const std::string& locale) {
        return {"LOCPATH=" + locales, "LC_ALL=" + locale, "TZ=UTC",
                "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0"};
    }
};
std::string MessagesE2E::locales;

const std::string USAGE_EN = "usage: ruxmenu [/V] [/KEY=value ...] [menufile]\n";
const std::string USAGE_JA = utf8(u8"使い方: ruxmenu [/V] [/KEY=value ...] [menufile]\n");

}  // namespace

TEST_F(MessagesE2E, StandardOutputAndErrorInTheLocalesLanguageAndCodeset) {
    write_file(dir + "/m.bat", ":1 one\r\n");
    const std::string english_help = run_piped({PROGRAM, "--help"}, environment("C"), dir, "").output;
    ASSERT_EQ(english_help.rfind(USAGE_EN, 0), 0u);
    const std::string launch_en = "ruxmenu: cannot write the launch file nodir/_t.bat: No such file or directory\n";
    const std::string launch_ja = utf8(u8"ruxmenu: 起動ファイル nodir/_t.bat を書けません: ");
    const std::string block_en = "ruxmenu: cannot read the menu file missing.bat\n";
    const std::string block_ja = utf8(u8"ruxmenu: メニューファイル missing.bat を読めません\n");
    const std::string check_en = "m.bat:1: warning: entry 1 has no commands: choosing it runs nothing\n";
    const std::string check_ja = utf8(u8"m.bat:1: 警告: 項目 1 にはコマンドがありません: 選んでも何も実行されません\n");
    struct Case {
        const char* locale;
        const char* codeset;   // of the expected Japanese; null: English
    } cases[] = {
        {"C", nullptr},
        {"C.UTF-8", nullptr},
        {"en_US.UTF-8", nullptr},
        {"de_DE.UTF-8", nullptr},   // no catalog of ours: the reasons stay English too
        {"ja_JP.UTF-8", "UTF-8"},
        {"ja_JP.EUC-JP", "EUC-JP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        auto in_codeset = [&](const std::string& text) { return converted(text, c.codeset, "UTF-8"); };
        PipedRun help = run_piped({PROGRAM, "--help"}, environment(c.locale), dir, "");
        EXPECT_EQ(help.code, 0);
        if (c.codeset == nullptr) EXPECT_EQ(help.output, english_help) << first_difference(help.output, english_help);
        else EXPECT_EQ(help.output.rfind(in_codeset(USAGE_JA), 0), 0u) << first_difference(help.output, in_codeset(USAGE_JA));
        // A failure of the menu screen, and of an answer to the wrapper.
        PtyRun launch = pty_start({PROGRAM, "/G=nodir/", "m.bat"}, environment(c.locale), dir);
        ASSERT_TRUE(pty_wait_for(launch, "one", PTY_PATIENCE_MS));
        pty_send(launch, "1");
        EXPECT_EQ(pty_finish(launch, PTY_PATIENCE_MS), 2);
        const std::string wanted = c.codeset == nullptr ? launch_en : in_codeset(launch_ja);
        EXPECT_NE(launch.output.find(wanted), std::string::npos) << launch.output.substr(launch.output.rfind("ruxmenu"));
        PipedRun block = run_piped({PROGRAM, "--block", "missing.bat", "1"}, environment(c.locale), dir, "");
        EXPECT_EQ(block.code, 1);
        EXPECT_EQ(block.errors, c.codeset == nullptr ? block_en : in_codeset(block_ja));
        // A check's warning: its message and the file's title go out in one codeset.
        PipedRun check = run_piped({PROGRAM, "--check", "m.bat"}, environment(c.locale), dir, "");
        EXPECT_EQ(check.code, 1);
        const std::string warning = c.codeset == nullptr ? check_en : in_codeset(check_ja);
        EXPECT_NE(check.output.find(warning), std::string::npos) << check.output;
    }
}

// A catalog made without msgfmt's check, whose translations take other
// arguments than their English texts (22 %s where the message has one, a
// number where it has a path): the English texts are used, and the program
// neither crashes nor reads arguments it was never given.
TEST_F(MessagesE2E, ATranslationWithOtherConversionsIsNotUsed) {
    if (shell_output("command -v msgfmt >/dev/null && echo yes") != "yes\n") GTEST_SKIP() << "no msgfmt";
    std::string many;
    for (int i = 0; i < 22; ++i) many += "%s ";
    write_file(dir + "/ja.po", "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                               "#, c-format\nmsgid \"ruxmenu: cannot read the menu file %s\"\nmsgstr \"" + many + "\"\n\n"
                               "#, c-format\nmsgid \"cannot write the launch file %s\"\nmsgstr \"%d\"\n");
    const std::string catalogs = dir + "/locale";
    ASSERT_EQ(shell_output("msgfmt --check -o /dev/null '" + dir + "/ja.po' 2>/dev/null || echo refused"), "refused\n");
    ASSERT_EQ(shell_output("mkdir -p '" + catalogs + "/ja/LC_MESSAGES' && msgfmt -o '" + catalogs +
                           "/ja/LC_MESSAGES/ruxmenu.mo' '" + dir + "/ja.po' && echo made"), "made\n");
    std::vector<std::string> env = environment("ja_JP.UTF-8");
    env.push_back("RUXMENU_LOCALEDIR=" + catalogs);
    PipedRun block = run_piped({PROGRAM, "--block", "/none", "1"}, env, dir, "");
    EXPECT_EQ(block.code, 1);
    EXPECT_EQ(block.errors, "ruxmenu: cannot read the menu file /none\n");
    write_file(dir + "/m.bat", ":1 one\r\n");
    PtyRun launch = pty_start({PROGRAM, "/G=nodir/", "m.bat"}, env, dir);
    ASSERT_TRUE(pty_wait_for(launch, "one", PTY_PATIENCE_MS));
    pty_send(launch, "1");
    EXPECT_EQ(pty_finish(launch, PTY_PATIENCE_MS), 2);
    EXPECT_NE(launch.output.find("ruxmenu: cannot write the launch file nodir/_t.bat: "), std::string::npos)
        << launch.output.substr(launch.output.rfind("ruxmenu"));
}

TEST_F(MessagesE2E, TooSmallNoticeReachesTheTerminalInItsOwnForm) {
    // A Japanese title shows which form the screen went out in.
    write_file(dir + "/m.bat", "REM TITLE=日本\r\n:1 one\r\n");
    const std::string title = "日本";
    const std::string start = "\x1b[0m\x1b[2J\x1b[1;1H";
    const std::string english = start + "ruxmenu: the terminal is 60x20, the menu needs 71x20";
    const std::string japanese = start + utf8(u8"ruxmenu: 端末は 60x20、メニューには 71x20 が必要です");
    struct Case {
        const char* locale;
        bool shift_jis_terminal;   // answers the probe as a Shift-JIS terminal
        std::string title, notice;
    } cases[] = {
        {"C", false, title, english},
        {"en_US.UTF-8", false, converted(title, "UTF-8", "CP932"), english},
        {"ja_JP.UTF-8", false, converted(title, "UTF-8", "CP932"), japanese},
        {"ja_JP.UTF-8", true, title, converted(japanese, "CP932", "UTF-8")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.shift_jis_terminal ? ", Shift-JIS terminal" : ""));
        std::vector<std::string> frozen = environment(c.locale);
        frozen.insert(frozen.end(), {"LD_PRELOAD=" + faketime_library(), "FAKETIME=2026-12-20 10:15:30"});
        PtyRun run = pty_start({PROGRAM, "m.bat"}, frozen, dir);
        ASSERT_TRUE(pty_wait_for(run, "\x1b[6n", PTY_PATIENCE_MS));
        size_t mark = run.output.size();
        if (c.shift_jis_terminal) pty_send(run, "\x1b[1;1R\x1b[1;3R\x1b[1;5R");   // the cent sign took two columns
        // The frame in the terminal's form (redrawn after the answer), then too small a window.
        ASSERT_TRUE(pty_wait_for(run, c.title, PTY_PATIENCE_MS, c.shift_jis_terminal ? mark : 0));
        mark = run.output.size();
        struct winsize size{};
        size.ws_col = 60;
        size.ws_row = 20;
        ioctl(run.master, TIOCSWINSZ, &size);
        EXPECT_TRUE(pty_wait_for(run, c.notice, PTY_PATIENCE_MS, mark))
            << first_difference(run.output.substr(mark), c.notice);
        pty_send(run, "\x03");
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 1);
    }
}

// The line a dumb terminal gets is the screen's: in the language of the
// messages, in the terminal's form (UTF-8 under a UTF-8 locale).
TEST_F(MessagesE2E, ADumbTerminalsLineInTheUsersLanguage) {
    write_file(dir + "/m.bat", ":1 one\r\n");
    struct Case {
        const char* locale;
        std::string line;
    } cases[] = {
        {"C", "ruxmenu: the menu needs a screen terminal; TERM=dumb cannot place the cursor\r\n"},
        {"ja_JP.UTF-8", utf8(u8"ruxmenu: メニューには画面端末が必要です。TERM=dumb ではカーソルを動かせません\r\n")},
    };
    for (const Case& c : cases) {
        std::vector<std::string> env = environment(c.locale);
        env.push_back("TERM=dumb");
        PtyRun run = pty_start({PROGRAM, "m.bat"}, env, dir);
        EXPECT_EQ(pty_finish(run, PTY_PATIENCE_MS), 1) << c.locale;
        EXPECT_EQ(run.output, c.line) << c.locale;
    }
}
