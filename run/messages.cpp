// Our own messages, in the user's language from the program's catalog, and
// the ways out.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "console/console.h"
#include "run/run.h"

namespace run {

// Builds message texts, writes them out, and ends the process after cleaning up. Texts go through
// own when they hold no conversions and through formatted when they do; note and die share vnote,
// which puts the program's name in front. die prints its message and hands over to leave, which
// removes what the run left on disk and exits. They share this pointer to the running state; it
// starts out null, so each use here tests it first and messages still work before a run exists.
Run* current = nullptr;

std::string own(const char* english) { return own_text_in_locale(english); }

// The text may have any length: a first pass into a fixed buffer measures it, and a second pass
// runs only when it did not fit.
std::string formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char small[1024];
    // The first vsnprintf uses up its argument list, so the copy for a second pass has to be taken
    // before it.
    va_list again;
    va_copy(again, arguments);
    int length = vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    std::string text;
    if (length < 0) {
        // A negative length means the conversion failed; the raw format still tells the user more
        // than an empty message.
        text = format;
    } else if (static_cast<size_t>(length) < sizeof small) {
        // vsnprintf returns the length without the closing null, so 1023 characters just fit in
        // the 1024 bytes and 1024 do not.
        text.assign(small, static_cast<size_t>(length));
    } else {
        // One byte more for the null that vsnprintf writes: a length of 1024 needs a string of
        // 1025, cut back to 1024 below so the null does not count as text.
        text.resize(static_cast<size_t>(length) + 1);
        vsnprintf(&text[0], text.size(), format, again);
        text.resize(static_cast<size_t>(length));
    }
    // Ends the copy whether or not the second pass used it; each va_copy needs its own va_end.
    va_end(again);
    return text;
}

void write_text(int fd, const std::string& text) {
    if (fd == 2) {
        // platform_error adds the line end; the text has one of its own.
        std::string line = text;
        // Takes off one line end only, so a text that ends in two keeps an empty line.
        if (!line.empty() && line.back() == '\n') line.pop_back();
        platform_error(line.c_str());
        return;
    }
    // Goes out by size and gets no line end added, so a prompt can leave the cursor behind its
    // last word.
    platform_write_stream(fd, text.data(), text.size());
}

namespace {

void vnote(const char* format, va_list arguments) {
    // Messages are cut at 4095 characters, unlike those from formatted, which grow as needed.
    char text[4096];
    vsnprintf(text, sizeof text, format, arguments);
    // Before a run is set up there is no name to take from it, so a fixed one stands in.
    std::string line = (current != nullptr ? current->me : std::string("ruxmenu-run")) + ": " + text;
    platform_error(line.c_str());
}

}  // namespace

// Returns to its caller after the message, where die ends the process.
void note(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    vnote(format, arguments);
    va_end(arguments);
}

void clear_screen(const Run& run) {
    // Escape sequences must not end up in a file or pipe, hence the test of the output first. With
    // input from elsewhere than a terminal, platform_has_terminal is not asked. The sequence
    // resets the colours, moves the cursor home, then erases the screen, so the erased area does
    // not take on a leftover colour.
    if (run.tty_out && !run.options.keep_screen && (!platform_input_is_terminal() || platform_has_terminal()))
        write_text(1, "\033[0m\033[H\033[2J");
}

void leave(int code) {
    if (current != nullptr && !current->private_directory.empty())
        platform_remove_private_directory(current->private_directory.c_str());
    // The mark lies in the directory of the menu that opened this one, so removing our private
    // directory does not take it along.
    if (current != nullptr && !current->open_mark.empty()) platform_remove_file(current->open_mark.c_str());
    // Nothing after this call runs, so both removals have to come before it.
    platform_exit_now(code);
}

void die(int code, const char* format, ...) {
    // Clears before the message is written; the other way round the message would be wiped with
    // the menu.
    if (current != nullptr && current->looping) clear_screen(*current);
    va_list arguments;
    va_start(arguments, format);
    vnote(format, arguments);
    va_end(arguments);
    // The menu that opened a submenu draws itself at once over the message.
    if (current != nullptr && current->options.submenu && current->tty_out && !current->looping) platform_sleep(2000);
    // Comes last because it does not return: the message is out and the wait over by now.
    leave(code);
}

