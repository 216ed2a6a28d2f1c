// The pass search as a task that asks for the satellite's Earth-fixed state
// at each time it looks at: find_passes answers it one state at a time, and
// the lane search (pass_lanes.h) answers many searches at once from vector
// lanes. The search decides the same way whoever answers.
#ifndef ZENOTAR_SIM_ORBIT_PASS_TASK_H_
#define ZENOTAR_SIM_ORBIT_PASS_TASK_H_

#include <coroutine>

#include "sim/orbit/passes.h"
#include "sim/orbit/search_task.h"

/// What a waiting search asked for, and the answer it is resumed with.
struct StateRequest {
  double time = 0;                  ///< the state wanted, Unix seconds
  std::coroutine_handle<> waiting;  ///< resume once the answer is in place
  Sgp4Error error = SGP4_OK;        ///< the answer: as earth_fixed_state gives it
  Vec3 ecef = {0, 0, 0}, velocity = {0, 0, 0};
};

/// The search of find_passes, asking request for every state it takes; the
/// satellite and the request must outlive it.
Task<PassSearch> pass_search_task(const Satellite& satellite, Geodetic station, double start,
                                  double end, StateRequest* request);

#endif  // ZENOTAR_SIM_ORBIT_PASS_TASK_H_
