// The simulator's command line: every value is checked, and a bad one is
// refused with the option, the value and the rule it breaks.

#include "sim/server/options.h"

#include <errno.h>
#include <getopt.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <string.h>

#include "sim/answers/request_options.h"
#include "sim/orbit/time_scales.h"
#include "text/shown.h"

namespace {

// Printed for --help and appended to each refusal of an unknown option, a missing value or a stray
// argument.
constexpr char USAGE[] =
    "usage: zenotar-sim [--port N] [--tle FILE] [--time 2008-09-20T12:25:40Z|now]\n"
    "                   [--station LAT,LON,ALT_M] [--ut1-utc SECONDS] [--help] [--version]\n"
    "Answers ZENOTAR commands over UDP on 127.0.0.1.\n"
    "  --port N        listen on port N (0: any free port; default: the services\n"
    "                  database's port of zenotar/udp)\n"
    "  --tle FILE      load these element sets instead of the bundled ones: two- or\n"
    "                  three-line sets, or OMM as CSV, XML, JSON or KVN; give it again\n"
    "                  for more files; SIGHUP reads them again\n"
    "  --time T        start the simulated UTC clock at T, or now (default: now where\n"
    "                  the newest epoch is within 30 days of it, else that epoch);\n"
    "                  it runs at real speed\n"
    "  --station L,L,A ground station latitude, longitude (degrees) and altitude\n"
    "                  (metres); default 51.4779,-0.0015,46 (Greenwich)\n"
    "  --ut1-utc S     UT1 - UTC in seconds, -0.9 to 0.9, as IERS Bulletin A gives it\n"
    "                  (default 0: UT1 taken as UTC)\n"
    "  --version       print the version and exit\n"
    "Send HELP to the server for its commands.\n";

// strtol sets errno on overflow, and end shows trailing text: "80x" and "" are refused. strtol
// also skips leading spaces and takes a sign, so " 80" and "+80" pass as 80.
int parse_port(const char* text) {
  char* end = nullptr;
  errno = 0;
  long port = strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || errno != 0 || port < 0 || port > 65535)
    bad_value("port", text, "not a port number (0 to 65535)");
  return static_cast<int>(port);
}

Geodetic parse_station(const char* text) {
  Geodetic g;
  std::string rule;
  if (!read_station(text, &g, &rule))
    bad_value("station", text, rule);
  return g;
}

/// Reads --time: a calendar time, or now (NAN).
double parse_clock(const char* text) {
  // NAN stands for now, which start_time turns into the present second.
  double time = NAN;
  if (strcmp(text, "now") != 0 && !parse_time(text, &time))
    bad_value("time", text, "not a calendar time from 1957 to 2100 (e.g. 2008-09-20T12:25:40Z, or now)");
  return time;
}

// isfinite is needed: strtod reads "nan", and NaN fails both range comparisons, so it would pass
// without it; "inf" is refused as well.
double parse_ut1_utc(const char* text) {
  char* end = nullptr;
  double seconds = strtod(text, &end);
  if (*text == '\0' || *end != '\0' || !isfinite(seconds) || seconds < -0.9 || seconds > 0.9)
    bad_value("ut1-utc", text, "not seconds from -0.9 to 0.9 (UT1 - UTC, IERS Bulletin A)");
  return seconds;
}

}  // namespace

// exit flushes standard output before the process ends.
[[noreturn]] void fail(const std::string& message) {
  fprintf(stderr, "zenotar-sim: %s\n", message.c_str());
  exit(2);
}

[[noreturn]] void bad_value(const char* option, const char* value, const std::string& rule) {
  fail(std::string("--") + option + " \"" + printable_excerpt(value, 64, true) + "\": " + rule);
}

// Each option is checked as it is read, so the first bad one ends the run. A repeated --port,
// --time or --station keeps its last value, while each --tle adds a file.
Options parse_options(int argc, char** argv) {
  const option longs[] = {{"port", required_argument, nullptr, 'p'},
                          {"tle", required_argument, nullptr, 't'},
                          {"time", required_argument, nullptr, 'c'},
                          {"station", required_argument, nullptr, 's'},
                          {"ut1-utc", required_argument, nullptr, 'u'},
                          {"help", no_argument, nullptr, 'h'},
                          {"version", no_argument, nullptr, 'v'},
                          {nullptr, 0, nullptr, 0}};
  Options options;
  // Silences getopt's own messages so that every refusal goes through fail in one form.
  opterr = 0;
  int c;
  // The leading ':' makes a missing value return ':' instead of '?', so the two refusals differ;
  // 'h' is the only short option.
  while ((c = getopt_long(argc, argv, ":h", longs, nullptr)) != -1) {
    if (c == 'h') {
      fputs(USAGE, stdout);
      exit(0);
    }
    if (c == 'v') {
      printf("zenotar-sim %s\n", ZENOTAR_VERSION);
      exit(0);
    }
    if (c == 'p')
      options.port = parse_port(optarg);
    else if (c == 't')
      options.tle_files.push_back(optarg);
    else if (c == 'c')
      options.time = parse_clock(optarg), options.time_given = true;
    else if (c == 's')
      options.station = parse_station(optarg);
    else if (c == 'u')
      set_ut1_minus_utc(parse_ut1_utc(optarg));
    else if (c == ':')
      fail("option " + printable_excerpt(argv[optind - 1], 64, true) + " needs a value\n" + USAGE);
    else
      fail("unknown option: " + printable_excerpt(argv[optind - 1], 64, true) + "\n" + USAGE);
  }
  // getopt_long moves plain words behind the options, so anything left from optind on is an extra
  // argument anywhere on the line.
  if (optind < argc)
    fail("unexpected argument: " + printable_excerpt(argv[optind], 64, true) + "\n" + USAGE);
  return options;
}

