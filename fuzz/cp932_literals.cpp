// Copies a source file with every run of non-ASCII bytes turned into the
// octal escapes of its Shift-JIS (CP932) bytes. clang has no CP932 execution
// charset, so the fuzz build compiles these copies: the strings then hold the
// same bytes as under g++ -fexec-charset=CP932. Three-digit escapes, because
// a trail byte may be 0x5C and a digit may follow.
//   cp932_literals IN OUT
#include <iconv.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

static std::string read_file(const char* path) {
    std::string text;
    FILE* in = fopen(path, "rb");
    if (in == nullptr) {
        perror(path);
        exit(1);
    }
    char chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
    fclose(in);
    return text;
}

static void put_escapes(std::string* out, const std::string& utf8, iconv_t cd, const char* path) {
    std::string sjis(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* to = sjis.data();
    size_t to_left = sjis.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1)) {
        fprintf(stderr, "%s: no CP932 form for \"%s\"\n", path, utf8.c_str());
        exit(1);
    }
    for (const char* p = sjis.data(); p < to; ++p) {
        char escape[5];
        snprintf(escape, sizeof escape, "\\%03o", static_cast<unsigned char>(*p));
        out->append(escape);
    }
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: cp932_literals IN OUT\n");
        return 2;
    }
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        perror("iconv_open CP932");
        return 1;
    }
    std::string text = read_file(argv[1]);
    std::string out;
    // Literals get the escapes; comments lose their non-ASCII characters,
    // which need not have a CP932 form at all.
    enum { CODE, LINE_COMMENT, BLOCK_COMMENT, STRING, CHARACTER } state = CODE;
    for (size_t i = 0; i < text.size();) {
        char c = text[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            size_t end = i;
            while (end < text.size() && static_cast<unsigned char>(text[end]) >= 0x80) ++end;
            if (state == STRING || state == CHARACTER) {
                put_escapes(&out, text.substr(i, end - i), cd, argv[1]);
            } else if (state == CODE) {
                fprintf(stderr, "%s: non-ASCII byte outside a literal or comment\n", argv[1]);
                return 1;
            }
            i = end;
            continue;
        }
        char next = i + 1 < text.size() ? text[i + 1] : '\0';
        out += c;
        ++i;
        switch (state) {
        case CODE:
            if (c == '/' && next == '/') state = LINE_COMMENT;
            else if (c == '/' && next == '*') state = BLOCK_COMMENT;
            else if (c == '"') {
                if (i >= 2 && text[i - 2] == 'R' &&
                    (i < 3 || !(isalnum(static_cast<unsigned char>(text[i - 3])) || text[i - 3] == '_'))) {
                    fprintf(stderr, "%s: raw string literals are not handled\n", argv[1]);
                    return 1;
                }
                state = STRING;
            } else if (c == '\'' && !(i >= 2 && isxdigit(static_cast<unsigned char>(text[i - 2])))) {
                state = CHARACTER;   // not a digit separator such as 1'000
            }
            if (state == LINE_COMMENT || state == BLOCK_COMMENT) {
                out += next;
                ++i;
            }
            break;
        case LINE_COMMENT:
            if (c == '\n') state = CODE;
            break;
        case BLOCK_COMMENT:
            if (c == '*' && next == '/') {
                out += next;
                ++i;
                state = CODE;
            }
            break;
        case STRING:
        case CHARACTER:
            if (c == '\\' && i < text.size()) {
                out += text[i++];   // the escaped byte, whatever it is
            } else if (c == (state == STRING ? '"' : '\'')) {
                state = CODE;
            }
            break;
        }
    }
    FILE* file = fopen(argv[2], "wb");
    if (file == nullptr || fwrite(out.data(), 1, out.size(), file) != out.size() || fclose(file) != 0) {
        perror(argv[2]);
        return 1;
    }
    return 0;
}
