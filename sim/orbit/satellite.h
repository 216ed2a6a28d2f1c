// A satellite of the catalogue: its names, its SGP4 model, and its state at
// any time, with the saved integrator states of a resonant orbit.
#ifndef ZENOTAR_SIM_ORBIT_SATELLITE_H_
#define ZENOTAR_SIM_ORBIT_SATELLITE_H_

#include <string>
#include <vector>

#include "sim/orbit/sgp4.h"

/// Saved states of a resonant orbit's integrator, so that no propagation
/// has to integrate from epoch: one every few steps in each direction, filled
/// as propagation reaches them, and the one used last.
struct ResonanceTable {
  std::vector<ResonanceCache> forward, backward;
  ResonanceCache running;
};

/// One satellite of the catalogue: its names, its epoch and its SGP4 model.
struct Satellite {
  std::string name;
  std::string key, first_key;  ///< the name, and its first word, as looked up
  int catalog = 0;
  double epoch = 0;  ///< Unix seconds, UTC
  Sgp4Model model;
  Sgp4Error init_error = SGP4_OK;  ///< what SGP4 says of the elements at epoch
  mutable ResonanceTable resonance;  ///< filled by satellite_state only
};

/// A name as it is looked up: upper case, with '_' for a blank.
std::string lookup_key(const std::string& name);

/// Gives the satellite its name and the keys it is looked up by: upper
/// case, '_' for a blank, the whole name and its first word.
void name_satellite(Satellite* satellite, const std::string& name);

/// The satellite's TEME state at Unix time; the integrator of a resonant
/// deep-space orbit starts from the satellite's nearest saved state.
Sgp4Error satellite_state(const Satellite& satellite, double time, StateVector* state);

/// Integrates every resonant orbit to time once, so that no request has to
/// integrate from epoch.
void prepare_resonances(const std::vector<Satellite>& satellites, double time);

#endif  // ZENOTAR_SIM_ORBIT_SATELLITE_H_
