// The pictures' tests share four real orbits and read a picture back: its
// cells one by one, and its braille dot by dot.
#ifndef ZENOTAR_TESTS_PICTURE_TESTING_H_
#define ZENOTAR_TESTS_PICTURE_TESTING_H_

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "sim/answers/job.h"
#include "sim/orbit/satellite.h"

/// A named element set.
struct Orbit {
  const char* name;
  const char* one;
  const char* two;
};

/// Four real element sets: sun-synchronous, low, Molniya and geostationary.
extern const Orbit NOAA19, ISS, MOLNIYA, GEO;

/// The satellite of an orbit's set (a test failure where it is unreadable).
Satellite satellite_of(const Orbit& o);

/// A world of that one satellite, seen from Greenwich.
World world_of(const Orbit& o);

/// The dots of a picture's lines of cells, read back from braille (a mark
/// or a blank reads as no dot).
std::set<std::pair<int, int>> decode(const std::vector<std::string>& rows);

/// The cells of a line: each braille character or mark, one string each.
std::vector<std::string> cells_of(const std::string& line);

#endif  // ZENOTAR_TESTS_PICTURE_TESTING_H_
