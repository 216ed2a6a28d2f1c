// The answers about the whole catalogue: what is up now, and every pass to
// come. The catalogue is looked at a piece per call (an empty line), so
// that a large one never holds the server beyond a slice; the lines are
// then sorted and handed out.

#include <math.h>

#include <algorithm>

#include "sim/answers/lines.h"
#include "sim/answers/makers.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sky.h"

namespace {

/// Satellites whose elevation one call of ABOVE looks at.
constexpr size_t ABOVE_PIECE = 256;

/// Moves the gathered lines, in order of their keys (stable), into
/// job->lines last first; the line none is there when there are none.
void order_gathered(Job* job, const std::string& none) {
  std::stable_sort(job->gathered.begin(), job->gathered.end(),
                   [](const TimedLine& a, const TimedLine& b) { return a.key < b.key; });
  job->lines.clear();
  for (size_t i = job->gathered.size(); i-- > 0;)
    job->lines.push_back(std::move(job->gathered[i].line));
  if (job->lines.empty())
    job->lines.push_back(none);
  job->gathered.clear();
  job->gathered.shrink_to_fit();
}

/// True while the catalogue is still being looked at (an empty one once).
bool scanning(const World& world, const Job* job) {
  return job->scanned < world.satellites.size() ||
         (job->scanned == 0 && job->next == 0 && job->lines.empty());
}

}  // namespace

bool above_answer(const World& world, Job* job, std::string* line) {
  size_t total = world.satellites.size();
  if (scanning(world, job)) {
    StationFrame frame = station_frame(job->station);
    Vec3 sun = sun_position(job->start);
    size_t end = std::min(total, job->scanned + ABOVE_PIECE);
    for (; job->scanned < end; ++job->scanned) {
      const Satellite& s = world.satellites[job->scanned];
      double el;
      StateVector state;
      Position p;
      if (elevation_at(s, frame, job->start, &el, &state) != SGP4_OK || el < job->min_el ||
          observe_state(state, job->station, job->start, &p, &sun) != SGP4_OK)
        continue;
      job->gathered.push_back({-el, position_line(p, s.catalog)});
    }
    if (job->scanned == total)
      order_gathered(job, none_above_line(job->min_el, job->start));
    line->clear();
    return true;
  }
  return next_made_line(job, line);
}

bool next_answer(const World& world, Job* job, std::string* line) {
  size_t total = world.satellites.size();
  if (scanning(world, job)) {
    if (total == 0) {
      order_gathered(job, no_passes_line(job->count, job->min_el));
      line->clear();
      return true;
    }
    // One satellite per call: a week's search of any orbit stays within a slice.
    const Satellite& s = world.satellites[job->scanned++];
    double end = job->start + static_cast<double>(job->count) * 3600;
    PassSearch search = find_passes(s, job->station, job->start, end);
    describe_passes(s, job->station, job->min_el, &search);
    for (const Pass& pass : search.passes)
      job->gathered.push_back({pass.rise, pass_line(s.catalog, pass)});
    if (job->scanned == total)
      order_gathered(job, no_passes_line(job->count, job->min_el));
    line->clear();
    return true;
  }
  return next_made_line(job, line);
}
