// Fuzz target: a catalogue file in any form. Whatever the bytes, reading
// ends, every set made is within its ranges and named printably, and every
// skipped set has a line within the text and a reason.

#include <ctype.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

#include <algorithm>
#include <string>

#include "fuzz/check.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  CatalogueRead read = read_catalogue(text);
  // XML counts a lone CR as a line end too.
  size_t lines = 1 + static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                                         std::count(text.begin(), text.end(), '\r'));
  for (const SkippedSet& s : read.skipped) {
    check(s.line >= 1 && s.line <= lines);
    check(!s.reason.empty() && s.reason.size() < 200);
  }
  for (const Satellite& s : read.satellites) {
    check(s.catalog > 0 && s.catalog <= 999999999);
    check(s.name.size() <= 64);
    for (char c : s.name)
      check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
    const MeanElements& e = s.model.elements;
    check(e.eccentricity >= 0 && e.eccentricity < 1);
    check(e.mean_motion > 0 && isfinite(e.mean_motion));
    check(isfinite(s.epoch) && s.epoch_second >= 0 && s.epoch_second < 86400);
  }
  keep_newest(&read.satellites);
  return 0;
}
