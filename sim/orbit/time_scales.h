// Time scales: Unix time, Julian dates, sidereal time and calendar text.
#ifndef ZENOTAR_SIM_ORBIT_TIME_SCALES_H_
#define ZENOTAR_SIM_ORBIT_TIME_SCALES_H_

#include <string>

/// The first and last Unix times the simulator reads or shows: 1957-01-01
/// and 2100-12-31T23:59:59Z.
inline constexpr double FIRST_TIME = -410227200;
inline constexpr double LAST_TIME = 4133980799;

/// Julian date of a Unix time, and back.
double julian_date(double unix_time);
double unix_time_of_jd(double jd);

/// Days from 1970-01-01 to the civil date (proleptic Gregorian).
long days_from_civil(long year, unsigned month, unsigned day);

/// Greenwich mean sidereal time (IAU-1982) in radians at a Julian date (UT1).
double gmst_of_jd(double jd);

/// Sets UT1 - UTC in seconds (IERS Bulletin A), which the Earth's rotation
/// angle is reckoned with; 0, UT1 taken as UTC, until set.
void set_ut1_minus_utc(double seconds);

/// The UT1 - UTC the Earth's rotation angle is reckoned with, in seconds.
double ut1_minus_utc();

/// Greenwich mean sidereal time (IAU-1982) in radians at Unix time (UTC), at
/// UT1 = UTC + ut1_minus_utc().
double gmst(double time);

/// Formats Unix time as 2008-09-20T12:25:40Z (to the second, rounded down);
/// a time outside FIRST_TIME to LAST_TIME, or no number, shows as "invalid-time".
std::string format_time(double time);

/// Reads 2008-09-20T12:25:40Z (the Z optional); false unless it is a real
/// calendar time from 1957 to 2100.
bool parse_time(const std::string& text, double* time);

#endif  // ZENOTAR_SIM_ORBIT_TIME_SCALES_H_
