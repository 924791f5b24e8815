// Shift-JIS (CP932) to UTF-8 for the terminal, and typed UTF-8 back to Shift-JIS.
//
// The screen is laid out in Shift-JIS columns: a one-byte character takes one
// column, a two-byte character two. The output conversion keeps that count on
// a UTF-8 terminal, character by character:
//   0x00-0x7F        unchanged (escape sequences, control bytes, ASCII; 0x5C
//                    stays the backslash and 0x7E the tilde)
//   0xA1-0xDF        half-width katakana U+FF61-U+FF9F, one column
//   lead + trail     the CP932 character; blanks follow it when the terminal
//                    draws it narrower (wcwidth), so it still takes two columns
//   anything else    '?' for each column the bytes took
// A lead byte (0x81-0x9F, 0xE0-0xFC) whose next byte is no trail (0x40-0x7E,
// 0x80-0xFC) becomes one '?' and the next byte is read on its own, so an
// escape sequence or line end after a cut character survives. A two-byte
// character that CP932 leaves unmapped, or that the terminal would draw wider
// than two columns or not at all, becomes "??". The output is always valid
// UTF-8.
//
// Widths come from wcwidth under the LC_CTYPE in force when a character is
// first met and are kept from then on: convert only after a UTF-8 locale has
// been selected.
#pragma once

#include <cstddef>

// A Shift-JIS lead byte: 0x81-0x9F or 0xE0-0xFC.
inline bool is_sjis_lead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
// A byte that can follow a lead byte: 0x40-0xFC but 0x7F.
inline bool is_sjis_trail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

struct SjisStream {
    unsigned char lead;   // 0, or a lead byte that waits for its trail
};

// Bytes sjis_to_utf8 may write for n input bytes: a pending lead completed by
// the first byte yields 4, every other byte at most 3.
constexpr size_t sjis_utf8_capacity(size_t n) { return 3 * n + 1; }

// Converts n Shift-JIS bytes to UTF-8 into out (room for sjis_utf8_capacity(n)
// bytes, any of which it may overwrite) and returns the length of the result.
// A lead byte at the end waits in s for the first byte of the next call; a
// zeroed SjisStream starts a stream.
size_t sjis_to_utf8(SjisStream* s, const unsigned char* in, size_t n, char* out);

// Ends the stream: a waiting lead byte becomes one '?' in out (room for 1 byte).
// Returns the bytes written, 0 or 1; s is ready for a new stream.
size_t sjis_to_utf8_finish(SjisStream* s, char* out);

// A terminal that draws East Asian Ambiguous characters (Greek, Cyrillic,
// box drawing, the black square) two columns wide: they get no padding
// blank. Every CP932 character that wcwidth counts as one column is such a
// character. Forgets the widths met so far.
void sjis_set_ambiguous_wide(bool wide);

struct Utf8Stream {
    unsigned char bytes[4];   // the character read so far
    int have;                 // bytes of it in bytes[]
    int need;                 // its full length; 0 between characters
};

// Takes one typed byte. Returns how many Shift-JIS bytes it completed into out:
// 1 for an ASCII byte, 1 or 2 when it ends a UTF-8 character that has a CP932
// form, TYPED_NO_FORM when it ends one that has none (out untouched), 0 while
// a character is incomplete or when it is dropped (malformed, a C1 control).
// A byte that breaks a sequence is read afresh, so an ESC or CR after a
// broken character still arrives. A zeroed Utf8Stream starts.
constexpr int TYPED_NO_FORM = -1;
int utf8_to_sjis(Utf8Stream* s, unsigned char byte, unsigned char out[2]);

// ---- UTF-8 text files read as Shift-JIS ----

// Length of the UTF-8 character that starts s (n bytes available): 1 to 4 for
// a well-formed one; 0 when s starts none (a stray or broken byte); -1 when
// the n bytes are a correct start cut short.
int utf8_character_length(const unsigned char* s, size_t n);
// The CP932 form of one well-formed UTF-8 character of n bytes: its 1 or 2
// bytes into out, or 0 when CP932 has none.
int utf8_character_to_cp932(const unsigned char* s, int n, unsigned char out[2]);
// Whether the character of code point c takes two columns (East Asian Wide or
// Fullwidth); decided by a built-in table, not by the locale.
bool is_wide_character(unsigned long c);
// Code point of a well-formed UTF-8 character of n bytes.
unsigned long utf8_code_point(const unsigned char* s, int n);
