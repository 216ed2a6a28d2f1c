// One Orbit Mean-elements Message made into a satellite: every key read
// whole and at full precision, the epoch kept to the microsecond as given.

#include "sim/orbit/omm.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "text/shown.h"

namespace {

constexpr size_t NAME_MAX_BYTES = 64;

/// The value of key, or nullptr where the record has none.
const std::string* value_of(const OmmRecord& record, const char* key) {
  auto found = record.fields.find(key);
  return found == record.fields.end() ? nullptr : &found->second;
}

/// Reads key as a finite number, the whole value; false with the reason.
bool number(const OmmRecord& record, const char* key, double* value, std::string* reason) {
  const std::string* text = value_of(record, key);
  if (text == nullptr) {
    *reason = std::string("no ") + key;
    return false;
  }
  char* end = nullptr;
  *value = strtod(text->c_str(), &end);
  // strtod leaves end at the start on empty text, so emptiness is tested on its own. Trailing text
  // is refused too, such as the e in "1.5e", where parsing stops after 1.5, and so is a parsed inf
  // or nan.
  if (text->empty() || *end != '\0' || !isfinite(*value)) {
    *reason = std::string("unreadable ") + key + " \"" + printable_excerpt(*text, 32, true) + "\"";
    return false;
  }
  return true;
}

bool is_leap(long year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

/// Reads EPOCH, 2024-12-28T03:54:43.123456 (or with the day of the year,
/// 2024-363T03:54:43), a Z allowed, into its day and the seconds into it.
bool read_epoch(const std::string& text, ElementValues* v) {
  int year, month = 0, day = 0, hour, minute, used = 0;
  double second;
  const char* at = text.c_str();
  // text[7] tells the two forms apart: in 2024-12-28 it is the second dash, in 2024-363 it is a
  // digit of the day. The day-of-year form needs T at index 8, so a two-digit day such as 2024-36T
  // is refused.
  if (sscanf(at, "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &second, &used) == 6 &&
      text[7] == '-') {
    static const int DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // is_leap adds one to February's 28 days in leap years.
    if (month < 1 || month > 12 || day < 1 ||
        day > DAYS[month - 1] + (month == 2 && is_leap(year)))
      return false;
    v->epoch_day = days_from_civil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  } else if (sscanf(at, "%4d-%3dT%2d:%2d:%lf%n", &year, &day, &hour, &minute, &second, &used) == 5 &&
             text[8] == 'T') {
    if (day < 1 || day > 365 + is_leap(year))
      return false;
    // Day 363 of 2024 is January 1 plus 362 days.
    v->epoch_day = days_from_civil(year, 1, 1) + day - 1;
  } else {
    return false;
  }
  // used counts the characters sscanf read through the seconds, so only nothing or a single Z may
  // follow.
  std::string rest = text.substr(static_cast<size_t>(used));
  // The seconds test is written as a negation so that a NaN second is refused too; 60 is refused,
  // so there is no leap second.
  if ((rest != "" && rest != "Z") || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      !(second >= 0 && second < 60))
    return false;
  v->epoch_second = hour * 3600.0 + minute * 60.0 + second;
  // Seconds since 1970 for the whole epoch, bounded by FIRST_TIME and LAST_TIME.
  double time = static_cast<double>(v->epoch_day) * 86400 + v->epoch_second;
  return time >= FIRST_TIME && time <= LAST_TIME;
}

/// A whole number from 0 to 999,999,999 written as digits, or as a number
/// that JSON wrote with a point (25544.0); -1 otherwise.
long whole_number(const std::string& text) {
  // Up to nine digits take the integer path, which always fits a long. Otherwise "25544.0" reads
  // as 25544, while negative, fractional or empty text, or 1e9 and above, give -1.
  if (!text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos)
    return atol(text.c_str());
  char* end = nullptr;
  double value = strtod(text.c_str(), &end);
  bool whole = !text.empty() && *end == '\0' && value >= 0 && value < 1e9 && value == floor(value);
  return whole ? static_cast<long>(value) : -1;
}

/// 1998-067A as the two-line sets write it: 98067A.
std::string short_designator(const std::string& id) {
  // 1998-067A has 9 characters with its first non-digit at index 4, and becomes "98" + "067A"; any
  // other form is kept as written.
  if (id.size() >= 9 && id[4] == '-' && id.find_first_not_of("0123456789", 0) == 4)
    return id.substr(2, 2) + id.substr(5);
  return id;
}

}  // namespace

bool omm_satellite(const OmmRecord& record, Satellite* satellite, std::string* reason) {
  const std::string* theory = value_of(record, "MEAN_ELEMENT_THEORY");
  // A record without MEAN_ELEMENT_THEORY is taken as SGP4.
  if (theory != nullptr && *theory != "SGP4") {
    *reason = "mean element theory " + printable_excerpt(*theory, 32, true) +
              " is not SGP4: SGP4 would give a wrong position";
    return false;
  }
  const std::string* type = value_of(record, "EPHEMERIS_TYPE");
  long type_number = type == nullptr ? 0 : whole_number(*type);
  // An absent type means 0, so type is never null when this test fails. Keeping to 0 through 9
  // lets the number pass to supported_ephemeris as one digit character.
  if (type_number < 0 || type_number > 9) {
    *reason = "ephemeris type " + printable_excerpt(*type, 32, true) +
              " is not SGP4's: SGP4 would give a wrong position";
    return false;
  }
  if (!supported_ephemeris(static_cast<char>('0' + type_number), reason))
    return false;
  ElementValues v;
  const std::string* id = value_of(record, "NORAD_CAT_ID");
  v.catalog = id == nullptr ? -1 : whole_number(*id);
  // An absent id becomes -1, so one test refuses absence, an unreadable value and 0, and the
  // reason then tells them apart.
  if (v.catalog <= 0) {
    *reason = id == nullptr ? "no NORAD_CAT_ID"
                            : "unreadable NORAD_CAT_ID \"" + printable_excerpt(*id, 32, true) + "\"";
    return false;
  }
  const std::string* epoch = value_of(record, "EPOCH");
  if (epoch == nullptr || !read_epoch(*epoch, &v)) {
    *reason = epoch == nullptr ? "no EPOCH"
                               : "unreadable EPOCH \"" + printable_excerpt(*epoch, 40, true) + "\"";
    return false;
  }
  const struct {
    const char* key;
    double* value;
  } numbers[] = {{"MEAN_MOTION", &v.mean_motion},   {"ECCENTRICITY", &v.eccentricity},
                 {"INCLINATION", &v.inclination},   {"RA_OF_ASC_NODE", &v.node},
                 {"ARG_OF_PERICENTER", &v.perigee}, {"MEAN_ANOMALY", &v.mean_anomaly},
                 {"BSTAR", &v.bstar}};
  // Keys are read in table order, and the first missing or unreadable one stops the record with
  // its reason.
  for (const auto& n : numbers) {
    if (!number(record, n.key, n.value, reason))
      return false;
  }
  const std::string* name = value_of(record, "OBJECT_NAME");
  // Name and designator are optional and left empty when absent.
  v.name = name == nullptr ? "" : printable_excerpt(*name, NAME_MAX_BYTES, false);
  const std::string* object = value_of(record, "OBJECT_ID");
  v.intl = object == nullptr ? "" : printable_excerpt(short_designator(*object), 16, false);
  // Physical range checks, such as the one on mean motion, happen in make_satellite.
  return make_satellite(v, satellite, reason);
}
