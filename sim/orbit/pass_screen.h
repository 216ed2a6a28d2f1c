// Which satellites may pass over a station high enough within a window: the
// sets that cannot are ruled out before any pass search, first by their
// orbit alone, then by a scan of the catalogue in batches at a step whose
// bound cannot miss a pass. The others get the pass search itself.
#ifndef ZENOTAR_SIM_ORBIT_PASS_SCREEN_H_
#define ZENOTAR_SIM_ORBIT_PASS_SCREEN_H_

#include <vector>

#include "sim/orbit/frames.h"
#include "sim/orbit/sgp4_batch.h"

/// What the screen says of a set.
enum ScreenVerdict : char {
  SCREEN_SEARCH = 0,       ///< it may reach min_el: search its passes
  SCREEN_OUT_OF_REACH = 1, ///< its orbit never comes within sight at min_el
  SCREEN_SCANNED_OUT = 2,  ///< the scan shows it stays below min_el all the window
};

/// Seconds between two samples of the scan.
inline constexpr double SCAN_STEP = 600;

/// True when the orbit alone keeps the satellite below min_el (degrees) at
/// the station for the next two days: the latitudes it reaches are too far.
bool out_of_reach(const Satellite& satellite, Geodetic station, double min_el);

/// Sets verdicts[slot] (sized batch.slots) for slots [begin, end) of batch
/// over [start, stop]; states is scratch. Only sets in vector lanes are
/// scanned, and none on the scalar path: there the search costs no more.
void screen_slots(const std::vector<Satellite>& satellites, const Sgp4Batch& batch,
                  Geodetic station, double start, double stop, double min_el, size_t begin,
                  size_t end, std::vector<char>* verdicts, BatchStates* states);

#endif  // ZENOTAR_SIM_ORBIT_PASS_SCREEN_H_
