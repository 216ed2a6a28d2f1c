// Answer makers. Each is called once per line; positions go through SGP4 and
// are never shown where it gives none.

#include "sim/answers/makers.h"

#include <algorithm>

#include "sim/answers/lines.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sky.h"
#include "sim/orbit/time_scales.h"

namespace {

/// True once for an answer of one line.
bool first(const Job* job) {
  // A one-line maker sets *line on every call but reports a line only while next is 0.
  return job->next == 0;
}

/// The time of the job's next line, or false when it has made them all.
bool next_time(const Job* job, double* time) {
  // After an ERROR line failed is set and nothing more is made. Otherwise the time is start + next
  // × step; with start 1000, step 60 and next 3 it is 1180.
  if (job->failed || job->next >= job->count)
    return false;
  *time = job->start + static_cast<double>(job->next) * static_cast<double>(job->step);
  return true;
}

const Satellite& satellite_of(const World& world, int satellite) {
  // satellite must be a valid index into the catalogue.
  return world.satellites[static_cast<size_t>(satellite)];
}



}  // namespace

bool next_made_line(Job* job, std::string* line) {
  // Lines are stored last first, so the next one is at the back and pop_back hands it out cheaply.
  if (job->lines.empty())
    return false;
  *line = job->lines.back();
  job->lines.pop_back();
  return true;
}

bool track_line(const World& world, int satellite, Geodetic station, double time,
                std::string* line) {
  const Satellite& s = satellite_of(world, satellite);
  Position p;
  Sgp4Error error = locate(s, station, time, &p);
  *line = error == SGP4_OK ? position_line(p, s.catalog)
                           : propagation_error_line(s.catalog, error, time);
  // False exactly when the line is the ERROR line, so the caller can end the track.
  return error == SGP4_OK;
}

bool version_answer(const World&, Job* job, std::string* line) {
  *line = version_text();
  return first(job);
}

bool time_answer(const World&, Job* job, std::string* line) {
  *line = format_time(job->start);
  return first(job);
}

bool station_answer(const World&, Job* job, std::string* line) {
  *line = station_line(job->station);
  return first(job);
}

bool list_answer(const World& world, Job* job, std::string* line) {
  // next doubles as the catalogue index here, so the list ends after the last satellite.
  if (job->next >= static_cast<long>(world.satellites.size()))
    return false;
  const Satellite& s = satellite_of(world, static_cast<int>(job->next));
  Position p;
  *line = list_line(s, job->start, locate(s, job->station, job->start, &p));
  return true;
}

bool positions_answer(const World& world, Job* job, std::string* line) {
  double time;
  if (!next_time(job, &time))
    return false;
  // Setting failed makes next_time stop after the ERROR line.
  job->failed = !track_line(world, job->satellite, job->station, time, line);
  return true;
}

bool states_answer(const World& world, Job* job, std::string* line) {
  double time;
  if (!next_time(job, &time))
    return false;
  const Satellite& s = satellite_of(world, job->satellite);
  Position p;
  StateVector v;
  Sgp4Error error = locate(s, job->station, time, &p, &v);
  job->failed = error != SGP4_OK;
  *line = job->failed ? propagation_error_line(s.catalog, error, time)
                      : state_line(time, s.catalog, v);
  return true;
}

bool passes_answer(const World& world, Job* job, std::string* line) {
  // The search runs whole in one call (it is cheap); then each call
  // describes one pass (its visibility is sampled), and the lines that
  // close the answer wait in job->lines, last first.
  const Satellite& s = satellite_of(world, job->satellite);
  // Cleared so that a call doing only work returns an empty line, which the LineMaker contract
  // treats as nothing to send yet.
  line->clear();
  if (!job->searched) {
    // count is in hours, so 24 searches from start to start + 86400 s.
    double end = job->start + static_cast<double>(job->count) * 3600;
    job->search = find_passes(s, job->station, job->start, end);
    job->searched = true;
    return true;
  }
  if (job->scanned < job->search.passes.size()) {
    Pass& pass = job->search.passes[job->scanned++];
    // A pass below min_el uses its call with an empty line; only described passes count in listed.
    if (pass.top_el >= job->min_el) {
      describe_pass(s, job->station, &pass);
      *line = pass_line(s.catalog, pass);
      ++job->listed;
    }
    return true;
  }
  if (job->scanned == job->search.passes.size()) {
    // Going one past the number of passes keeps this block from running again on later calls.
    ++job->scanned;  // the closing lines are made once
    job->lines = pass_tail_lines(s.catalog, job->search, job->count, job->min_el, job->listed > 0);
    // Reversed so that next_made_line, taking from the back, hands the tail out in its original
    // order.
    std::reverse(job->lines.begin(), job->lines.end());
  }
  // False once the tail lines are used up, which ends the answer.
  return next_made_line(job, line);
}

bool doppler_answer(const World& world, Job* job, std::string* line) {
  double time;
  if (!next_time(job, &time))
    return false;
  const Satellite& s = satellite_of(world, job->satellite);
  Position p;
  Sgp4Error error = locate(s, job->station, time, &p);
  job->failed = error != SGP4_OK;
  *line = job->failed ? propagation_error_line(s.catalog, error, time)
                      : doppler_line(time, s.catalog, p.rate, job->mhz);
  return true;
}

bool sun_answer(const World&, Job* job, std::string* line) {
  double time;
  if (!next_time(job, &time))
    return false;
  *line = body_line(time, "sun", look_angles(job->station, sun_position(time)));
  return true;
}

bool moon_answer(const World&, Job* job, std::string* line) {
  double time;
  if (!next_time(job, &time))
    return false;
  *line = body_line(time, "moon", look_angles(job->station, moon_position(time)));
  return true;
}
