// The program's own messages through the C library's catalogs (gettext),
// text domain "ruxmenu": Shift-JIS for the screen, the locale's codeset for
// standard error.
#include <iconv.h>
#include <langinfo.h>
#include <libintl.h>
#include <locale.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/console.h"

#ifndef RUXMENU_LOCALEDIR
#define RUXMENU_LOCALEDIR "/usr/share/locale"
#endif

namespace {

constexpr char TEXT_DOMAIN[] = "ruxmenu";
bool catalog_bound = false;
bool catalog_speaks = false;   // a catalog of ours holds the user's language

// RUXMENU_LOCALEDIR when set; for a program run from its build tree, the
// tree's locale/ beside it; else where the catalogs were installed.
const char* catalog_directory(char* beside, size_t size) {
    const char* named = getenv("RUXMENU_LOCALEDIR");
    if (named != nullptr && named[0] != '\0') return named;
    ssize_t length = readlink("/proc/self/exe", beside, size - sizeof "/locale");
    if (length <= 0) return RUXMENU_LOCALEDIR;
    beside[length] = '\0';
    char* slash = strrchr(beside, '/');
    if (slash == nullptr) return RUXMENU_LOCALEDIR;
    strcpy(slash, "/locale");
    struct stat status;
    return stat(beside, &status) == 0 && S_ISDIR(status.st_mode) ? beside : RUXMENU_LOCALEDIR;
}

void bind_catalog() {
    catalog_bound = true;
    setlocale(LC_MESSAGES, "");   // only the messages' language: LC_CTYPE stays as it is
    char beside[PATH_MAX];
    bindtextdomain(TEXT_DOMAIN, catalog_directory(beside, sizeof beside));
    bind_textdomain_codeset(TEXT_DOMAIN, "CP932");
    // A language we have no catalog for keeps the system's messages (the
    // reasons of failures) in English too, as they always were.
    catalog_speaks = dgettext(TEXT_DOMAIN, "")[0] != '\0';
    if (!catalog_speaks) setlocale(LC_MESSAGES, "C");
}

bool is_shift_jis_codeset(const char* codeset) {
    for (const char* name : {"CP932", "SHIFT_JIS", "SHIFT-JIS", "SJIS", "WINDOWS-31J", "MS932"})
        if (strcasecmp(codeset, name) == 0) return true;
    return false;
}

// The Shift-JIS text in the codeset of the locale the environment names (the
// LC_CTYPE in force may be another: the terminal's widths are measured under
// one); null when a character has no form there.
char* in_locale_codeset(const char* sjis) {
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return nullptr;
    const char* codeset = nl_langinfo_l(CODESET, user);
    size_t length = strlen(sjis);
    char* text = nullptr;
    if (is_shift_jis_codeset(codeset)) {
        text = strdup(sjis);
    } else if (iconv_t cd = iconv_open(codeset, "CP932"); cd != (iconv_t)-1) {
        size_t room = 4 * length + 4;
        text = static_cast<char*>(malloc(room));
        char* in = const_cast<char*>(sjis);
        char* out = text;
        size_t left = length;
        room--;
        if (text != nullptr && (iconv(cd, &in, &left, &out, &room) == (size_t)-1 || left != 0)) {
            free(text);
            text = nullptr;
        }
        if (text != nullptr) *out = '\0';
        iconv_close(cd);
    }
    freelocale(user);
    return text;
}

// Messages are few and short: each stream form is made once and kept.
constexpr int KEPT_FORMS = 64;
const char* kept_english[KEPT_FORMS];
const char* kept_form[KEPT_FORMS];
int kept_count = 0;

const char* stream_form(const char* english, const char* sjis) {
    for (int i = 0; i < kept_count; i++)
        if (kept_english[i] == english) return kept_form[i];
    char* text = in_locale_codeset(sjis);
    const char* form = text != nullptr ? text : english;
    if (kept_count < KEPT_FORMS) {
        kept_english[kept_count] = english;
        kept_form[kept_count++] = form;
    }
    return form;
}

}  // namespace

const char* platform_translation(const char* english, int form) {
    if (!catalog_bound) bind_catalog();
    const char* sjis = dgettext(TEXT_DOMAIN, english);
    if (sjis == english || form == TEXT_FOR_SCREEN) return sjis;
    return stream_form(english, sjis);
}

const char* platform_error_reason(int error_number) {
    if (!catalog_bound) bind_catalog();
    if (!catalog_speaks) return strerror(error_number);
    static locale_t user = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", static_cast<locale_t>(nullptr));
    if (user == static_cast<locale_t>(nullptr)) return strerror(error_number);
    return strerror_l(error_number, user);
}
