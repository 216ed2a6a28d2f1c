// Times, numbers and excerpts of untrusted text.

#include "sim/text.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <time.h>

#include "text/utf8.h"

namespace {

/// True for code points a terminal may act on instead of showing: C1
/// controls and the bidirectional embeddings, overrides and isolates.
bool is_hidden_control(unsigned code) {
  return code <= 0x9F || is_bidi_control(code);
}

}  // namespace

std::string format_time(double time) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused along
  // with times outside FIRST_TIME to LAST_TIME.
  if (!(time >= FIRST_TIME && time <= LAST_TIME))
    return "invalid-time";
  // floor drops a fraction toward the earlier second: 12.7 shows as second 12, and -0.5 as second
  // -1, where a plain cast would give 0.
  time_t seconds = static_cast<time_t>(floor(time));
  tm parts{};
  if (gmtime_r(&seconds, &parts) == nullptr)
    return "invalid-time";
  char text[64];
  snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
           parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
  return text;
}

bool parse_time(const std::string& text, double* time) {
  int year, month, day, hour, minute, second, consumed = 0;
  // %n stores how many characters the six fields took. The widths and %d still let in short
  // fields, signs and spaces, so the checks below finish the job.
  if (sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
             &second, &consumed) != 6)
    return false;
  // Only a bare time or a trailing Z is accepted; an offset such as +01:00 is left over and
  // refused.
  std::string rest = text.substr(static_cast<size_t>(consumed));
  if ((rest != "" && rest != "Z") || text.size() < 19 || text[4] != '-' || text[7] != '-')
    return false;
  tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = hour;
  parts.tm_min = minute;
  parts.tm_sec = second;
  // timegm normalises fields that are out of range instead of failing, which is why the result is
  // printed back and compared.
  double value = static_cast<double>(timegm(&parts));
  // A real calendar time comes back unchanged: 2008-02-31 would become March.
  std::string back = format_time(value);
  // The first 19 characters must match the formatted result. "2008-02-31T00:00:00Z" prints back as
  // "2008-03-02…", and a short field such as "2019-11-7" prints back padded, so both are refused.
  if (back == "invalid-time" || back.compare(0, 19, text, 0, 19) != 0)
    return false;
  *time = value;
  return true;
}

std::string lookup_key(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    // The cast to unsigned char keeps bytes of 0x80 and above out of toupper's undefined negative
    // range.
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (c == '_')
      c = ' ';
  }
  return key;
}

std::string format_number(double value) {
  char text[64];
  // Ten significant digits, so 1.0/3 gives "0.3333333333" and 1e20 gives "1e+20".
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
      // A failed decode left used at 0; resetting it to 1 keeps the loop moving.
      used = 1;
    }
    // Only whole pieces are added, so no escape or UTF-8 sequence is cut. With mark_cut the result
    // can run three bytes past max_bytes.
    if (shown.size() + piece.size() > max_bytes)
      return mark_cut ? shown + "..." : shown;
    shown += piece;
    i += used;
  }
  return shown;
}
