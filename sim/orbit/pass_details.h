// What an observer needs of a pass beyond its times and azimuths: whether
// the satellite can be seen.
#ifndef ZENOTAR_SIM_ORBIT_PASS_DETAILS_H_
#define ZENOTAR_SIM_ORBIT_PASS_DETAILS_H_

#include "sim/orbit/passes.h"

/// The elevation of the Sun at or below which a lit satellite can be seen:
/// the end of civil twilight.
inline constexpr double TWILIGHT_EL = -6;

/// Gives the pass its visible seconds.
void describe_pass(const Satellite& satellite, Geodetic station, Pass* pass);

/// Keeps the passes whose highest elevation reaches min_el (degrees) and
/// describes each.
void describe_passes(const Satellite& satellite, Geodetic station, double min_el,
                     PassSearch* search);

#endif  // ZENOTAR_SIM_ORBIT_PASS_DETAILS_H_
