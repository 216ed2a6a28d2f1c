// The batch layout and its dispatch. A near-Earth set's lane holds the
// fields of its model that propagation reads, with the sine and cosine of
// its inclination from the C library, as the scalar path takes them.

#include "sim/orbit/sgp4_batch.h"

#include <math.h>

#include <algorithm>

#include "sim/orbit/constants.h"
#include "sim/orbit/sgp4_lanes.h"

namespace {

/// The best path the processor (and the build) has.
BatchPath hardware_path() {
#ifdef ZENOTAR_HAVE_LANES
  // Readies the feature data __builtin_cpu_supports reads; the AVX2 path needs FMA too.
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f"))
    return BATCH_AVX512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma"))
    return BATCH_AVX2;
#endif
  return BATCH_SCALAR;
}

// Detected once on first use and shared by the whole process; returned by reference so
// batch_force_path can overwrite it.
BatchPath& chosen_path() {
  static BatchPath path = hardware_path();
  return path;
}

// With blocks of 8, 13 gives (13 + 7) / 8 * 8 = 16, and 0 stays 0.
size_t padded(size_t n) {
  return (n + LANE_BLOCK - 1) / LANE_BLOCK * LANE_BLOCK;
}

/// True for a set whose lane gives what satellite_state gives.
bool in_lanes(const Satellite& s) {
  // Deep-space sets and sets that failed at epoch go to scalar slots, where satellite_state
  // returns their init_error or applies the deep-space terms.
  return s.init_error == SGP4_OK && !s.model.deep;
}

#ifdef ZENOTAR_HAVE_LANES
/// Propagates lanes [begin, end) of block with the kernel of path.
void propagate_lanes(BatchPath path, const LaneBlock& block, size_t begin, size_t end) {
  // Reached only off the scalar path, so anything but AVX-512 is AVX2.
  if (path == BATCH_AVX512)
    propagate_lanes_avx512(block, begin, end);
  else
    propagate_lanes_avx2(block, begin, end);
}
#endif

/// Lane j's state among the six arrays of stride doubles at out.
StateVector lane_state(const double* out, size_t stride, size_t j) {
  StateVector state;
  for (size_t c = 0; c < 3; ++c) {
    state.r[c] = out[c * stride + j];
    state.v[c] = out[(c + 3) * stride + j];
  }
  return state;
}

// Field f of lane sits at f * stride + lane; the order of values is the order the kernels read by
// the L_ indices.
void fill_lane(const Sgp4Model& m, size_t lane, size_t stride, double* fields) {
  const MeanElements& e = m.elements;
  const double values[LANE_FIELDS] = {
      e.mean_anomaly, e.perigee, e.node, e.inclination, sin(e.inclination), cos(e.inclination),
      e.eccentricity, e.bstar, m.no, m.mdot, m.argpdot, m.nodedot, m.nodecf, m.cc1, m.cc4, m.cc5,
      m.t2cof, m.t3cof, m.t4cof, m.t5cof, m.omgcof, m.eta, m.xmcof, m.delmo, m.sinmao, m.d2, m.d3,
      m.d4, m.aycof, m.xlcof, m.con41, m.x1mth2, m.x7thm1, m.simple ? 1.0 : 0.0};
  for (size_t f = 0; f < LANE_FIELDS; ++f)
    fields[f * stride + lane] = values[f];
}

}  // namespace

// Keeps catalogue order within each part; assign replaces any earlier layout in b.
void batch_prepare(const std::vector<Satellite>& satellites, Sgp4Batch* b) {
  std::vector<int> near, other;
  for (size_t i = 0; i < satellites.size(); ++i)
    (in_lanes(satellites[i]) ? near : other).push_back(static_cast<int>(i));
  b->satellites = satellites.size();
  b->source = satellites.data();
  b->lanes = padded(near.size());
  b->slots = b->lanes + padded(other.size());
  b->satellite.assign(b->slots, -1);
  b->epoch_day.assign(b->slots, 0);
  b->epoch_second.assign(b->slots, 0);
  b->fields.assign(LANE_FIELDS * b->lanes, 0);
  std::copy(near.begin(), near.end(), b->satellite.begin());
  std::copy(other.begin(), other.end(), b->satellite.begin() + static_cast<long>(b->lanes));
  for (size_t slot = 0; slot < b->slots; ++slot) {
    // A padding lane repeats the first set, so that it computes sane numbers.
    int i = b->satellite[slot] >= 0 ? b->satellite[slot] : slot < b->lanes ? near[0] : -1;
    if (i < 0)
      continue;
    const Satellite& s = satellites[static_cast<size_t>(i)];
    b->epoch_day[slot] = s.epoch_day;
    b->epoch_second[slot] = s.epoch_second;
    if (slot < b->lanes)
      fill_lane(s.model, slot, b->lanes, b->fields.data());
  }
}

