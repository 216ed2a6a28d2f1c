// Loading the catalogue: the bundled element sets, or files of them read
// with care (regular files, read by their size, bounded), each set on its own.

#include "sim/server/catalogue.h"

#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "sim/orbit/catalogue.h"
#include "sim/orbit/sgp4_batch.h"
#include "sim/orbit/time_scales.h"
#include "text/shown.h"

extern const char BUNDLED_CATALOGUE[];

namespace {

/// The largest element file read.
constexpr off_t MAX_TLE_BYTES = 64 * 1024 * 1024;
/// Elements further than this from the present start the clock at their epoch.
constexpr double FRESH_DAYS = 30;

std::string refused(const std::string& path, const char* rule) {
  return "--tle \"" + printable_excerpt(path, 64, true) + "\": " + rule;
}

/// Reads an element file whole: a regular file of at most MAX_TLE_BYTES,
/// into a buffer of its size; false with the reason.
bool read_element_file(const std::string& path, std::string* text, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) < 0) {
    *error = "can't read " + printable_excerpt(path, 200, true) + ": " + strerror(errno);
    if (fd >= 0)
      close(fd);
    return false;
  }
  *error = S_ISDIR(info.st_mode)           ? refused(path, "is a directory")
           : !S_ISREG(info.st_mode)        ? refused(path, "not a regular file")
           : info.st_size > MAX_TLE_BYTES  ? refused(path, "larger than 64 MiB")
                                           : "";
  // One byte more than its size: a file that grows while it is read is seen.
  text->assign(error->empty() ? static_cast<size_t>(info.st_size) + 1 : 0, '\0');
  size_t used = 0;
  ssize_t got = 0;
  while (used < text->size() && (got = read(fd, &(*text)[used], text->size() - used)) > 0)
    used += static_cast<size_t>(got);
  if (error->empty() && got < 0)
    *error = "can't read " + printable_excerpt(path, 200, true) + ": " + strerror(errno);
  else if (error->empty() && used > static_cast<size_t>(info.st_size))
    *error = refused(path, "changed while it was read");
  close(fd);
  text->resize(used);
  return error->empty();
}

}  // namespace

bool load_world(const Options& options, FILE* log, World* world, std::string* error) {
  std::vector<std::string> files = options.tle_files;
  if (files.empty())
    files.push_back("");
  std::vector<Satellite> satellites;
  size_t skipped = 0;
  for (const std::string& path : files) {
    std::string text = BUNDLED_CATALOGUE, name = path.empty() ? "bundled catalogue" : path;
    if (!path.empty() && !read_element_file(path, &text, error))
      return false;
    CatalogueRead read = read_catalogue(text);
    for (const SkippedSet& s : read.skipped)
      fprintf(log, "zenotar-sim: %s:%zu: %s\n", printable_excerpt(name, 200, true).c_str(), s.line,
              s.reason.c_str());
    skipped += read.skipped.size();
    if (read.satellites.empty()) {
      *error = printable_excerpt(name, 200, true) + ": no usable element set";
      return false;
    }
    for (Satellite& s : read.satellites)
      satellites.push_back(std::move(s));
  }
  size_t superseded = keep_newest(&satellites);
  std::string from = options.tle_files.empty() ? "the bundled catalogue"
                     : files.size() == 1       ? "1 file"
                                               : std::to_string(files.size()) + " files";
  fprintf(log, "zenotar-sim: %zu %s from %s; %zu sets skipped, %zu superseded by newer ones\n",
          satellites.size(), satellites.size() == 1 ? "satellite" : "satellites", from.c_str(),
          skipped, superseded);
  fflush(log);
  world->satellites = std::move(satellites);
  batch_prepare(world->satellites, &world->batch);
  world->station = options.station;
  return true;
}

double start_time(const Options& options, const World& world, double now, std::string* why) {
  *why = "";
  if (options.time_given)
    return isnan(options.time) ? floor(now) : options.time;
  double newest = world.satellites[0].epoch;
  for (const Satellite& s : world.satellites)
    newest = fmax(newest, s.epoch);
  long days = static_cast<long>(fabs(now - newest) / 86400);
  if (fabs(now - newest) <= FRESH_DAYS * 86400) {
    *why = " (now: the newest elements are " + std::to_string(days) + " days old)";
    return floor(now);
  }
  *why = " (the newest epoch: the elements are " + std::to_string(days) +
         " days from now; give --time now for the present)";
  return newest;
}
