// Satellites: their names as looked up, and their state at any time. A
// resonant deep-space orbit is integrated in 720-minute steps from epoch; the
// integrator's state is saved every few steps so that no time costs more than
// a few steps from a saved one.

#include "sim/orbit/satellite.h"

#include <ctype.h>
#include <math.h>

namespace {

/// Resonance integrator states are saved every this many 720-minute steps,
/// and at most this many in each direction (some four years): beyond them
/// a propagation integrates from the last, and memory stays bounded.
constexpr long CHECKPOINT_STEPS = 8;
constexpr long MAX_CHECKPOINTS = 256;

/// The saved integrator state nearest epoch-side of minutes, filling the
/// table up to it as needed.
ResonanceCache checkpoint_before(const Satellite& s, double minutes) {
  std::vector<ResonanceCache>& table = minutes >= 0 ? s.resonance.forward : s.resonance.backward;
  double direction = minutes >= 0 ? 1 : -1;
  long wanted = static_cast<long>(fmin(fabs(minutes) / (720.0 * CHECKPOINT_STEPS), MAX_CHECKPOINTS - 1));
  if (table.empty())
    table.push_back(ResonanceCache());
  while (static_cast<long>(table.size()) <= wanted) {
    ResonanceCache next = table.back();
    StateVector ignored;
    double at = direction * 720.0 * CHECKPOINT_STEPS * static_cast<double>(table.size());
    sgp4_propagate(s.model, at, &ignored, &next);
    table.push_back(next);
  }
  return table[static_cast<size_t>(wanted)];
}

}  // namespace

std::string lookup_key(const std::string& name) {
  std::string key = name;
  for (char& c : key) {
    c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (c == '_')
      c = ' ';
  }
  return key;
}

void name_satellite(Satellite* s, const std::string& name) {
  s->name = name;
  s->key = lookup_key(name);
  s->first_key = lookup_key(name.substr(0, name.find_first_of(" (")));
  size_t open = name.find('('), close = name.find(')', open == std::string::npos ? 0 : open);
  s->designator_key = open != std::string::npos && close != std::string::npos && close > open + 1
                          ? lookup_key(name.substr(open + 1, close - open - 1))
                          : "";
}

double minutes_since_epoch(const Satellite& s, double time) {
  return ((time - static_cast<double>(s.epoch_day) * 86400) - s.epoch_second) / 60.0;
}

Sgp4Error satellite_state(const Satellite& s, double time, StateVector* state) {
  double minutes = minutes_since_epoch(s, time);
  if (s.init_error != SGP4_OK)
    return s.init_error;
  if (s.model.ds.resonance == 0)
    return sgp4_propagate(s.model, minutes, state, &s.resonance.running);
  ResonanceCache& running = s.resonance.running;
  double covered = 720.0 * CHECKPOINT_STEPS * MAX_CHECKPOINTS;
  bool reusable = running.atime != 0 && minutes * running.atime > 0 &&
                  fabs(minutes) >= fabs(running.atime) &&
                  (fabs(minutes) - fabs(running.atime) < 720.0 * CHECKPOINT_STEPS ||
                   fabs(running.atime) >= covered);
  if (!reusable)
    running = checkpoint_before(s, minutes);
  return sgp4_propagate(s.model, minutes, state, &running);
}
