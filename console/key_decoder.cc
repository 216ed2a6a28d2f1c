// The key decoder. Terminals send keys the editor has no use for as escape
// sequences (CSI: ESC [, parameter bytes 0x30-0x3F, intermediate bytes
// 0x20-0x2F, a final byte 0x40-0x7E; SS3: ESC O and one byte; the Linux
// console's function keys: ESC [ [ and one byte). Read a byte at a time and
// matched against the editor's bindings, an unbound one would be cut where
// no binding goes on, and its tail inserted as text ("5~"). So each is read
// to its end first, then handed on whole or dropped whole. ESC and any
// other byte is an Alt-key, handed on for the editor to act on or not.

#include "console/key_decoder.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>
#include <wctype.h>

#include <iterator>

namespace {

constexpr char ESC = 0x1B;

/// Hands on the bytes of a character that was never completed, each as
/// the character that stands for it.
size_t flush_partial(KeyDecoder* d, wchar_t* keys) {
  size_t count = d->partial_length;
  for (size_t i = 0; i < count; ++i)
    keys[i] = RAW_BYTE_BASE + static_cast<unsigned char>(d->partial[i]);
  d->partial_length = 0;
  memset(&d->state, 0, sizeof d->state);
  return count;
}

/// One byte of a character of the locale.
size_t decode_character(KeyDecoder* d, char byte, wchar_t* keys) {
  d->partial[d->partial_length++] = byte;
  wchar_t c;
  size_t used = mbrtowc(&c, &byte, 1, &d->state);
  if (used == static_cast<size_t>(-2) && d->partial_length < sizeof d->partial)
    return 0;  // the rest of the character is still to come
  if (used == static_cast<size_t>(-2) || used == static_cast<size_t>(-1)) {
    if (d->partial_length == 1)
      return flush_partial(d, keys);
    // The bytes before this one began no character; this one may begin its own.
    --d->partial_length;
    size_t count = flush_partial(d, keys);
    return count + decode_character(d, byte, keys + count);
  }
  d->partial_length = 0;
  keys[0] = c;
  return 1;
}

/// True when byte, the last of the sequence read so far, ends it.
bool ends_sequence(const KeyDecoder* d, unsigned char byte) {
  if (d->sequence[1] == 'O')
    return true;  // SS3 and its one byte
  if (d->sequence[2] == '[')
    return d->sequence_length == 4;  // the Linux console's ESC [ [ and one byte
  return byte >= 0x40 && byte <= 0x7E;
}

/// Hands on a whole sequence where the editor binds it, else nothing.
size_t finish_sequence(KeyDecoder* d, wchar_t* keys) {
  size_t length = d->sequence_length;
  d->sequence_length = 0;
  if (d->overlong)
    return 0;
  for (const KeyBinding& binding : SEQUENCE_BINDINGS) {
    if (strlen(binding.sequence) == length - 1 &&
        memcmp(binding.sequence, d->sequence + 1, length - 1) == 0) {
      for (size_t i = 0; i < length; ++i)
        keys[i] = static_cast<unsigned char>(d->sequence[i]);
      return length;
    }
  }
  return 0;
}

/// One byte after an ESC.
size_t continue_sequence(KeyDecoder* d, char byte, wchar_t* keys) {
  unsigned char b = static_cast<unsigned char>(byte);
  if (d->sequence_length == 1 && byte != '[' && byte != 'O') {
    d->sequence_length = 0;
    if (byte == ESC) {  // a lone Escape inserts nothing; another begins
      d->sequence_length = 1;
      return 0;
    }
    if (b >= 0x80)
      return decode_character(d, byte, keys);  // no Alt-key: the Escape was alone
    keys[0] = ESC;  // an Alt-key: the editor acts on it, or does nothing
    keys[1] = b;
    return 2;
  }
  if (d->sequence_length > 1 && (b < 0x20 || b > 0x7E)) {
    d->sequence_length = 0;  // broken off: the byte counts by itself
    return key_decoder_feed(d, byte, keys);
  }
  if (d->sequence_length == sizeof d->sequence)
    d->overlong = true;
  else
    d->sequence[d->sequence_length++] = byte;
  if (d->sequence_length > 2 && ends_sequence(d, b))
    return finish_sequence(d, keys);
  return 0;
}

}  // namespace

void key_decoder_choose_encoding() {
  // A locale that knows only ASCII (C, POSIX) could keep no other character.
  setlocale(LC_CTYPE, "");
  if (strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") == 0)
    setlocale(LC_CTYPE, "C.UTF-8");
}

void key_decoder_reset(KeyDecoder* decoder) {
  memset(decoder, 0, sizeof *decoder);
}

size_t key_decoder_feed(KeyDecoder* d, char byte, wchar_t* keys) {
  if (d->sequence_length > 0)
    return continue_sequence(d, byte, keys);
  if (byte != ESC)
    return decode_character(d, byte, keys);
  size_t count = flush_partial(d, keys);  // a character broken off by the ESC
  d->sequence[0] = ESC;
  d->sequence_length = 1;
  d->overlong = false;
  return count;
}

size_t typed_bytes(const wchar_t* line, size_t length, char* out, size_t size) {
  size_t total = 0;
  mbstate_t state;
  memset(&state, 0, sizeof state);
  for (size_t i = 0; i < length; ++i) {
    char bytes[16];
    size_t count = 1;
    if (line[i] >= RAW_BYTE_BASE && line[i] <= RAW_BYTE_BASE + 0xFF)
      bytes[0] = static_cast<char>(line[i] - RAW_BYTE_BASE);
    else if ((count = wcrtomb(bytes, line[i], &state)) == static_cast<size_t>(-1))
      count = 0;  // no character the decoder gives
    for (size_t k = 0; k < count; ++k, ++total) {
      if (total < size)
        out[total] = bytes[k];
    }
  }
  return total;
}

size_t shown_width(wchar_t c) {
  if (c == L'\t')
    return 1;
  if (c < 0x100 && iswcntrl(static_cast<wint_t>(c)))
    return 2;  // ^X
  if (iswprint(static_cast<wint_t>(c)))
    return static_cast<size_t>(wcwidth(c) > 0 ? wcwidth(c) : 0);
  return c > 0xFFFF ? 8 : 7;  // \U+XXXX
}
