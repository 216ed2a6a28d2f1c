// Numbers and excerpts of untrusted text, as messages show them.

#include "text/shown.h"

#include <stdio.h>

#include "text/utf8.h"

namespace {

/// True for code points a terminal may act on instead of showing: C1
/// controls and the bidirectional embeddings, overrides and isolates.
bool is_hidden_control(unsigned code) {
  return code <= 0x9F || is_bidi_control(code);
}

}  // namespace

std::string format_number(double value) {
  char text[64];
  snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::string printable_excerpt(const std::string& text, size_t max_bytes, bool mark_cut) {
  std::string shown;
  size_t i = 0;
  while (i < text.size()) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    std::string piece;
    size_t used = 1;
    unsigned code = 0;
    if (byte >= 0x20 && byte < 0x7F) {
      piece = std::string(1, static_cast<char>(byte));
    } else if (byte >= 0x80 && (used = utf8_decode(text.data() + i, text.size() - i, &code)) != 0) {
      char escaped[16];
      snprintf(escaped, sizeof escaped, "\\u%04X", code);
      piece = is_hidden_control(code) ? escaped : text.substr(i, used);
    } else {
      char escaped[8];
      snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      piece = escaped;
      used = 1;
    }
    if (shown.size() + piece.size() > max_bytes)
      return mark_cut ? shown + "..." : shown;
    shown += piece;
    i += used;
  }
  return shown;
}
