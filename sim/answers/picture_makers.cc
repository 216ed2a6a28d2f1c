// Picture answers: made whole at their first line (a picture costs about as
// much as its search), then handed out a line at a time.

#include "sim/answers/picture_makers.h"

#include "sim/answers/lines.h"
#include "sim/answers/makers.h"
#include "sim/answers/sky_plot.h"
#include "sim/answers/world_map.h"
#include "sim/orbit/pass_details.h"

namespace {

/// Keeps made as the job's lines to come, first first.
void hold(std::vector<std::string> made, Job* job) {
  job->lines.assign(made.rbegin(), made.rend());
}

}  // namespace

bool sky_answer(const World& world, Job* job, std::string* line) {
  if (job->next == 0 && job->lines.empty()) {
    const Satellite& s = world.satellites[static_cast<size_t>(job->satellite)];
    double end = job->start + static_cast<double>(job->count) * 3600;
    PassSearch search = find_passes(s, job->station, job->start, end);
    describe_passes(s, job->station, job->min_el, &search);
    std::vector<std::string> made = {pass_lines(s.catalog, search, job->count, job->min_el)[0]};
    if (!search.passes.empty()) {
      std::vector<std::string> plot = sky_plot(s, job->station, search.passes[0], job->start,
                                               job->ascii);
      made.insert(made.end(), plot.begin(), plot.end());
    }
    hold(made, job);
  }
  return next_made_line(job, line);
}

bool map_answer(const World& world, Job* job, std::string* line) {
  if (job->next == 0 && job->lines.empty()) {
    std::string position;
    std::vector<std::string> made;
    if (track_line(world, job->satellite, job->station, job->start, &position)) {
      const Satellite& s = world.satellites[static_cast<size_t>(job->satellite)];
      made = world_map(s, job->station, job->start, static_cast<double>(job->count) * 60,
                       static_cast<int>(job->width), job->ascii);
    }
    made.insert(made.begin(), position);
    hold(made, job);
  }
  return next_made_line(job, line);
}
