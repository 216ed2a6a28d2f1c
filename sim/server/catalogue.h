// The catalogue the simulator serves, read from its files (or the bundled
// one), and where its clock starts.
#ifndef ZENOTAR_SIM_SERVER_CATALOGUE_H_
#define ZENOTAR_SIM_SERVER_CATALOGUE_H_

#include <stdio.h>

#include <string>

#include "sim/answers/job.h"
#include "sim/server/options.h"

/// Reads every --tle file (or the bundled catalogue) into world, one
/// satellite per number, the newest epoch kept. Each skipped set is said on
/// log as "FILE:LINE: reason", then one summary line. False with the reason
/// when a file cannot be read or gives no usable set; world is then untouched.
bool load_world(const Options& options, FILE* log, World* world, std::string* error);

/// Where the clock starts, and why: --time; or now where the newest epoch of
/// the catalogue is within 30 days of now; or else that epoch.
double start_time(const Options& options, const World& world, double now, std::string* why);

#endif  // ZENOTAR_SIM_SERVER_CATALOGUE_H_
