// Escaping for the terminal: what a server sends must not move the cursor,
// change the title, or make the text read differently from its bytes.

#include "term/escape.h"

#include <string.h>

#include "text/utf8.h"

namespace {

constexpr char HEX[] = "0123456789ABCDEF";

/// Length of the UTF-8 sequence at data that shows as text, or 0 when it is
/// not valid UTF-8 or is a C1 control; its code point in *code_point.
size_t utf8_text_length(const char* data, size_t size, unsigned* code_point) {
  unsigned code = 0;
  size_t length = utf8_decode(data, size, &code);
  // U+0080 to U+009F are the C1 controls, whatever their encoding.
  if (length == 0 || code <= 0x9F)
    return 0;
  *code_point = code;
  return length;
}

/// Writes \uHHHH for a code point of four hex digits; returns the 6 bytes.
size_t escape_code_point(unsigned code, char* out) {
  out[0] = '\\';
  out[1] = 'u';
  for (int i = 0; i < 4; ++i)
    out[2 + i] = HEX[(code >> (12 - 4 * i)) & 0x0F];
  return 6;
}

/// Writes \xHH for byte; returns the 4 bytes.
size_t escape_byte(unsigned char byte, char* out) {
  out[0] = '\\';
  out[1] = 'x';
  out[2] = HEX[byte >> 4];
  out[3] = HEX[byte & 0x0F];
  return 4;
}

bool is_plain(unsigned char byte) {
  return (byte >= 0x20 && byte < 0x7F) || byte == '\n' || byte == '\r' || byte == '\t';
}

}  // namespace

size_t escape_for_terminal(const char* data, size_t size, char* out) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data);
  size_t written = 0;
  size_t i = 0;
  while (i < size) {
    unsigned char byte = bytes[i];
    unsigned code = 0;
    size_t length = is_plain(byte)  ? 1
                    : byte >= 0x80  ? utf8_text_length(data + i, size - i, &code)
                                    : 0;
    if (length == 0) {
      written += escape_byte(byte, out + written);
      ++i;
    } else if (is_bidi_control(code)) {
      written += escape_code_point(code, out + written);
      i += length;
    } else {
      memcpy(out + written, bytes + i, length);
      written += length;
      i += length;
    }
  }
  return written;
}
