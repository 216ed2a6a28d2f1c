// Refining what the pass search has bracketed: where f or the elevation's
// rate changes sign, and the extreme of the elevation's positions.
#ifndef ZENOTAR_SIM_ORBIT_PASS_REFINE_H_
#define ZENOTAR_SIM_ORBIT_PASS_REFINE_H_

#include "sim/orbit/pass_sample.h"

namespace pass_search {

/// Seconds to which crossings and extremes are refined.
inline constexpr double PRECISION = 0.01;

/// The root of value (f, or the elevation's rate) between a and b, which
/// have opposite signs; by the Illinois method, returned as a sample.
Task<Sample> root(Search* s, Sample a, Sample b, double Sample::*value);

/// The extreme elevation between samples a and b: highest, or lowest where
/// sign is -1; at an end where the elevation does not turn between them.
Task<Sample> turning_point(Search* s, Sample a, Sample b, double sign);

}  // namespace pass_search

#endif  // ZENOTAR_SIM_ORBIT_PASS_REFINE_H_
