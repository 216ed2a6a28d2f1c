// Time scales and calendar text.

#include "sim/orbit/time_scales.h"

#include <math.h>
#include <stdio.h>
#include <time.h>

#include "sim/orbit/constants.h"

// Adds 2440587.5, the Julian date of 1970-01-01T00:00Z, to whole and part days: Unix time 0 gives
// 2440587.5 and 86400 gives 2440588.5; unix_time_of_jd undoes it exactly.
double julian_date(double unix_time) {
  return unix_time / 86400.0 + 2440587.5;
}

double unix_time_of_jd(double jd) {
  return (jd - 2440587.5) * 86400.0;
}

// Counts the year from March so that the leap day falls at its end. For 2000-03-01: y=2000, era=5,
// yoe=0, doy=0, doe=0, and 5*146097-719468 = 11017 days.
long days_from_civil(long y, unsigned m, unsigned d) {
  // January and February count as the last months of the year before.
  y -= m <= 2;
  // Floors the division for negative years, so that yoe stays in 0..399.
  long era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Day of the March-based year: March gives 0, January (153*10+2)/5 = 306.
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// t is Julian centuries from J2000; the polynomial gives sidereal seconds, and 240 seconds of time
// make one degree of turn.
double gmst_of_jd(double jd) {
  double t = (jd - 2451545.0) / 36525.0;
  double seconds = -6.2e-6 * t * t * t + 0.093104 * t * t +
                   (876600.0 * 3600 + 8640184.812866) * t + 67310.54841;
  // fmod keeps the sign of a negative angle, so it is moved into 0..2π.
  double angle = fmod(seconds * DEG / 240.0, TWO_PI);
  return angle < 0 ? angle + TWO_PI : angle;
}

namespace {

/// UT1 - UTC, seconds: set once at start, before any request.
double ut1_offset = 0;

}  // namespace

void set_ut1_minus_utc(double seconds) {
  ut1_offset = seconds;
}

double ut1_minus_utc() {
  return ut1_offset;
}

double gmst(double time) {
  return gmst_of_jd(julian_date(time + ut1_offset));
}

// The negated test also refuses NaN, for which every comparison is false.
std::string format_time(double time) {
  if (!(time >= FIRST_TIME && time <= LAST_TIME))
    return "invalid-time";
  // Rounds down, so -0.5 shows 1969-12-31T23:59:59Z.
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
  // %n records how far the match got and is not counted in the return value, so a full match
  // returns 6.
  if (sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &year, &month, &day, &hour, &minute,
             &second, &consumed) != 6)
    return false;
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
  // timegm folds out-of-range fields into the next unit, so hour 25 or day 31 of February yields a
  // valid time. Comparing the first 19 characters of its formatted text refuses that, single-digit
  // or space-padded fields, and years outside FIRST_TIME to LAST_TIME.
  double value = static_cast<double>(timegm(&parts));
  // A real calendar time comes back unchanged: 2008-02-31 would become March.
  std::string back = format_time(value);
  if (back == "invalid-time" || back.compare(0, 19, text, 0, 19) != 0)
    return false;
  *time = value;
  return true;
}