void print_usage(int fd) {
    const char* me = current != nullptr ? current->me.c_str() : "ruxmenu-run";
    // A format from the catalog must keep exactly one %s, since the name is the only argument
    // passed with it.
    std::string text = formatted(own_text_in_locale("usage: %s [--keep-screen] [--launch-file PATH] [--program PATH]"), me);
#ifdef _WIN32   // cmd.exe runs the blocks; no login runs
    // The pieces carry no line end of their own; each is joined with one in front, and the last
    // line gets its own at the end.
    text += "\n" + own("           [--pause always|failure|never]");
    text += "\n" + own("           [--] [ruxmenu arguments...]");
    text += "\n" + formatted(own_text_in_locale("       %s --run MENUFILE KEY [WORDS...]"), me);
#else
    text += "\n" + own("           [--pause always|failure|never] [--shell PATH]");
    text += "\n" + own("           [--] [ruxmenu arguments...]");
    text += "\n" + formatted(own_text_in_locale("       %s [--shell PATH] --run MENUFILE KEY [WORDS...]"), me);
#endif
    text += "\n" + formatted(own_text_in_locale("       %s --init"), me);
    text += "\n" + formatted(own_text_in_locale("       %s --submenu MENUFILE [ruxmenu arguments...]  (in an entry)"), me);
#ifndef _WIN32
    text += "\n" + formatted(own_text_in_locale("       %s [--login] [--confined] [MENUFILE]  (also as a login shell)"), me);
    text += "\n" + formatted(own_text_in_locale("       %s --check-login USER  (as root)"), me);
#endif
    text += "\n" + formatted(own_text_in_locale("       %s --help | --version"), me);
    text += "\n";
    // write_text would pass file descriptor 2 to platform_error, which is meant for a single
    // message; the usage text has many lines and its own line end, so it is written as it stands.
    if (fd == 2) platform_write_stream(2, text.data(), text.size());
    else write_text(fd, text);
}

void print_help() {
    print_usage(1);
#ifdef _WIN32
    // The whole list is one literal and so one message for own; a change to any line of it changes
    // the text that is looked up. The line end in front leaves an empty line after the usage text.
    std::string details = "\n" + own("  --keep-screen clear the screen neither before a start nor at the end;\n"
                                     "                without the option, RUXMENU_KEEP_SCREEN=1\n"
                                     "  --launch-file PATH\n"
                                     "                read the launch file at PATH and pass RUXMENU.EXE no /G=\n"
                                     "  --program PATH\n"
                                     "                the RUXMENU.EXE to run (default: beside this program,\n"
                                     "                then on PATH)\n"
                                     "  --pause MODE  wait for a key after an entry that failed (failure, the\n"
                                     "                default), after every entry (always), or never; without the\n"
                                     "                option, RUXMENU_PAUSE\n"
                                     "  --run         run one entry once, without the menu, and end with its code\n"
                                     "  --init        write a starter menu as %APPDATA%\\ruxmenu\\menu.bat, the\n"
                                     "                menu when none is named and the current directory has no\n"
                                     "                RUXMENU.BAT\n"
                                     "  --submenu     in an entry: open MENUFILE over this menu; Esc goes back\n"
                                     "  --version     the version of RUXMENU-RUN (-- --version: that of RUXMENU)") +
                          "\n";
#else
    // Two messages here: the option list and, after it, the text on --check-login, each handed to
    // own separately.
    std::string details = "\n" + own("  --keep-screen clear the screen neither before a start nor at the end;\n"
                                     "                without the option, RUXMENU_KEEP_SCREEN=1\n"
                                     "  --launch-file PATH\n"
                                     "                read the launch file at PATH and pass ruxmenu no /G= of its own\n"
                                     "  --program PATH\n"
                                     "                the ruxmenu to run (default: beside this script, then\n"
                                     "                build/ruxmenu beside it, then on PATH)\n"
                                     "  --pause MODE  wait for a key after an entry that failed (failure, the\n"
                                     "                default), after every entry (always), or never; without the\n"
                                     "                option, RUXMENU_PAUSE\n"
                                     "  --shell PATH  run label blocks with this shell (default sh); without the\n"
                                     "                option, RUXMENU_SHELL\n"
                                     "  --run         run one entry once, without the menu, and end with its code\n"
                                     "  --init        write a starter menu as $XDG_CONFIG_HOME/ruxmenu/menu.bat\n"
                                     "                (~/.config/ruxmenu/menu.bat), the menu when none is named and\n"
                                     "                the current directory has no RUXMENU.BAT\n"
                                     "  --submenu     in an entry: open MENUFILE over this menu; Esc goes back\n"
                                     "  --login       a login run, also when this script is not the login shell\n"
                                     "  --confined    a confined run: every way out of the menu ends the session,\n"
                                     "                nothing gives a shell (see the manual page)\n"
                                     "  --version     the version of ruxmenu-run (-- --version: that of ruxmenu)") +
                          "\n" +
                          own("  --check-login USER\n"
                              "                as root: what on this machine would let USER out of a confined\n"
                              "                menu, one line each with its fix; exit 0 when nothing was found") +
                          "\n";
#endif
    write_text(1, details);
}

}  // namespace run
