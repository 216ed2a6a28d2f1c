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
  std::string designator_key;  ///< the designator in parentheses, as looked up
  int catalog = 0;  ///< up to 9 digits
  std::string intl;  ///< the international designator, short form: 98067A
  double epoch = 0;  ///< Unix seconds, UTC
  long epoch_day = 0;  ///< the epoch exactly: its day from 1970-01-01,
  double epoch_second = 0;  ///< and the seconds into it
  Sgp4Model model;
  Sgp4Error init_error = SGP4_OK;  ///< what SGP4 says of the elements at epoch
  mutable ResonanceTable resonance;  ///< filled by satellite_state only
};

/// A name as it is looked up: upper case, with '_' for a blank.
std::string lookup_key(const std::string& name);

/// Gives the satellite its name and the keys it is looked up by: upper
/// case, '_' for a blank, the whole name, its first word and the designator
/// in parentheses (AO-73 in "FUNCUBE-1 (AO-73)").
void name_satellite(Satellite* satellite, const std::string& name);

/// Minutes from the satellite's epoch to Unix time, without the rounding of
/// a large number: the epoch's day and its seconds are taken apart.
double minutes_since_epoch(const Satellite& satellite, double time);

/// The satellite's TEME state at Unix time; the integrator of a resonant
/// deep-space orbit starts from the satellite's nearest saved state.
Sgp4Error satellite_state(const Satellite& satellite, double time, StateVector* state);

#endif  // ZENOTAR_SIM_ORBIT_SATELLITE_H_
