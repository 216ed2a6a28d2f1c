// Element sets. Every field of a two-line set is read by its columns and checked:
// only digits, blanks, one sign and one point where the format has them, and
// every value finite and within its physical range, so that nothing a file
// holds can become a clock or an orbit that makes no sense.

#include "sim/orbit/elements.h"

#include <math.h>
#include <stdlib.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/time_scales.h"
#include "text/shown.h"

namespace {

/// Reads columns [from, to] (1-based, inclusive) as a decimal number: blanks
/// around it, an optional sign, digits with at most one point; nothing else.
bool number_field(const std::string& line, size_t from, size_t to, double* value) {
  std::string text = line.substr(from - 1, to - from + 1);
  size_t at = text.find_first_not_of(' ');
  if (at == std::string::npos)
    return false;
  std::string number = text.substr(at, text.find_last_not_of(' ') - at + 1);
  size_t body = number[0] == '+' || number[0] == '-' ? 1 : 0;
  std::string digits = number.substr(body);
  size_t point = digits.find('.');
  if (digits.find_first_not_of("0123456789.") != std::string::npos ||
      digits.find_first_of("0123456789") == std::string::npos ||
      (point != std::string::npos && digits.find('.', point + 1) != std::string::npos))
    return false;
  *value = strtod(number.c_str(), nullptr);
  return isfinite(*value);
}

/// Reads a field in the element sets' exponent form: " 12345-6" is 0.12345e-6.
bool exponent_field(const std::string& line, size_t from, double* value) {
  std::string text = line.substr(from - 1, 8);
  char sign = text[0] == ' ' ? '+' : text[0];
  std::string mantissa = text.substr(1, 5), exponent = text.substr(6, 2);
  for (char& c : mantissa)
    c = c == ' ' ? '0' : c;
  if ((sign != '+' && sign != '-') || mantissa.find_first_not_of("0123456789") != std::string::npos ||
      (exponent[0] != '+' && exponent[0] != '-' && exponent[0] != ' ') || exponent[1] < '0' ||
      exponent[1] > '9')
    return false;
  std::string number = std::string(1, sign) + "0." + mantissa + "e" +
                       (exponent[0] == '-' ? "-" : "+") + exponent[1];
  *value = strtod(number.c_str(), nullptr);
  return true;
}

/// Reads the catalogue number of columns 3 to 7: five digits, blanks before
/// them allowed, or in the Alpha-5 form a capital letter and four digits.
bool catalog_field(const std::string& line, long* number) {
  std::string field = line.substr(2, 5);
  long alpha = alpha5_value(field);
  if (alpha >= 0) {
    *number = alpha;
    return true;
  }
  double value;
  if (field.find_first_of("+-.") != std::string::npos || !number_field(line, 3, 7, &value))
    return false;
  *number = static_cast<long>(value);
  return true;
}

/// A value of the set and the range it must lie in.
struct Ranged {
  const char* what;
  double value, low, high;
  bool high_included;
};

bool in_ranges(const Ranged* fields, size_t count, std::string* reason) {
  for (size_t i = 0; i < count; ++i) {
    const Ranged& f = fields[i];
    bool fits = f.value >= f.low && (f.high_included ? f.value <= f.high : f.value < f.high);
    if (!fits) {
      *reason = std::string(f.what) + " " + format_number(f.value) + " is out of range (" +
                format_number(f.low) + " to " + format_number(f.high) +
                (f.high_included ? ")" : ", not included)");
      return false;
    }
  }
  return true;
}

/// The epoch from its two-digit year and day of the year, kept as the day
/// and the seconds into it as the set writes them; false when out of range.
bool read_epoch(const std::string& one, ElementValues* v, std::string* reason) {
  double year, day;
  if (!number_field(one, 19, 20, &year) || !number_field(one, 21, 32, &day) ||
      year != floor(year) || year < 0) {
    *reason = "unreadable epoch";
    return false;
  }
  int full_year = year < 57 ? 2000 + static_cast<int>(year) : 1900 + static_cast<int>(year);
  bool leap = (full_year % 4 == 0 && full_year % 100 != 0) || full_year % 400 == 0;
  Ranged range = {"epoch day", day, 1, leap ? 367.0 : 366.0, false};
  if (!in_ranges(&range, 1, reason))
    return false;
  std::string text = one.substr(20, 12);
  size_t point = text.find('.');
  double fraction = point == std::string::npos ? 0 : strtod(("0" + text.substr(point)).c_str(), nullptr);
  v->epoch_day = days_from_civil(full_year, 1, 1) + static_cast<long>(floor(day)) - 1;
  v->epoch_second = fraction * 86400;
  return true;
}

}  // namespace

double max_mean_motion() {
  return sqrt(sgp4::MU / (sgp4::RE * sgp4::RE * sgp4::RE)) * 86400 / (TWO_PI);
}

