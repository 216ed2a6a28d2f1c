// Look angles of a whole batch at once: every slot's TEME position at one
// time turned Earth-fixed and seen from a station, in plain loops over the
// slot arrays that the compiler vectorises.
#ifndef ZENOTAR_SIM_ORBIT_BATCH_LOOK_H_
#define ZENOTAR_SIM_ORBIT_BATCH_LOOK_H_

#include <stddef.h>

#include "sim/orbit/frames.h"
#include "sim/orbit/sgp4_batch.h"

/// The sine of each slot's elevation from the station at time, for slots
/// [begin, end) of states (made for time), into sines[slot]; -2 where the
/// slot has no position or lies below the ground.
void batch_elevation_sines(const Sgp4Batch& batch, const BatchStates& states, double time,
                           const StationFrame& station, size_t begin, size_t end,
                           double* sines);

#endif  // ZENOTAR_SIM_ORBIT_BATCH_LOOK_H_
