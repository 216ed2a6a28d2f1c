// Whether a satellite is in sunlight: the Earth as a sphere of its
// equatorial radius, the Sun as its centre.
#ifndef ZENOTAR_SIM_ORBIT_SUNLIGHT_H_
#define ZENOTAR_SIM_ORBIT_SUNLIGHT_H_

#include "sim/orbit/frames.h"

/// How far the straight segment from the satellite to the Sun's centre
/// (both Earth-fixed, km) passes outside the sphere of 6,378.137 km about
/// the Earth's centre, km; negative in the Earth's shadow.
double shadow_margin(Vec3 satellite, Vec3 sun);

/// True when the segment from the satellite to the Sun's centre passes no
/// closer than 6,378.137 km to the Earth's centre.
bool sunlit(Vec3 satellite, Vec3 sun);

#endif  // ZENOTAR_SIM_ORBIT_SUNLIGHT_H_
