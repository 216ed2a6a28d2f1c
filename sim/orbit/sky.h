// The Sun and the Moon as a ground station sees them, from the low-precision
// series of the almanacs: geocentric and Earth-fixed, in the frame the
// satellites' positions are in.
#ifndef ZENOTAR_SIM_ORBIT_SKY_H_
#define ZENOTAR_SIM_ORBIT_SKY_H_

#include "sim/orbit/frames.h"

/// The Sun's centre at Unix time (UTC): apparent, Earth-fixed, km.
Vec3 sun_position(double time);

/// The Moon's centre at Unix time (UTC): apparent, Earth-fixed, km.
Vec3 moon_position(double time);

/// Terrestrial time minus UTC at Unix time, seconds: 32.184 s and the leap
/// seconds (before 1972, the smoothed difference of those years).
double tt_minus_utc(double time);

/// Julian centuries of TT from J2000.0 at Unix time (UTC).
double centuries_tt(double time);

/// Turns apparent ecliptic longitude and latitude of date (degrees, mean
/// ecliptic, nutation not yet added) and distance (km) at Unix time into
/// the Earth-fixed frame: nutation, the true obliquity and the apparent
/// sidereal time.
Vec3 ecliptic_to_earth_fixed(double longitude, double latitude, double distance, double time);

#endif  // ZENOTAR_SIM_ORBIT_SKY_H_
