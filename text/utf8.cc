// UTF-8 decoding and the bidirectional controls, for text neither program trusts.

#include "text/utf8.h"

size_t utf8_decode(const char* text, size_t size, unsigned* code_point) {
  const unsigned char* data = reinterpret_cast<const unsigned char*>(text);
  unsigned char lead = data[0];

  size_t length;
  unsigned min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000;
  } else {
    return 0;
  }
  if (size < length)
    return 0;
  // 0x7F >> length keeps the lead's payload bits: for length 3 the mask is 0x0F, so 0xE2 gives 2.
  unsigned code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((data[i] & 0xC0) != 0x80)
      return 0;
    code = (code << 6) | (data[i] & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return 0;
  *code_point = code;
  return length;
}

bool is_bidi_control(unsigned code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

size_t utf8_cut(const char* data, size_t part) {
  for (size_t k = 1; k <= 3 && k <= part; ++k) {
    unsigned char byte = static_cast<unsigned char>(data[part - k]);
    if (byte < 0x80)
      return part;
    if (byte >= 0xC0) {
      size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
      // Walking back from part: with "\xE2\x80" and part 2, k=1 finds a continuation byte and k=2
      // finds the lead 0xE2. It needs 3 bytes, more than 2, so the cut is 0.
      return length > k ? part - k : part;
    }
  }
  // Three continuation bytes, or fewer bytes than that before part, with no lead among them:
  // nothing to move back to.
  return part;
}
