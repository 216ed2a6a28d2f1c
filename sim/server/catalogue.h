// The catalogue the simulator serves, and where its clock starts.
#ifndef ZENOTAR_SIM_SERVER_CATALOGUE_H_
#define ZENOTAR_SIM_SERVER_CATALOGUE_H_

#include "sim/answers/job.h"
#include "sim/server/options.h"

/// The world of the options: the bundled catalogue or the --tle file, and
/// the station; refuses an unreadable file or a faulty catalogue with status 2.
World load_world(const Options& options);

/// The simulated time the clock starts at: --time, or now, or the newest
/// epoch of the catalogue.
double start_time(const Options& options, const World& world);

#endif  // ZENOTAR_SIM_SERVER_CATALOGUE_H_
