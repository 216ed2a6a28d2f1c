// A satellite seen from the ground at one time: where it is over the Earth
// and where it appears from a station.
#ifndef ZENOTAR_SIM_ORBIT_OBSERVE_H_
#define ZENOTAR_SIM_ORBIT_OBSERVE_H_

#include "sim/orbit/frames.h"
#include "sim/orbit/satellite.h"

/// Everything shown for one satellite at one time.
struct Position {
  double time;  ///< Unix seconds
  Vec3 ecef;    ///< km
  Geodetic point;
  LookAngles look;
  double rate;  ///< range rate, km/s, positive while the satellite moves away
  bool lit;     ///< in sunlight
};

/// The satellite's Earth-fixed position and velocity at time; SGP4_DECAYED
/// also where it would lie below the ground.
Sgp4Error earth_fixed_state(const Satellite& satellite, double time, Vec3* ecef, Vec3* velocity);

/// The sub-satellite point, the station's view and sunlight at time (with
/// the Sun's Earth-fixed position where given, else reckoned), and the TEME
/// state where state is given; SGP4_DECAYED also where the point would lie
/// below the WGS-84 ellipsoid.
Sgp4Error locate(const Satellite& satellite, Geodetic station, double time, Position* position,
                 StateVector* state = nullptr, const Vec3* sun = nullptr);

/// Everything shown at time for a satellite whose TEME state SGP4 gave,
/// sunlight with the Sun's Earth-fixed position where given, else reckoned;
/// SGP4_DECAYED where the point would lie below the WGS-84 ellipsoid.
Sgp4Error observe_state(const StateVector& state, Geodetic station, double time,
                        Position* position, const Vec3* sun = nullptr);

/// The satellite's elevation in degrees seen from the station at time, and
/// its TEME state where state is given.
Sgp4Error elevation_at(const Satellite& satellite, const StationFrame& station, double time,
                       double* el, StateVector* state = nullptr);

/// The elevation in degrees, seen from the station at time, of a satellite
/// whose TEME state SGP4 gave; SGP4_DECAYED where it lies below the ground.
Sgp4Error elevation_of_state(const StateVector& state, const StationFrame& station, double time,
                             double* el);

#endif  // ZENOTAR_SIM_ORBIT_OBSERVE_H_
