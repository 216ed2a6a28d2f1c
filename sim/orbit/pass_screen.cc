// The screen before the pass search. A pass search keeps a pass only where
// the satellite, at some time t* of the window at which SGP4 gives it a
// position above the ground, has an elevation of at least min_el = m (or,
// for m = 0, is above the horizon plane: f > 0). A set is ruled out only
// where that is impossible:
//
// By its orbit. Seen from the station's geocentric vertical (within 0.2
// degree of its geodetic one), a point at distance r from the Earth's
// centre is at elevation m' or more only within the central angle
// psi(r) = acos((rho / r) cos m') - m' of the station (rho: the station's
// distance from the centre), and psi grows with r. The satellite's
// geocentric latitude never exceeds its inclination i (180 - i where
// retrograde), so its central angle from a station at geocentric latitude
// phi is at least |phi| - i. With r below r_max (the mean apogee with 5 %
// and 50 km of margin for short-period terms and two days of drag), i with a
// degree of margin and m' = m - 0.2: where |phi| - i > psi(r_max) no time of
// the next two days gives elevation m.
//
// By a scan. Let f be the height above the station's horizon plane (km), f'
// its rate; |f''| <= A (horizon_acceleration_bound, the bound the pass search
// steps by). Between samples t0 and t1 = t0 + h, any t = t0 + s has
// f(t) <= f0 + max(f0', 0) h/2 + A h^2/8 for s <= h/2, and
// f(t) <= f1 + max(-f1', 0) h/2 + A h^2/8 for s >= h/2. Elevation m > 0
// needs f >= d sin m, with d the range, at least r_min - rho where r_min is
// the nearest the orbit comes as the pass search takes it (0.9 of the mean
// perigee, never below the ground); for m = 0 it needs f > 0. So where every
// interval's bound, with slack for SGP4's velocity not quite being the rate
// of its position, stays below d sin m (or below zero), no pass reaches m. A
// sample without a position, or below the ground, sends the set to the
// search, which says what happened.
//
// The scan takes 145 samples a day; the pass search of a slow orbit takes
// fewer, and a low orbit's some 250 at the scalar path's cost. So only
// near-Earth sets in vector lanes are scanned; the others go to the search.

#include "sim/orbit/pass_screen.h"

#include <math.h>

#include <algorithm>

#include "sim/orbit/constants.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sgp4_lanes.h"
#include "sim/orbit/time_scales.h"

namespace {

/// The mean semi-major axis in km.
double semi_major_axis(const Satellite& s) {
  return pow(sgp4::XKE / s.model.no, sgp4::X2O3) * sgp4::RE;
}

/// The scan's bound on f between two samples h apart, with slack.
double interval_bound(double f0, double df0, double f1, double df1, double h, double accel) {
  double slack = 1 + 0.01 * (fabs(df0) + fabs(df1)) * h;
  return fmax(f0 + fmax(df0, 0) * h / 2, f1 + fmax(-df1, 0) * h / 2) + accel * h * h / 8 + slack;
}

}  // namespace

bool out_of_reach(const Satellite& s, Geodetic station, double min_el) {
  if (s.init_error != SGP4_OK || !(s.model.no > 0))
    return false;
  Vec3 origin = geodetic_to_ecef(station);
  double rho = sqrt(origin.x * origin.x + origin.y * origin.y + origin.z * origin.z);
  double phi = asin(origin.z / rho);
  double e = s.model.elements.eccentricity;
  double r_max = 1.05 * semi_major_axis(s) * (1 + e) + 50;
  double i = s.model.elements.inclination;
  double reach = fmin(i, PI - i) + DEG;
  double m = (min_el - 0.2) * DEG;
  double c = rho / r_max * cos(m);
  if (!(c < 1))
    return false;
  double psi = acos(c) - m;
  return fabs(phi) - reach > psi;
}

