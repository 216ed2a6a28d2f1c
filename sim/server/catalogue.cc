// Loading the catalogue: the bundled element sets, or a file of them read
// with care (a regular file, bounded in size).

#include "sim/server/catalogue.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"

extern const char BUNDLED_CATALOGUE[];

namespace {

/// The largest element file read.
constexpr off_t MAX_TLE_BYTES = 64 * 1024 * 1024;

/// Reads an element file: a regular file of at most MAX_TLE_BYTES.
std::string read_element_file(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) < 0)
    fail("can't read " + path + ": " + strerror(errno));
  if (S_ISDIR(info.st_mode))
    bad_value("tle", path.c_str(), "is a directory");
  if (!S_ISREG(info.st_mode))
    bad_value("tle", path.c_str(), "not a regular file");
  if (info.st_size > MAX_TLE_BYTES)
    bad_value("tle", path.c_str(), "larger than 64 MiB");
  std::string text(static_cast<size_t>(MAX_TLE_BYTES) + 1, '\0');
  size_t used = 0;
  ssize_t got;
  while (used < text.size() && (got = read(fd, &text[used], text.size() - used)) > 0)
    used += static_cast<size_t>(got);
  if (used > static_cast<size_t>(MAX_TLE_BYTES))
    bad_value("tle", path.c_str(), "larger than 64 MiB");
  close(fd);
  text.resize(used);
  return text;
}

}  // namespace

World load_world(const Options& options) {
  std::string text = BUNDLED_CATALOGUE;
  std::string name = "bundled catalogue";
  if (!options.tle_file.empty()) {
    text = read_element_file(options.tle_file);
    name = options.tle_file;
  }
  World world;
  world.station = options.station;
  std::string error;
  if (!parse_catalogue(text, name, &world.satellites, &error))
    fail(error);
  return world;
}

double start_time(const Options& options, const World& world) {
  if (options.time == "now")
    return static_cast<double>(time(nullptr));
  if (options.time.empty()) {
    double newest = world.satellites[0].epoch;
    for (const Satellite& s : world.satellites)
      newest = s.epoch > newest ? s.epoch : newest;
    return newest;
  }
  double start;
  if (!parse_time(options.time, &start))
    bad_value("time", options.time.c_str(),
              "not a calendar time from 1957 to 2100 (e.g. 2008-09-20T12:25:40Z, or now)");
  return start;
}

