// Catalogues of element sets in every form they are served in: two- and
// three-line sets, and the Orbit Mean-elements Message as CSV, XML, JSON and
// KVN, told apart by their content. Each set stands on its own: an unusable
// one is skipped, with its line and the reason.
#ifndef ZENOTAR_SIM_ORBIT_CATALOGUE_H_
#define ZENOTAR_SIM_ORBIT_CATALOGUE_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "sim/orbit/satellite.h"

/// A set that was not used: the line where it begins (or where the fault
/// lies), and why.
struct SkippedSet {
  size_t line;
  std::string reason;
};

/// What a catalogue's text gave.
struct CatalogueRead {
  const char* form = "";  ///< "two-line", "OMM CSV", "OMM XML", "OMM JSON" or "OMM KVN"
  std::vector<Satellite> satellites;
  std::vector<SkippedSet> skipped;
};

/// Reads every set of text, whatever its form.
CatalogueRead read_catalogue(const std::string& text);

/// Keeps one satellite per catalogue number, the one of the newest epoch,
/// where each number first stood; returns how many were superseded.
size_t keep_newest(std::vector<Satellite>* satellites);

/// Reads text whole, for a catalogue that must load: false with "FILE:LINE:
/// reason" of the first skipped set, or "FILE: no element sets", when a set
/// was skipped or none was found.
bool parse_catalogue(const std::string& text, const std::string& file,
                     std::vector<Satellite>* satellites, std::string* error);

#endif  // ZENOTAR_SIM_ORBIT_CATALOGUE_H_
