// Many satellites to one time: the catalogue laid out a field per array,
// near-Earth sets propagated in vector lanes (eight with AVX-512, four with
// AVX2, chosen at run time), deep-space sets and the scalar fallback one at
// a time with satellite_state, the reference the lanes agree with.
#ifndef ZENOTAR_SIM_ORBIT_SGP4_BATCH_H_
#define ZENOTAR_SIM_ORBIT_SGP4_BATCH_H_

#include <stddef.h>

#include <vector>

#include "sim/orbit/satellite.h"

/// How batch_states propagates: the number of lanes at once.
enum BatchPath { BATCH_SCALAR = 1, BATCH_AVX2 = 4, BATCH_AVX512 = 8 };

/// A catalogue laid out for propagation: slots [0, lanes) are near-Earth
/// sets in lanes, the slots after them the sets propagated one at a time;
/// both parts are padded to 8 with slots of no satellite.
struct Sgp4Batch {
  size_t satellites = 0;  ///< in the catalogue it was made from
  const Satellite* source = nullptr;  ///< that catalogue's first satellite
  size_t lanes = 0;
  size_t slots = 0;
  std::vector<int> satellite;       ///< each slot's index in the catalogue, -1 for padding
  std::vector<long> epoch_day;      ///< each slot's epoch, as Satellite has it
  std::vector<double> epoch_second;
  std::vector<double> fields;       ///< LANE_FIELDS arrays of lanes doubles
};

/// Every slot's TEME state at one time.
struct BatchStates {
  std::vector<double> out;  ///< x y z (km), vx vy vz (km/s): 6 arrays of slots doubles
  std::vector<int> error;   ///< each slot's Sgp4Error
  std::vector<double> minutes;  ///< since each slot's epoch
};

/// Lays out the catalogue's satellites.
void batch_prepare(const std::vector<Satellite>& satellites, Sgp4Batch* batch);

/// True when batch was laid out from these satellites, as they are now.
bool batch_matches(const std::vector<Satellite>& satellites, const Sgp4Batch& batch);

/// Propagates slots [begin, end) (multiples of 8, or end = slots) to Unix time.
void batch_states(const std::vector<Satellite>& satellites, const Sgp4Batch& batch, double time,
                  size_t begin, size_t end, BatchStates* states);

/// One satellite at many Unix times: states[k] and errors[k] for times[k].
/// Returns true where a near-Earth set took the lanes (states within 1 um
/// of satellite_state's, the same errors); false, filling nothing, where
/// the set or the processor takes the scalar path.
bool batch_times(const Satellite& satellite, const double* times, size_t n, StateVector* states,
                 Sgp4Error* errors);

/// True when batch_states gives slot the state satellite_state gives, bit
/// for bit: the slots it propagates one at a time.
bool batch_slot_exact(const Sgp4Batch& batch, size_t slot);

/// Slot's TEME state as batch_states left it.
StateVector batch_slot_state(const Sgp4Batch& batch, const BatchStates& states, size_t slot);

/// The path batch_states takes on this processor (or as forced).
BatchPath batch_path();

/// Makes batch_states take path where the processor has it, or the best
/// one it has below; returns the path taken. For tests and benchmarks.
BatchPath batch_force_path(BatchPath path);

/// Bytes the layout holds.
size_t batch_bytes(const Sgp4Batch& batch);

#endif  // ZENOTAR_SIM_ORBIT_SGP4_BATCH_H_
