// Passes of a satellite over a ground station: when it rises, culminates
// and sets, found by stepping as far as the satellite can move.
#ifndef ZENOTAR_SIM_ORBIT_PASSES_H_
#define ZENOTAR_SIM_ORBIT_PASSES_H_

#include <vector>

#include "sim/orbit/frames.h"
#include "sim/orbit/satellite.h"

/// One pass, in Unix seconds and degrees. A pass cut by the window starts
/// or ends at the window's edge; one that is up the whole window has its
/// lowest point too.
struct Pass {
  double rise;                ///< the first time it is up (the window's start where cut)
  double top, top_el;         ///< its highest point
  double set;                 ///< the last time it is up (the window's end where cut)
  bool cut_at_start, cut_at_end;
  double bottom, bottom_el;   ///< its lowest point, where cut at both ends
  double rise_az = 0, top_az = 0, set_az = 0;  ///< azimuths at rise, top and set
  double visible = 0;  ///< seconds up, lit and against a sky with the Sun at or below -6
};

/// What a pass search found: the passes in order, and why it stopped early
/// where it did.
struct PassSearch {
  std::vector<Pass> passes;
  Sgp4Error error = SGP4_OK;  ///< SGP4 gave no position from error_time on
  double error_time = 0;
  bool gave_up = false;       ///< the search hit its bound of propagations at gave_up_at
  double gave_up_at = 0;
  long propagations = 0;
};

/// The passes over the station in [start, end]; none when it never rises.
PassSearch find_passes(const Satellite& satellite, Geodetic station, double start, double end);

/// Bound on the acceleration of the satellite's height above any horizon
/// plane (Earth-fixed), km/s^2: gravity where the orbit comes closest,
/// Coriolis at the fastest speed, the centrifugal term, with margin.
double horizon_acceleration_bound(const Satellite& satellite);

/// The fastest the satellite's height above any horizon plane can change,
/// km/s: its speed at perigee plus the Earth's rotation at apogee, with margin.
double horizon_rate_bound(const Satellite& satellite);

#endif  // ZENOTAR_SIM_ORBIT_PASSES_H_
