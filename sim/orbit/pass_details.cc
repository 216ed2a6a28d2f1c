// Pass details. A satellite can be seen while it is up, in sunlight, and
// the sky is dark: the Sun at or below -6 degrees at the station. Both
// conditions are sampled through the pass (the satellite moving a few
// hundred km between samples) and each change refined by bisection; the
// Sun is reckoned once per half hour and turned with the Earth in between.
// A near-Earth set's samples are propagated in vector lanes, each sign
// they decide checked against the lanes' bound, so the seconds are those
// of the scalar path exactly.

#include "sim/orbit/pass_details.h"

#include <math.h>

#include <algorithm>
#include <vector>

#include "sim/orbit/constants.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/sgp4_batch.h"
#include "sim/orbit/sky.h"
#include "sim/orbit/sunlight.h"

namespace {

constexpr double SUN_ANCHOR_SECONDS = 1800;
constexpr double REFINED = 0.05;  // s

struct Light {
  double shadow;  ///< km outside the Earth's shadow
  double dark;    ///< degrees the Sun is below the twilight elevation
};

struct Sky {
  const Satellite& satellite;
  StationFrame station;
  double anchor_time;
  Vec3 anchor_sun;
};

/// The Sun at t, turned from the nearest anchor with the Earth's rotation.
Vec3 sun_at(Sky* sky, double t) {
  if (fabs(t - sky->anchor_time) > SUN_ANCHOR_SECONDS) {
    sky->anchor_time = t;
    sky->anchor_sun = sun_position(t);
  }
  double turn = EARTH_ROTATION * (t - sky->anchor_time);
  double c = cos(turn), s = sin(turn);
  Vec3 a = sky->anchor_sun;
  return {c * a.x + s * a.y, -s * a.x + c * a.y, a.z};
}

bool light_at(Sky* sky, double t, Light* out) {
  Vec3 ecef, velocity;
  if (earth_fixed_state(sky->satellite, t, &ecef, &velocity) != SGP4_OK)
    return false;
  Vec3 sun = sun_at(sky, t);
  *out = {shadow_margin(ecef, sun), TWILIGHT_EL - elevation_seen(sky->station, sun)};
  return true;
}

/// The light at t from a state the lanes gave, where its signs are
/// certainly light_at's own: the lanes are within 1 um of the scalar path,
/// so a point more than a metre from the shadow's edge, from the ground and
/// from SGP4's own floor (one Earth radius) lies on the same side of each;
/// else (and where the lanes gave an error) light_at decides. The Sun is
/// taken at t once either way (a second call at t leaves it as it is).
bool light_from_lanes(Sky* sky, double t, const StateVector& state, Sgp4Error error, Light* out) {
  constexpr double DOUBT_KM = 1e-3;
  double radius = sqrt(state.r[0] * state.r[0] + state.r[1] * state.r[1] + state.r[2] * state.r[2]);
  if (error == SGP4_OK && radius > sgp4::RE + DOUBT_KM) {
    Vec3 ecef = teme_to_ecef({state.r[0], state.r[1], state.r[2]}, t);
    Vec3 lower = {ecef.x * (1 - 1e-6), ecef.y * (1 - 1e-6), ecef.z * (1 - 1e-6)};  // 6 m down
    Vec3 sun = sun_at(sky, t);
    double shadow = shadow_margin(ecef, sun);
    if (!below_ground(lower) && fabs(shadow) > DOUBT_KM) {
      *out = {shadow, TWILIGHT_EL - elevation_seen(sky->station, sun)};
      return true;
    }
  }
  return light_at(sky, t, out);
}

/// The light at the pass's samples, each through its state from the lanes
/// where the set takes them.
struct Samples {
  std::vector<StateVector> states;
  std::vector<Sgp4Error> errors;
  bool lanes = false;
};

bool sample_light(Sky* sky, const Samples& samples, size_t k, double t, Light* out) {
  return samples.lanes ? light_from_lanes(sky, t, samples.states[k], samples.errors[k], out)
                       : light_at(sky, t, out);
}

bool seen(const Light& l) {
  return l.shadow >= 0 && l.dark >= 0;
}

/// Where value changes sign between a and b, to REFINED seconds.
double change(Sky* sky, double a, double b, bool at_a, double Light::*value) {
  while (b - a > REFINED) {
    double m = (a + b) / 2;
    Light l;
    if (!light_at(sky, m, &l))
      return m;
    ((l.*value >= 0) == at_a ? a : b) = m;
  }
  return (a + b) / 2;
}

/// True when the Sun stays above the twilight elevation all through [first,
/// last]: looked at every 10 minutes, in which it moves 2.5 degrees at most
/// (the Earth turns 0.25 degree a minute).
bool daylight_throughout(Sky* sky, double first, double last) {
  for (double t = first;; t += 600) {
    double at = fmin(t, last);
    if (elevation_seen(sky->station, sun_at(sky, at)) < TWILIGHT_EL + 2.5)
      return false;
    if (at >= last)
      return true;
  }
}

/// Seconds of [first, last] in which the satellite is lit against a dark sky.
double visible_seconds(Sky* sky, double first, double last, double step) {
  if (daylight_throughout(sky, first, last))
    return 0;
  long samples = std::max(1L, static_cast<long>(ceil((last - first) / step)));
  double h = (last - first) / static_cast<double>(samples);
  std::vector<double> times = {first};
  for (long i = 1; i <= samples; ++i)
    times.push_back(first + static_cast<double>(i) * h);
  Samples at;
  at.states.resize(times.size());
  at.errors.resize(times.size());
  at.lanes = batch_times(sky->satellite, times.data(), times.size(), at.states.data(),
                         at.errors.data());
  std::vector<double> cuts = {first};
  Light before;
  if (!sample_light(sky, at, 0, first, &before))
    return 0;
  Light start = before;
  for (long i = 1; i <= samples; ++i) {
    double a = times[static_cast<size_t>(i - 1)], b = times[static_cast<size_t>(i)];
    Light after;
    if (!sample_light(sky, at, static_cast<size_t>(i), b, &after))
      return 0;
    for (double Light::*value : {&Light::shadow, &Light::dark}) {
      if ((before.*value >= 0) != (after.*value >= 0))
        cuts.push_back(change(sky, a, b, before.*value >= 0, value));
    }
    before = after;
  }
  if (cuts.size() == 1)
    return seen(start) ? last - first : 0;
  cuts.push_back(last);
  std::sort(cuts.begin(), cuts.end());
  double total = 0;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    Light middle;
    if (cuts[i + 1] > cuts[i] && light_at(sky, (cuts[i] + cuts[i + 1]) / 2, &middle) &&
        seen(middle))
      total += cuts[i + 1] - cuts[i];
  }
  return total;
}

}  // namespace

void describe_pass(const Satellite& satellite, Geodetic station, Pass* pass) {
  // Samples some 30 s apart for a low orbit, farther for a slower one.
  double period = TWO_PI / satellite.model.no * 60;
  double step = fmin(fmax(30 * period / 5700, 30), 600);
  Sky sky = {satellite, station_frame(station), -1e12, {0, 0, 0}};
  pass->visible = visible_seconds(&sky, pass->rise, pass->set, step);
}

void describe_passes(const Satellite& satellite, Geodetic station, double min_el,
                     PassSearch* search) {
  std::vector<Pass> kept;
  for (Pass pass : search->passes) {
    if (pass.top_el < min_el)
      continue;
    describe_pass(satellite, station, &pass);
    kept.push_back(pass);
  }
  search->passes.swap(kept);
}