bool tle_checksum_ok(const std::string& line) {
  if (line.size() < 69 || line[68] < '0' || line[68] > '9')
    return false;
  int sum = 0;
  for (size_t i = 0; i < 68; ++i) {
    if (line[i] >= '0' && line[i] <= '9')
      sum += line[i] - '0';
    else if (line[i] == '-')
      sum += 1;
  }
  return sum % 10 == line[68] - '0';
}

long alpha5_value(const std::string& field) {
  if (field.size() != 5 || field[0] < 'A' || field[0] > 'Z' || field[0] == 'I' || field[0] == 'O' ||
      field.find_first_not_of("0123456789", 1) != std::string::npos)
    return -1;
  // A=10 ... H=17, then J=18 ... N=22 and P=23 ... Z=33: I and O are left out.
  long letter = field[0] - 'A' + 10 - (field[0] > 'I') - (field[0] > 'O');
  return letter * 10000 + atol(field.c_str() + 1);
}

bool make_satellite(const ElementValues& v, Satellite* s, std::string* reason) {
  const Ranged ranges[] = {
      {"inclination", v.inclination, 0, 180, true},
      {"right ascension of the node", v.node, 0, 360, false},
      {"eccentricity", v.eccentricity, 0, 1, false},
      {"argument of perigee", v.perigee, 0, 360, false},
      {"mean anomaly", v.mean_anomaly, 0, 360, false},
      {"mean motion", v.mean_motion, MIN_MEAN_MOTION, max_mean_motion(), false},
  };
  if (!in_ranges(ranges, std::size(ranges), reason))
    return false;
  s->catalog = static_cast<int>(v.catalog);
  s->intl = v.intl;
  s->epoch_day = v.epoch_day;
  s->epoch_second = v.epoch_second;
  s->epoch = static_cast<double>(v.epoch_day) * 86400 + v.epoch_second;
  s->init_error = sgp4_init(mean_elements(v), &s->model);
  name_satellite(s, v.name.empty() ? "SAT " + std::to_string(v.catalog) : v.name);
  return true;
}

MeanElements mean_elements(const ElementValues& v) {
  MeanElements e;
  e.epoch_jd = static_cast<double>(v.epoch_day) + 2440587.5 + v.epoch_second / 86400;
  e.bstar = v.bstar;
  e.inclination = v.inclination * DEG;
  e.node = v.node * DEG;
  e.eccentricity = v.eccentricity;
  e.perigee = v.perigee * DEG;
  e.mean_anomaly = v.mean_anomaly * DEG;
  e.mean_motion = v.mean_motion / (1440.0 / TWO_PI);
  return e;
}

bool tle_values(const std::string& one, const std::string& two, ElementValues* v,
                std::string* reason) {
  long catalog1, catalog2;
  if (!catalog_field(one, &catalog1) || !catalog_field(two, &catalog2)) {
    *reason = "unreadable catalogue number (five digits, or a capital letter and four)";
    return false;
  }
  if (catalog1 != catalog2) {
    *reason = "catalogue numbers of the two lines differ (" + std::to_string(catalog1) + " and " +
              std::to_string(catalog2) + ")";
    return false;
  }
  v->catalog = catalog1;
  if (!read_epoch(one, v, reason))
    return false;
  double ndot;
  if (!number_field(one, 34, 43, &ndot) || !exponent_field(one, 54, &v->bstar)) {
    *reason = "unreadable drag terms";
    return false;
  }
  if (!supported_ephemeris(one[62], reason))
    return false;
  const size_t columns[6][2] = {{9, 16}, {18, 25}, {27, 33}, {35, 42}, {44, 51}, {53, 63}};
  double* fields[6] = {&v->inclination, &v->node, &v->eccentricity, &v->perigee,
                       &v->mean_anomaly, &v->mean_motion};
  for (int i = 0; i < 6; ++i) {
    bool digits_only = i != 2 || two.substr(26, 7).find_first_not_of("0123456789") == std::string::npos;
    if (!digits_only || !number_field(two, columns[i][0], columns[i][1], fields[i])) {
      *reason = "unreadable orbital element";
      return false;
    }
  }
  // The eccentricity's point is implied before its seven digits.
  v->eccentricity = strtod(("0." + two.substr(26, 7)).c_str(), nullptr);
  size_t end = one.find_last_not_of(' ', 16);
  v->intl = end >= 9 ? one.substr(9, end - 8) : "";
  return true;
}

bool parse_element_set(const std::string& one, const std::string& two, Satellite* s,
                       std::string* reason) {
  ElementValues values;
  return tle_values(one, two, &values, reason) && make_satellite(values, s, reason);
}

bool supported_ephemeris(char type, std::string* reason) {
  // 0 (or blank) and 2 are SGP4's; 3 is its deep-space branch. 4 is SGP4-XP,
  // whose elements SGP4 would turn into wrong positions.
  if (type == ' ' || type == '0' || type == '2' || type == '3')
    return true;
  *reason = type == '4' ? "ephemeris type 4 (SGP4-XP): SGP4 would give a wrong position"
                        : std::string("ephemeris type ") + type +
                              " is not SGP4's: SGP4 would give a wrong position";
  return false;
}
