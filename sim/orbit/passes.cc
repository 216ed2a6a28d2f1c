// The pass search. Visibility is the sign of f, the satellite's height above
// the station's horizon plane. Its rate f' comes with every position, and
// its acceleration is bounded by gravity at the Earth's surface plus the
// rotating frame's terms; so from any sample there is a step over which f
// cannot reach zero, and the search takes exactly that step. Far from the
// horizon the steps are long; near a crossing they close in on it like
// Newton's method. Crossings are then refined to a hundredth of a second,
// and culminations where the elevation's rate changes sign. The search is a
// task (pass_task.h) that waits for each state it takes.

#include "sim/orbit/passes.h"

#include <math.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_refine.h"
#include "sim/orbit/pass_task.h"

using namespace pass_search;

namespace {

constexpr double MIN_STEP = 1;       // s: a pass shorter than this may be missed
constexpr double MAX_UP_STEP = 900;  // s: samples of a long pass, for its extremes
/// A search gives up after this many propagations (a week of any orbit
/// takes 2,500 at most), so that no geometry can hold the server.
constexpr long MAX_EVALUATIONS = 10000;

/// The longest step from x over which f cannot reach zero.
double safe_step(const Sample& x, double accel) {
  double height = fabs(x.f);
  double toward = x.f > 0 ? -x.df : x.df;  // how fast f closes on zero
  return 2 * height / (toward + sqrt(toward * toward + 2 * accel * height));
}

/// The best sample of a pass so far (highest, or lowest) and the samples on
/// either side of it, which bracket the extreme.
struct Bracket {
  Sample left, best, right;
  bool right_known;
  double sign;
};

Bracket start_bracket(const Sample& first, double sign) {
  return {first, first, first, false, sign};
}

void extend(Bracket* b, const Sample& previous, const Sample& x) {
  if (b->sign * x.el > b->sign * b->best.el) {
    *b = {previous, x, x, false, b->sign};
  } else if (!b->right_known) {
    b->right = x;
    b->right_known = true;
  }
}

Task<Sample> extreme(Search* s, Bracket* b, Sample last) {
  if (!b->right_known)
    b->right = last;
  if (b->sign * b->best.rising > 0)
    co_return co_await turning_point(s, b->best, b->right, b->sign);
  co_return co_await turning_point(s, b->left, b->best, b->sign);
}

/// One pass from its first and last samples and the brackets of its extremes.
Task<Pass> make_pass(Search* s, Sample rise, bool cut_at_start, Sample set, bool cut_at_end,
                     Bracket* high, Bracket* low) {
  Sample top = co_await extreme(s, high, set);
  // A pass is above the horizon between its ends: its highest point is too,
  // whatever the refinement made of a pass that barely rises.
  if (top.el < high->best.el)
    top = high->best;
  top.el = fmax(top.el, 0.0);
  Pass pass = {rise.t, top.t, top.el, set.t, cut_at_start, cut_at_end, 0, 0};
  pass.rise_az = look_angles(s->station, rise.ecef).az;
  pass.top_az = look_angles(s->station, top.ecef).az;
  pass.set_az = look_angles(s->station, set.ecef).az;
  if (cut_at_start && cut_at_end) {
    Sample bottom = co_await extreme(s, low, set);
    pass.bottom = bottom.t;
    pass.bottom_el = bottom.el;
  }
  co_return pass;
}

/// The first time in (good, bad] where the satellite has no position, to a second.
Task<double> first_failure(Search* s, double good, double bad) {
  Sgp4Error error = s->error;
  while (bad - good > 0.5) {
    double middle = (good + bad) / 2;
    Sample x;
    bool ok = co_await sample{s, middle, &x};
    if (ok)
      good = middle;
    else
      bad = middle, error = s->error;
  }
  s->error = error;
  co_return ceil(bad);
}

}  // namespace

/// Bound on the acceleration of f: gravity where the orbit comes closest
/// (never nearer than the Earth's radius), Coriolis at the fastest speed and
/// the centrifugal term at the farthest point, with margin for the model.
double horizon_acceleration_bound(const Satellite& satellite) {
  double a = pow(sgp4::XKE / satellite.model.no, sgp4::X2O3) * sgp4::RE;
  double e = satellite.model.elements.eccentricity;
  double nearest = fmax(sgp4::RE, 0.9 * a * (1 - e));
  double gravity = sgp4::MU / (nearest * nearest);
  return 1.2 * (gravity + 2 * EARTH_ROTATION * horizon_rate_bound(satellite) +
                EARTH_ROTATION * EARTH_ROTATION * a * (1 + e));
}

double horizon_rate_bound(const Satellite& satellite) {
  double a = pow(sgp4::XKE / satellite.model.no, sgp4::X2O3) * sgp4::RE;
  double e = satellite.model.elements.eccentricity;
  double perigee_speed = sqrt(sgp4::MU / a * (1 + e) / (1 - e));
  return 1.1 * (perigee_speed + EARTH_ROTATION * a * (1 + e)) + 0.5;
}

Task<PassSearch> pass_search_task(const Satellite& satellite, Geodetic station, double start,
                                  double end, StateRequest* request) {
  const double lat = station.lat * PI / 180, lon = station.lon * PI / 180;
  Search s = {request, station, geodetic_to_ecef(station),
              {cos(lat) * cos(lon), cos(lat) * sin(lon), sin(lat)},
              horizon_acceleration_bound(satellite)};
  PassSearch found;
  Sample now;
  bool ok = co_await sample{&s, start, &now};
  bool up = ok && now.f > 0, up_at_start = up;
  Sample rise = now;
  Bracket high = start_bracket(now, 1), low = start_bracket(now, -1);
  while (ok && now.t < end) {
    if (s.evaluations > MAX_EVALUATIONS) {
      found.gave_up = true;
      found.gave_up_at = now.t;
      break;
    }
    double step = fmax(safe_step(now, s.accel), MIN_STEP);
    step = fmin(up ? fmin(step, MAX_UP_STEP) : step, end - now.t);
    Sample next;
    bool stepped = co_await sample{&s, now.t + step, &next};
    if (!stepped) {
      s.error_time = co_await first_failure(&s, now.t, now.t + step);
      ok = false;
      break;
    }
    if ((next.f > 0) != up) {
      Sample crossing = co_await root(&s, now, next, &Sample::f);
      if (up) {
        Pass pass = co_await make_pass(&s, rise, up_at_start, crossing, false, &high, &low);
        found.passes.push_back(pass);
        up_at_start = false;
      } else {
        rise = crossing;
        high = start_bracket(crossing, 1);
        extend(&high, crossing, next);
      }
      up = !up;
    } else if (up) {
      extend(&high, now, next);
      extend(&low, now, next);
    }
    now = next;
  }
  if (ok && up && now.t >= end) {
    Pass pass = co_await make_pass(&s, rise, up_at_start, now, true, &high, &low);
    found.passes.push_back(pass);
  }
  if (!ok) {
    found.error = s.error;
    found.error_time = s.error_time;
  }
  found.propagations = s.evaluations;
  co_return found;
}

PassSearch find_passes(const Satellite& satellite, Geodetic station, double start, double end) {
  StateRequest request;
  Task<PassSearch> search = pass_search_task(satellite, station, start, end, &request);
  search.start();
  while (!search.done()) {
    request.error =
        earth_fixed_state(satellite, request.time, &request.ecef, &request.velocity);
    request.waiting.resume();
  }
  return std::move(search.result());
}
