// The answers about the whole catalogue: what is up now, and every pass to
// come. The catalogue is looked at a piece per call (an empty line), so
// that a large one never holds the server beyond a slice; the lines are
// then sorted and handed out. NEXT screens the catalogue in batches
// (pass_screen.h) and searches the passes of the sets it keeps, exactly as
// PASSES does. ABOVE propagates a piece in vector lanes and leaves to the
// scalar path only the sets that may be up (propagated once, where the
// batch itself took the scalar path): the batch agrees with it within
// 1 um, far within the margin, so the scalar path alone decides which sets
// are up and writes their lines, as before.

#include <math.h>

#include <algorithm>

#include "sim/answers/lines.h"
#include "sim/answers/makers.h"
#include "sim/orbit/batch_look.h"
#include "sim/orbit/constants.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/pass_screen.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sky.h"

namespace {

/// Satellites whose elevation one call of ABOVE looks at on the scalar
/// path; a lane path takes as many per lane.
constexpr size_t ABOVE_PIECE = 256;
/// Slots one call of NEXT's screen scans (a day every ten minutes), per lane.
constexpr size_t NEXT_SCAN_PIECE = 16;
/// Slots one call of NEXT's screen looks at where it only rules out by orbit.
constexpr size_t NEXT_ORBIT_PIECE = 2048;
/// Degrees below min_el down to which the batch leaves the choice to the
/// scalar path (the two agree within 1 um, some 1e-10 degree).
constexpr double BATCH_MARGIN = 1e-6;

/// Moves the gathered lines, in order of their keys and then of their
/// satellites (stable), into job->lines last first; the line none is there
/// when there are none.
void order_gathered(Job* job, const std::string& none) {
  std::stable_sort(job->gathered.begin(), job->gathered.end(),
                   [](const TimedLine& a, const TimedLine& b) {
                     return a.key < b.key || (a.key == b.key && a.order < b.order);
                   });
  job->lines.clear();
  for (size_t i = job->gathered.size(); i-- > 0;)
    job->lines.push_back(std::move(job->gathered[i].line));
  if (job->lines.empty())
    job->lines.push_back(none);
  job->gathered.clear();
  job->gathered.shrink_to_fit();
}

/// The world's catalogue laid out for the batch path, laid out again where
/// it was laid out from another (the server lays it out as it loads one).
const Sgp4Batch& ready_batch(const World& world) {
  if (world.batch.source != world.satellites.data() ||
      world.batch.satellites != world.satellites.size())
    batch_prepare(world.satellites, &world.batch);
  return world.batch;
}

/// States and elevations of one piece, used within one call and shared by
/// the jobs of a thread, so that a job holds none of them between calls.
struct Scratch {
  BatchStates states;
  std::vector<double> sines;
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

}  // namespace

bool above_answer(const World& world, Job* job, std::string* line) {
  if (!job->lines.empty() || job->next != 0)
    return next_made_line(job, line);
  const Sgp4Batch& batch = ready_batch(world);
  StationFrame frame = station_frame(job->station);
  Vec3 sun = sun_position(job->start);
  size_t end = std::min(batch.slots, job->scanned + ABOVE_PIECE * batch_path());
  Scratch& s = scratch();
  s.sines.resize(batch.slots);
  batch_states(world.satellites, batch, job->start, job->scanned, end, &s.states);
  batch_elevation_sines(batch, s.states, job->start, frame, job->scanned, end, s.sines.data());
  double lowest = sin((job->min_el - BATCH_MARGIN) * PI / 180);
  for (; job->scanned < end; ++job->scanned) {
    int i = batch.satellite[job->scanned];
    if (i < 0 || (s.states.error[job->scanned] == SGP4_OK && s.sines[job->scanned] < lowest))
      continue;
    const Satellite& sat = world.satellites[static_cast<size_t>(i)];
    // The scalar state: the batch's own where it propagated the slot one at
    // a time, so that a deep-space set is propagated once.
    StateVector state;
    Sgp4Error error;
    if (batch_slot_exact(batch, job->scanned)) {
      error = static_cast<Sgp4Error>(s.states.error[job->scanned]);
      state = batch_slot_state(batch, s.states, job->scanned);
    } else {
      error = satellite_state(sat, job->start, &state);
    }
    double el;
    Position p;
    if (error != SGP4_OK || elevation_of_state(state, frame, job->start, &el) != SGP4_OK ||
        el < job->min_el || observe_state(state, job->station, job->start, &p, &sun) != SGP4_OK)
      continue;
    job->gathered.push_back({-el, position_line(p, sat.catalog), i});
  }
  if (job->scanned >= batch.slots)
    order_gathered(job, none_above_line(job->min_el, job->start));
  line->clear();
  return true;
}

bool next_answer(const World& world, Job* job, std::string* line) {
  if (!job->lines.empty() || job->next != 0)
    return next_made_line(job, line);
  const Sgp4Batch& batch = ready_batch(world);
  double end = job->start + static_cast<double>(job->count) * 3600;
  if (job->scanned < batch.slots) {
    // The screen, a piece of the catalogue per call.
    job->screen.resize(batch.slots, SCREEN_SEARCH);
    // The scalar path scans nothing (see pass_screen.h): its pieces are larger.
    size_t step =
        batch_path() == BATCH_SCALAR ? NEXT_ORBIT_PIECE : NEXT_SCAN_PIECE * batch_path();
    size_t piece = std::min(batch.slots, job->scanned + step);
    screen_slots(world.satellites, batch, job->station, job->start, end, job->min_el,
                 job->scanned, piece, &job->screen, &scratch().states);
    job->scanned = piece;
    line->clear();
    return true;
  }
  // Then the pass search of the next set the screen kept, one per call: a
  // week's search of any orbit stays within a slice.
  for (; job->scanned < 2 * batch.slots; ++job->scanned) {
    size_t slot = job->scanned - batch.slots;
    int i = batch.satellite[slot];
    if (i < 0 || (slot < job->screen.size() && job->screen[slot] != SCREEN_SEARCH))
      continue;
    const Satellite& s = world.satellites[static_cast<size_t>(i)];
    PassSearch search = find_passes(s, job->station, job->start, end);
    describe_passes(s, job->station, job->min_el, &search);
    for (const Pass& pass : search.passes)
      job->gathered.push_back({pass.rise, pass_line(s.catalog, pass), i});
    ++job->scanned;
    break;
  }
  if (job->scanned >= 2 * batch.slots)
    order_gathered(job, no_passes_line(job->count, job->min_el));
  line->clear();
  return true;
}
