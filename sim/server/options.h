// The simulator's command line.
#ifndef ZENOTAR_SIM_SERVER_OPTIONS_H_
#define ZENOTAR_SIM_SERVER_OPTIONS_H_

#include <string>
#include <vector>

#include "sim/orbit/frames.h"

struct Options {
  int port = -1;  ///< -1: the services database's port
  std::vector<std::string> tle_files;  ///< none: the bundled catalogue
  bool time_given = false;  ///< --time: the clock starts at time, or now where it is NAN
  double time = 0;
  Geodetic station = GREENWICH;
};

/// Reads the command line; prints the usage or the version and exits for
/// --help and --version, and refuses a bad option with status 2.
Options parse_options(int argc, char** argv);

/// Reports message on standard error as the simulator's and exits with status 2.
[[noreturn]] void fail(const std::string& message);

/// Refuses an option's value, naming the option, the value and what it must be.
[[noreturn]] void bad_value(const char* option, const char* value, const std::string& rule);

#endif  // ZENOTAR_SIM_SERVER_OPTIONS_H_
