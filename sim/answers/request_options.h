// The options a request may end with, as key=value words: the time, the
// ground station and the lowest elevation it is computed for.
#ifndef ZENOTAR_SIM_ANSWERS_REQUEST_OPTIONS_H_
#define ZENOTAR_SIM_ANSWERS_REQUEST_OPTIONS_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "sim/answers/job.h"

/// The options a command takes, as bits.
enum OptionBits : unsigned {
  OPTION_AT = 1,       ///< at=2024-12-28T09:31:00Z: the answer's first time
  OPTION_STATION = 2,  ///< station=LAT,LON,ALT_M: the ground station
  OPTION_MIN_EL = 4,   ///< min_el=DEG: the lowest elevation of interest
  OPTION_STYLE = 8,    ///< style=braille|ascii: how a picture is drawn
  OPTION_WIDTH = 16,   ///< width=CELLS: a map's width, a multiple of 4 from 40 to 200
};

/// The narrowest and widest map, in cells.
inline constexpr long MIN_MAP_WIDTH = 40, MAX_MAP_WIDTH = 200;

/// Reads LAT,LON,ALT_M (degrees, degrees, metres) into station (altitude in
/// km); false with the rule it breaks otherwise.
bool read_station(const std::string& text, Geodetic* station, std::string* rule);

/// Where the options begin among the words: the first word from at on that
/// holds '=' (words.size() where there is none).
size_t options_start(const std::vector<std::string>& words, size_t at);

/// Reads the words from at on, each key=value, into job; false with error,
/// naming the option and the rule, for one the command (called name) does
/// not take (allowed), one given twice or one whose value is wrong.
bool read_options(const std::vector<std::string>& words, size_t at, unsigned allowed,
                  const std::string& name, Job* job, std::string* error);

#endif  // ZENOTAR_SIM_ANSWERS_REQUEST_OPTIONS_H_
