// From the ecliptic of date to the Earth-fixed frame, and the time scale the
// series run on. Nutation is its four largest terms (within 0.5"), enough
// for the 0.01 degree the Sun and the Moon are given to.

#include "sim/orbit/sky.h"

#include <math.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/time_scales.h"

namespace {

/// Unix times from which TAI - UTC took each whole number of seconds.
struct Leap {
  double from;
  double seconds;
};

constexpr Leap LEAPS[] = {
    {63072000, 10},   {78796800, 11},   {94694400, 12},   {126230400, 13},  {157766400, 14},
    {189302400, 15},  {220924800, 16},  {252460800, 17},  {283996800, 18},  {315532800, 19},
    {362793600, 20},  {394329600, 21},  {425865600, 22},  {489024000, 23},  {567993600, 24},
    {631152000, 25},  {662688000, 26},  {709948800, 27},  {741484800, 28},  {773020800, 29},
    {820454400, 30},  {867715200, 31},  {915148800, 32},  {1136073600, 33}, {1230768000, 34},
    {1341100800, 35}, {1435708800, 36}, {1483228800, 37},
};

/// TT - UT before 1972, seconds, at the starts of 1957, 1962, 1967 and 1972.
constexpr double EARLY_DELTA_T[] = {31.98, 34.25, 37.73, 42.23};

/// Nutation in longitude and obliquity, degrees, at Julian centuries t.
void nutation(double t, double* dpsi, double* deps) {
  double node = (125.04452 - 1934.136261 * t) * DEG;
  double sun = (280.4665 + 36000.7698 * t) * DEG, moon = (218.3165 + 481267.8813 * t) * DEG;
  *dpsi = (-17.20 * sin(node) - 1.32 * sin(2 * sun) - 0.23 * sin(2 * moon) +
           0.21 * sin(2 * node)) / 3600;
  *deps = (9.20 * cos(node) + 0.57 * cos(2 * sun) + 0.10 * cos(2 * moon) -
           0.09 * cos(2 * node)) / 3600;
}

}  // namespace

double tt_minus_utc(double time) {
  if (time >= LEAPS[0].from) {
    double leap = LEAPS[0].seconds;
    for (const Leap& l : LEAPS)
      leap = time >= l.from ? l.seconds : leap;
    return 32.184 + leap;
  }
  // 1957 to 1971: UTC followed UT1, so TT - UTC is TT - UT, interpolated.
  double years = (time + 410227200) / (365.25 * 86400);
  double at = fmin(fmax(years / 5, 0), 2.999);
  int i = static_cast<int>(at);
  return EARLY_DELTA_T[i] + (at - i) * (EARLY_DELTA_T[i + 1] - EARLY_DELTA_T[i]);
}

double centuries_tt(double time) {
  return (julian_date(time + tt_minus_utc(time)) - 2451545.0) / 36525.0;
}

Vec3 ecliptic_to_earth_fixed(double longitude, double latitude, double distance, double time) {
  double t = centuries_tt(time);
  double dpsi, deps;
  nutation(t, &dpsi, &deps);
  double obliquity = (23.4392911 - 0.0130042 * t - 1.64e-7 * t * t + deps) * DEG;
  double lon = (longitude + dpsi) * DEG, lat = latitude * DEG;
  double x = distance * cos(lat) * cos(lon), y = distance * cos(lat) * sin(lon),
         z = distance * sin(lat);
  double ce = cos(obliquity), se = sin(obliquity);
  Vec3 equator = {x, y * ce - z * se, y * se + z * ce};
  // The apparent sidereal time: the mean one and the equation of the equinoxes.
  double theta = gmst(time) + dpsi * DEG * ce;
  double c = cos(theta), s = sin(theta);
  return {c * equator.x + s * equator.y, -s * equator.x + c * equator.y, equator.z};
}
