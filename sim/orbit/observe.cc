// Satellites seen from the ground: SGP4's state turned into the Earth-fixed
// frame, and never a point below the ground.

#include "sim/orbit/observe.h"

#include "sim/orbit/sky.h"
#include "sim/orbit/sunlight.h"

// The velocity is turned after the position because its Earth-fixed conversion takes out the
// rotation at that position. Both outputs are written even when the point is then found below
// ground.
Sgp4Error earth_fixed_state(const Satellite& satellite, double time, Vec3* ecef, Vec3* velocity) {
  StateVector state;
  Sgp4Error error = satellite_state(satellite, time, &state);
  if (error != SGP4_OK)
    return error;
  *ecef = teme_to_ecef({state.r[0], state.r[1], state.r[2]}, time);
  *velocity = teme_velocity_to_ecef({state.v[0], state.v[1], state.v[2]}, *ecef, time);
  return below_ground(*ecef) ? SGP4_DECAYED : SGP4_OK;
}

Sgp4Error observe_state(const StateVector& state, Geodetic station, double time, Position* p,
                        const Vec3* sun) {
  p->time = time;
  p->ecef = teme_to_ecef({state.r[0], state.r[1], state.r[2]}, time);
  // Checked before the geodetic conversion; on this return only the time and ecef of p are set.
  if (below_ground(p->ecef))
    return SGP4_DECAYED;
  p->point = ecef_to_geodetic(p->ecef);
  p->look = look_angles(station, p->ecef);
  Vec3 velocity = teme_velocity_to_ecef({state.v[0], state.v[1], state.v[2]}, p->ecef, time);
  p->rate = range_rate(station, p->ecef, velocity);
  // A caller observing many satellites at one time can reckon the Sun once and pass it in.
  p->lit = sunlit(p->ecef, sun != nullptr ? *sun : sun_position(time));
  return SGP4_OK;
}

Sgp4Error locate(const Satellite& satellite, Geodetic station, double time, Position* p,
                 StateVector* state_out, const Vec3* sun) {
  StateVector state;
  Sgp4Error error = satellite_state(satellite, time, &state);
  if (error != SGP4_OK)
    return error;
  // The state is copied out before observation, so the caller has it even when observe_state
  // reports SGP4_DECAYED.
  if (state_out != nullptr)
    *state_out = state;
  return observe_state(state, station, time, p, sun);
}

Sgp4Error elevation_at(const Satellite& satellite, const StationFrame& station, double time,
                       double* el, StateVector* state_out) {
  StateVector state;
  Sgp4Error error = satellite_state(satellite, time, &state);
  if (error != SGP4_OK)
    return error;
  if (state_out != nullptr)
    *state_out = state;
  return elevation_of_state(state, station, time, el);
}

// Only the position is turned: no velocity, geodetic point or sunlight is needed for an elevation.
Sgp4Error elevation_of_state(const StateVector& state, const StationFrame& station, double time,
                             double* el) {
  Vec3 ecef = teme_to_ecef({state.r[0], state.r[1], state.r[2]}, time);
  if (below_ground(ecef))
    return SGP4_DECAYED;
  *el = elevation_seen(station, ecef);
  return SGP4_OK;
}
