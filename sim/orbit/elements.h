// Element sets: the values of one set, checked and made into a satellite,
// and the two-line form read field by field.
#ifndef ZENOTAR_SIM_ORBIT_ELEMENTS_H_
#define ZENOTAR_SIM_ORBIT_ELEMENTS_H_

#include <string>

#include "sim/orbit/satellite.h"

/// The values of one element set as a catalogue gives them: angles in
/// degrees, mean motion in revolutions a day, the epoch as its day and the
/// seconds into it, exactly as written.
struct ElementValues {
  long catalog = 0;
  std::string name;  ///< as shown: printable, cut to a bounded length
  std::string intl;  ///< the international designator, short form: 98067A
  long epoch_day = 0;  ///< days from 1970-01-01
  double epoch_second = 0;
  double bstar = 0, inclination = 0, node = 0, eccentricity = 0, perigee = 0, mean_anomaly = 0;
  double mean_motion = 0;
};

/// The least mean motion accepted, in revolutions a day: a period of 20
/// days, an orbit out at the Moon's distance.
inline constexpr double MIN_MEAN_MOTION = 0.05;

/// The most a mean motion can be, in revolutions a day: a circular orbit at
/// the Earth's radius. Any higher one has its perigee below the ground.
double max_mean_motion();

/// Checks the values against their physical ranges and sets SGP4 up from
/// them; false with the reason when one is out of range.
bool make_satellite(const ElementValues& values, Satellite* satellite, std::string* reason);

/// The values in SGP4's units: radians, radians a minute, the epoch's Julian date.
MeanElements mean_elements(const ElementValues& values);

/// The number an Alpha-5 catalogue field stands for ("A0001" is 100001,
/// "Z9999" 339999; I and O are not used); -1 when field is not one.
long alpha5_value(const std::string& field);

/// True when the line's column 69 holds the checksum of its first 68 columns.
bool tle_checksum_ok(const std::string& line);

/// Reads the values of a two-line set (69 columns each, checksums already
/// checked); false with the reason when a field is unreadable.
bool tle_values(const std::string& one, const std::string& two, ElementValues* values,
                std::string* reason);

/// Reads a two-line set into a satellite (tle_values, then make_satellite).
bool parse_element_set(const std::string& one, const std::string& two, Satellite* satellite,
                       std::string* reason);

/// True for the ephemeris types SGP4 is the theory of (blank, 0, 2 and 3);
/// false with the reason for another, such as SGP4-XP's 4.
bool supported_ephemeris(char type, std::string* reason);

#endif  // ZENOTAR_SIM_ORBIT_ELEMENTS_H_
