// Request options. Each is read whole and checked against its rule; what is
// echoed back of a bad one is a short printable excerpt.

#include "sim/answers/request_options.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "sim/answers/words.h"
#include "sim/orbit/time_scales.h"
#include "text/shown.h"

namespace {

// Ties an OptionBits bit to the key written before '=' in a request word.
struct OptionName {
  unsigned bit;
  const char* key;
};

// listed() names the allowed options in this order, and read_options looks a key up here; a key
// that matches none gets bit 0, which no allowed mask holds, so it is reported as unknown.
constexpr OptionName NAMES[] = {
    {OPTION_AT, "at"},         {OPTION_STATION, "station"}, {OPTION_MIN_EL, "min_el"},
    {OPTION_STYLE, "style"},   {OPTION_WIDTH, "width"}};

/// "at=, station=": the options in allowed, or "no options".
std::string listed(unsigned allowed) {
  // For example, allowed = OPTION_AT | OPTION_STATION | OPTION_MIN_EL gives "only at=, station=,
  // min_el=", the text that follows "takes" in an unknown-option error.
  std::string text;
  for (const OptionName& o : NAMES) {
    if ((allowed & o.bit) != 0)
      text += (text.empty() ? "" : ", ") + std::string(o.key) + "=";
  }
  return text.empty() ? "no options" : "only " + text;
}

/// A decimal number and nothing else (no blank, no hex, no inf or nan).
bool plain_number(const std::string& text, double* value) {
  // The character filter runs before sscanf so that "nan", "inf", hex and exponents such as "1e1"
  // are refused even though sscanf would read them.
  if (text.empty() || text.size() > 32 ||
      text.find_first_not_of("0123456789.-+") != std::string::npos)
    return false;
  // %n records how many characters sscanf used, so text with a valid prefix fails the whole-text
  // check: "1.2.3" stops after 3 of its 5 characters.
  int consumed = 0;
  return sscanf(text.c_str(), "%lf%n", value, &consumed) == 1 &&
         static_cast<size_t>(consumed) == text.size() && isfinite(*value);
}

// Writes the parsed value into job. On false, rule holds the text the caller puts after the option
// in its error; the caller reads rule only on false.
bool read_value(unsigned bit, const std::string& value, Job* job, std::string* rule) {
  if (bit == OPTION_AT) {
    double time;
    if (!parse_time(value, &time)) {
      *rule = "not a UTC time from 1957 to 2100 in whole seconds (e.g. 2024-12-28T09:31:00Z)";
      return false;
    }
    job->start = time;
    return true;
  }
  if (bit == OPTION_STATION)
    return read_station(value, &job->station, rule);
  if (bit == OPTION_STYLE) {
    job->ascii = value == "ascii";
    *rule = "not braille or ascii";
    return value == "ascii" || value == "braille";
  }
  if (bit == OPTION_WIDTH) {
    // Only up to three digits reach atol, so it never sees a sign or a long number; anything else
    // becomes -1 and fails the range check. For example, "120" passes, "122" fails the
    // multiple-of-4 test and "36" is below 40.
    long width = value.size() <= 3 && value.find_first_not_of("0123456789") == std::string::npos
                     ? atol(value.c_str()) : -1;
    *rule = "not a multiple of 4 from " + std::to_string(MIN_MAP_WIDTH) + " to " +
            std::to_string(MAX_MAP_WIDTH);
    job->width = width;
    return width >= MIN_MAP_WIDTH && width <= MAX_MAP_WIDTH && width % 4 == 0;
  }
  // read_options hands over only bits from NAMES, so the remaining case is OPTION_MIN_EL.
  double degrees;
  if (!plain_number(value, &degrees) || degrees < 0 || degrees > 90) {
    *rule = "not degrees from 0 to 90";
    return false;
  }
  job->min_el = degrees;
  return true;
}

}  // namespace

bool read_station(const std::string& text, Geodetic* station, std::string* rule) {
  Geodetic g;
  std::string parts[3];
  // When there is no first comma, second stays npos, so text without commas falls to the format
  // error.
  size_t first = text.find(','), second = first == std::string::npos ? first : text.find(',', first + 1);
  // Exactly two commas are needed: "1,2" has no second comma and "1,2,3,4" has a third, so both
  // are refused.
  bool split = second != std::string::npos && text.find(',', second + 1) == std::string::npos;
  if (split) {
    parts[0] = text.substr(0, first);
    parts[1] = text.substr(first + 1, second - first - 1);
    parts[2] = text.substr(second + 1);
  }
  if (!split || !plain_number(parts[0], &g.lat) || !plain_number(parts[1], &g.lon) ||
      !plain_number(parts[2], &g.alt)) {
    *rule = "not LAT,LON,ALT_M (degrees, degrees, metres; e.g. 51.4779,-0.0015,46)";
    return false;
  }
  // The ranges are checked in this order and the first value outside is named; for example,
  // "91,0,0" gives "latitude 91 is out of range (-90 to 90)".
  const struct {
    const char* what;
    double value, low, high;
  } ranges[] = {{"latitude", g.lat, -90, 90}, {"longitude", g.lon, -180, 180},
                {"altitude", g.alt, -500, 100000}};
  for (const auto& r : ranges) {
    if (r.value < r.low || r.value > r.high) {
      *rule = std::string(r.what) + " " + format_number(r.value) + " is out of range (" +
              format_number(r.low) + " to " + format_number(r.high) + ")";
      return false;
    }
  }
  // The altitude arrives in metres and is kept in km, so 46 becomes 0.046. station is written only
  // after every check has passed.
  g.alt /= 1000;
  *station = g;
  return true;
}

// For example, with the words {"ZENOTAR", "PASSES", "NOAA_19", "24", "min_el=5"} and at = 2, the
// result is 4.
size_t options_start(const std::vector<std::string>& words, size_t at) {
  while (at < words.size() && words[at].find('=') == std::string::npos)
    ++at;
  return at;
}

bool read_options(const std::vector<std::string>& words, size_t at, unsigned allowed,
                  const std::string& name, Job* job, std::string* error) {
  // given collects the bits already read, which catches duplicates. Each value goes into job as it
  // is read, so when a later word fails, the earlier options are already in job.
  unsigned given = 0;
  for (; at < words.size(); ++at) {
    const std::string& word = words[at];
    size_t equals = word.find('=');
    // Once options have begun, every later word must be key=value; for example, "min_el=5 24"
    // fails on "24".
    if (equals == std::string::npos) {
      *error = "\"" + excerpt(word) + "\" after an option: arguments come first, then " +
               "options as key=value";
      return false;
    }
    std::string key = word.substr(0, equals), value = word.substr(equals + 1);
    unsigned bit = 0;
    for (const OptionName& o : NAMES)
      bit = key == o.key ? o.bit : bit;
    if ((bit & allowed) == 0) {
      *error = "unknown option \"" + excerpt(key) + "=\": " + name + " takes " + listed(allowed);
      return false;
    }
    if ((given & bit) != 0) {
      *error = "option " + key + "= given twice: each option may be given once";
      return false;
    }
    given |= bit;
    std::string rule;
    if (!read_value(bit, value, job, &rule)) {
      *error = key + "=\"" + excerpt(value) + "\": " + rule;
      return false;
    }
  }
  return true;
}