// Of the lane fields only the mean motion is compared; epochs must match exactly, and each set
// must still belong on the side it was placed.
bool batch_matches(const std::vector<Satellite>& satellites, const Sgp4Batch& b) {
  if (b.satellites != satellites.size() || b.satellite.size() != b.slots)
    return false;
  for (size_t slot = 0; slot < b.slots; ++slot) {
    int i = b.satellite[slot];
    if (i < 0)
      continue;
    if (static_cast<size_t>(i) >= satellites.size())
      return false;
    const Satellite& s = satellites[static_cast<size_t>(i)];
    if (s.epoch_day != b.epoch_day[slot] || s.epoch_second != b.epoch_second[slot] ||
        in_lanes(s) != (slot < b.lanes) ||
        (slot < b.lanes && b.fields[L_NO * b.lanes + slot] != s.model.no))
      return false;
  }
  return true;
}

// Outputs are resized only when the slot count changes, so calls on pieces fill one BatchStates
// between them; lanes in [begin, min(end, lanes)) go to the kernel, the rest to satellite_state.
void batch_states(const std::vector<Satellite>& satellites, const Sgp4Batch& b, double time,
                  size_t begin, size_t end, BatchStates* states) {
  if (states->error.size() != b.slots) {
    states->out.assign(6 * b.slots, 0);
    states->error.assign(b.slots, SGP4_OK);
    states->minutes.assign(b.slots, 0);
  }
  end = std::min(end, b.slots);
  for (size_t slot = begin; slot < end; ++slot)
    states->minutes[slot] =
        ((time - static_cast<double>(b.epoch_day[slot]) * 86400) - b.epoch_second[slot]) / 60.0;
  size_t scalar_from = begin;
#ifdef ZENOTAR_HAVE_LANES
  BatchPath path = chosen_path();
  if (path != BATCH_SCALAR && begin < b.lanes) {
    // Slots begin with the lanes: lane j's state is slot j's.
    LaneBlock block = {b.fields.data(), b.lanes,          b.slots, states->minutes.data(),
                       states->out.data(), states->error.data(), sgp4::XKE};
    // Off the lane paths scalar_from stays begin, so lane slots go through satellite_state too,
    // which batch_slot_exact reports.
    scalar_from = std::min(end, b.lanes);
    propagate_lanes(path, block, begin, scalar_from);
  }
#endif
  for (size_t slot = scalar_from; slot < end; ++slot) {
    int i = b.satellite[slot];
    // Scalar padding has no satellite: it reports SGP4_DECAYED and leaves out untouched.
    if (i < 0) {
      states->error[slot] = SGP4_DECAYED;
      continue;
    }
    // Zeroed so an error returned before the state is written leaves zeros in out.
    StateVector state = {{0, 0, 0}, {0, 0, 0}};
    states->error[slot] = satellite_state(satellites[static_cast<size_t>(i)], time, &state);
    for (size_t c = 0; c < 3; ++c) {
      states->out[c * b.slots + slot] = state.r[c];
      states->out[(c + 3) * b.slots + slot] = state.v[c];
    }
  }
}

bool batch_times(const Satellite& s, const double* times, size_t n, StateVector* states,
                 Sgp4Error* errors) {
#ifdef ZENOTAR_HAVE_LANES
  BatchPath path = chosen_path();
  if (path == BATCH_SCALAR || !in_lanes(s))
    return false;
  // Every lane holds the set; a block past the last time repeats it.
  double fields[LANE_FIELDS * LANE_BLOCK], minutes[LANE_BLOCK], out[6 * LANE_BLOCK];
  int lane_errors[LANE_BLOCK];
  for (size_t j = 0; j < LANE_BLOCK; ++j)
    fill_lane(s.model, j, LANE_BLOCK, fields);
  LaneBlock block = {fields, LANE_BLOCK, LANE_BLOCK, minutes, out, lane_errors, sgp4::XKE};
  for (size_t k = 0; k < n; k += LANE_BLOCK) {
    for (size_t j = 0; j < LANE_BLOCK; ++j)
      minutes[j] = minutes_since_epoch(s, times[std::min(k + j, n - 1)]);
    propagate_lanes(path, block, 0, LANE_BLOCK);
    for (size_t j = 0; j < LANE_BLOCK && k + j < n; ++j) {
      errors[k + j] = static_cast<Sgp4Error>(lane_errors[j]);
      states[k + j] = lane_state(out, LANE_BLOCK, j);
    }
  }
  return true;
#else
  (void)s, (void)times, (void)n, (void)states, (void)errors;
  return false;
#endif
}

bool batch_slot_exact(const Sgp4Batch& b, size_t slot) {
  return slot >= b.lanes || chosen_path() == BATCH_SCALAR;
}

StateVector batch_slot_state(const Sgp4Batch& b, const BatchStates& states, size_t slot) {
  return lane_state(states.out.data(), b.slots, slot);
}

BatchPath batch_path() {
  return chosen_path();
}

// Path values are lane counts, so < ranks them: forcing AVX-512 where only AVX2 exists gives AVX2.
// Hardware is detected afresh on each call.
BatchPath batch_force_path(BatchPath path) {
  BatchPath hardware = hardware_path();
  chosen_path() = path < hardware ? path : hardware;
  return chosen_path();
}

// Counts capacities, not sizes, and neither the catalogue source points at nor any BatchStates.
size_t batch_bytes(const Sgp4Batch& b) {
  return b.satellite.capacity() * sizeof(int) + b.epoch_day.capacity() * sizeof(long) +
         (b.epoch_second.capacity() + b.fields.capacity()) * sizeof(double);
}
