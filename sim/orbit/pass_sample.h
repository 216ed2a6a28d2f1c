// The pass search's samples, shared by its files: what one sample says of
// the satellite's height above the station's horizon plane, and the awaited
// sample itself, which asks the search's request for the state.
#ifndef ZENOTAR_SIM_ORBIT_PASS_SAMPLE_H_
#define ZENOTAR_SIM_ORBIT_PASS_SAMPLE_H_

#include <math.h>

#include <coroutine>

#include "sim/orbit/constants.h"
#include "sim/orbit/pass_task.h"

/// The search's own pieces, for its files alone.
namespace pass_search {

inline double dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}

struct Sample {
  double t;
  double f, df;   ///< height above the horizon plane (km) and its rate (km/s)
  double el;      ///< elevation, degrees
  double rising;  ///< positive while the elevation grows
  Vec3 ecef;      ///< the satellite, Earth-fixed
};

struct Search {
  StateRequest* request;
  Geodetic station;
  Vec3 origin, up;  ///< the station, and its vertical, Earth-fixed
  double accel;     ///< bound on |f''|, km/s^2
  long evaluations = 0;
  Sgp4Error error = SGP4_OK;
  double error_time = 0;
};

/// Awaited: the sample at t in *out, once the request is answered; false
/// where SGP4 gave no position there.
struct sample {
  Search* s;
  double t;
  Sample* out;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting) const noexcept {
    ++s->evaluations;
    s->request->time = t;
    s->request->waiting = waiting;
  }
  bool await_resume() const noexcept {
    const StateRequest& r = *s->request;
    if (r.error != SGP4_OK) {
      s->error = r.error;
      s->error_time = t;
      return false;
    }
    Vec3 d = {r.ecef.x - s->origin.x, r.ecef.y - s->origin.y, r.ecef.z - s->origin.z};
    double f = dot(d, s->up), df = dot(r.velocity, s->up), range2 = dot(d, d);
    double el = asin(f / sqrt(range2)) * 180 / PI;
    // d(el)/dt has the sign of d(f/|d|)/dt, that is of f'|d|^2 - f (d.v).
    *out = {t, f, df, el, df * range2 - f * dot(d, r.velocity), r.ecef};
    return true;
  }
};

}  // namespace pass_search

#endif  // ZENOTAR_SIM_ORBIT_PASS_SAMPLE_H_