void screen_slots(const std::vector<Satellite>& satellites, const Sgp4Batch& batch,
                  Geodetic station, double start, double stop, double min_el, size_t begin,
                  size_t end, std::vector<char>* verdicts, BatchStates* states) {
  end = std::min(end, batch.slots);
  if (begin >= end)
    return;
  size_t scan_end =
      batch_path() == BATCH_SCALAR ? begin : std::min(end, std::max(begin, batch.lanes));
  size_t n = end - begin;
  StationFrame frame = station_frame(station);
  double rho = sqrt(frame.origin.x * frame.origin.x + frame.origin.y * frame.origin.y +
                    frame.origin.z * frame.origin.z);
  const double polar = WGS84_A * sqrt(1 - WGS84_E2);
  std::vector<double> threshold(n), accel(n), f(n), df(n);
  std::vector<char> reaches(n, 0);
  for (size_t k = 0; k < n; ++k) {
    int i = batch.satellite[begin + k];
    if (i < 0)
      continue;
    const Satellite& s = satellites[static_cast<size_t>(i)];
    if (out_of_reach(s, station, min_el)) {
      (*verdicts)[begin + k] = SCREEN_OUT_OF_REACH;
      continue;
    }
    double a = s.init_error == SGP4_OK && s.model.no > 0 ? semi_major_axis(s) : 0;
    double nearest = fmax(polar, 0.9 * a * (1 - s.model.elements.eccentricity));
    threshold[k] = min_el > 0 ? fmax(nearest - rho, 0) * sin(min_el * DEG) : 0;
    accel[k] = s.init_error == SGP4_OK ? horizon_acceleration_bound(s) : 0;
    reaches[k] = s.init_error != SGP4_OK || begin + k >= scan_end;
    (*verdicts)[begin + k] = SCREEN_SCANNED_OUT;
  }
  double previous = start;
  for (double t = start; begin < scan_end; t = fmin(t + SCAN_STEP, stop)) {
    // Only the blocks of lanes with a set still undecided are propagated.
    for (size_t block = begin; block < scan_end; block += LANE_BLOCK) {
      size_t block_end = std::min(block + LANE_BLOCK, scan_end);
      bool open = false;
      for (size_t slot = block; slot < block_end && !open; ++slot)
        open = (*verdicts)[slot] == SCREEN_SCANNED_OUT && !reaches[slot - begin];
      if (open)
        batch_states(satellites, batch, t, block, block_end, states);
    }
    double theta = gmst(t), c = cos(theta), sn = sin(theta);
    for (size_t k = 0; k < scan_end - begin; ++k) {
      size_t slot = begin + k;
      if ((*verdicts)[slot] != SCREEN_SCANNED_OUT || reaches[k])
        continue;
      const double* out = states->out.data();
      double x = out[slot], y = out[batch.slots + slot], z = out[2 * batch.slots + slot];
      double vx = out[3 * batch.slots + slot], vy = out[4 * batch.slots + slot];
      double vz = out[5 * batch.slots + slot];
      Vec3 ecef = {c * x + sn * y, -sn * x + c * y, z};
      if (states->error[slot] != SGP4_OK || below_ground(ecef)) {
        reaches[k] = 1;
        continue;
      }
      Vec3 v = {c * vx + sn * vy + EARTH_ROTATION * ecef.y,
                -sn * vx + c * vy - EARTH_ROTATION * ecef.x, vz};
      double height = (ecef.x - frame.origin.x) * frame.up.x +
                      (ecef.y - frame.origin.y) * frame.up.y +
                      (ecef.z - frame.origin.z) * frame.up.z;
      double rate = v.x * frame.up.x + v.y * frame.up.y + v.z * frame.up.z;
      if (t > start &&
          interval_bound(f[k], df[k], height, rate, t - previous, accel[k]) >= threshold[k])
        reaches[k] = 1;
      f[k] = height;
      df[k] = rate;
    }
    if (t >= stop)
      break;
    previous = t;
  }
  for (size_t k = 0; k < n; ++k)
    if (reaches[k])
      (*verdicts)[begin + k] = SCREEN_SEARCH;
}
