// Two-line element sets: reading them strictly, and the catalogue they make.
#ifndef ZENOTAR_SIM_ORBIT_ELEMENTS_H_
#define ZENOTAR_SIM_ORBIT_ELEMENTS_H_

#include <string>
#include <vector>

#include "sim/orbit/satellite.h"

/// The most a mean motion can be, in revolutions a day: a circular orbit at
/// the Earth's radius. Any higher one has its perigee below the ground.
double max_mean_motion();

/// True when the line's column 69 holds the checksum of its first 68 columns.
bool tle_checksum_ok(const std::string& line);

/// Reads one element set from its two lines (69 columns each, checksums
/// already checked); false with the reason when a field is unreadable or out
/// of its physical range.
bool parse_element_set(const std::string& one, const std::string& two, Satellite* satellite,
                       std::string* reason);

/// Parses a catalogue of element sets (an optional name line before each
/// pair); on a fault returns false with "FILE:LINE: reason" in error.
bool parse_catalogue(const std::string& text, const std::string& file,
                     std::vector<Satellite>* satellites, std::string* error);

#endif  // ZENOTAR_SIM_ORBIT_ELEMENTS_H_
