// Bytes typed at a terminal as the line editor's characters, and the
// editor's line back as the bytes typed: escape sequences are taken whole
// and only those the editor binds reach it; bytes that are no character of
// the locale's encoding are kept, each as a character of its own.
#ifndef ZENOTAR_CONSOLE_KEY_DECODER_H_
#define ZENOTAR_CONSOLE_KEY_DECODER_H_

#include <stddef.h>
#include <wchar.h>

/// An escape sequence the editor binds (its bytes after ESC), and the
/// libedit function it runs.
struct KeyBinding {
  const char* sequence;
  const char* function;
};

/// Every escape sequence the editor acts on; the decoder gives it no other.
inline constexpr KeyBinding SEQUENCE_BINDINGS[] = {
    {"[A", "ed-prev-history"},  {"[B", "ed-next-history"},  {"[C", "ed-next-char"},
    {"[D", "ed-prev-char"},     {"OA", "ed-prev-history"},  {"OB", "ed-next-history"},
    {"OC", "ed-next-char"},     {"OD", "ed-prev-char"},     {"[H", "ed-move-to-beg"},
    {"[F", "ed-move-to-end"},   {"OH", "ed-move-to-beg"},   {"OF", "ed-move-to-end"},
    {"[1~", "ed-move-to-beg"},  {"[4~", "ed-move-to-end"},  {"[3~", "ed-delete-next-char"},
    {"[1;5D", "ed-prev-word"},  {"[1;5C", "em-next-word"},
};

/// The character that stands for byte b where b is no character of the
/// locale's encoding is RAW_BYTE_BASE + b: a lone surrogate, which no
/// encoding gives, and which the editor shows escaped.
inline constexpr wchar_t RAW_BYTE_BASE = 0xDC00;

/// The most characters one byte can complete: a whole escape sequence, or
/// the bytes of a broken character and the one after them.
inline constexpr size_t KEYS_MAX = 32;

struct KeyDecoder {
  mbstate_t state;
  char partial[8];      ///< the bytes of the character being read
  size_t partial_length;
  char sequence[KEYS_MAX];  ///< the escape sequence being read, ESC first
  size_t sequence_length;   ///< 0 outside a sequence
  bool overlong;            ///< the sequence outgrew its room: it is dropped
};

/// Takes the character encoding of keys from the locale (LC_CTYPE, for the
/// editor alone); where the locale knows only ASCII, UTF-8, as terminals send.
void key_decoder_choose_encoding();

/// Starts decoding afresh.
void key_decoder_reset(KeyDecoder* decoder);

/// Takes one byte typed; puts the characters it completes for the editor in
/// keys (room for KEYS_MAX) and returns how many, 0 while a character or an
/// escape sequence is still incomplete.
size_t key_decoder_feed(KeyDecoder* decoder, char byte, wchar_t* keys);

/// Writes the bytes the characters of line stand for to out (room for
/// size), as typed; returns how many there are, or would be, in all.
size_t typed_bytes(const wchar_t* line, size_t length, char* out, size_t size);

/// The columns the editor takes to show c: its width, ^X for a control
/// character, \U+XXXX for any other it cannot print.
size_t shown_width(wchar_t c);

#endif  // ZENOTAR_CONSOLE_KEY_DECODER_H_
