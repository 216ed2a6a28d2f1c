// The makers of the answers' lines, one line per call, so that a long answer
// can be made a slice at a time.
#ifndef ZENOTAR_SIM_ANSWERS_MAKERS_H_
#define ZENOTAR_SIM_ANSWERS_MAKERS_H_

#include <string>

#include "sim/answers/job.h"

/// Hands out the lines made ahead in job->lines, last first; false when
/// none are left.
bool next_made_line(Job* job, std::string* line);

bool version_answer(const World& world, Job* job, std::string* line);
bool time_answer(const World& world, Job* job, std::string* line);
bool station_answer(const World& world, Job* job, std::string* line);
bool list_answer(const World& world, Job* job, std::string* line);
bool positions_answer(const World& world, Job* job, std::string* line);
bool states_answer(const World& world, Job* job, std::string* line);
bool passes_answer(const World& world, Job* job, std::string* line);
bool doppler_answer(const World& world, Job* job, std::string* line);
bool sun_answer(const World& world, Job* job, std::string* line);
bool moon_answer(const World& world, Job* job, std::string* line);
bool above_answer(const World& world, Job* job, std::string* line);
bool next_answer(const World& world, Job* job, std::string* line);

/// The line a live track sends for time, seen from station: a position, or
/// the ERROR line after which the track ends (then false).
bool track_line(const World& world, int satellite, Geodetic station, double time,
                std::string* line);

#endif  // ZENOTAR_SIM_ANSWERS_MAKERS_H_
