// The screen before the pass search: what it rules out by the orbit alone,
// and that nothing it rules out, by the orbit or by the scan, has a pass
// that reaches min_el.

#include "sim/orbit/pass_screen.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/passes.h"
#include "tests/synthetic_catalogue.h"

namespace {

Satellite from_lines(const char* one, const char* two) {
  Satellite s;
  std::string reason;
  EXPECT_TRUE(parse_element_set(one, two, &s, &reason)) << reason;
  return s;
}

const char* const ISS_1 = "1 25544U 98067A   24363.50000000  .00020000  00000-0  36000-3 0  9990";
const char* const ISS_2 = "2 25544  51.6400 100.0000 0005000  90.0000 270.0000 15.50000000 10001";
const char* const GEO_1 = "1 24208U 96044A   24363.50000000 -.00000094  00000-0  10000-3 0  9993";
const char* const GEO_2 = "2 24208   0.0500  80.0121 0002664 311.0977  48.3000  1.00270000 36110";
const char* const SSO_1 = "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992";
const char* const SSO_2 = "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028";

TEST(Screen, RulesOutByTheOrbitOnlyWhatCannotComeIntoSight) {
  struct Case {
    const char *one, *two;
    Geodetic station;
    double min_el;
    bool out;
  };
  const Case CASES[] = {
      {ISS_1, ISS_2, {78.2, 15.6, 0.5}, 10, true},    // too far north for 51.6 degrees
      {ISS_1, ISS_2, {78.2, 15.6, 0.5}, 0, false},    // but it is seen low on the horizon
      {ISS_1, ISS_2, GREENWICH, 45, false},
      {ISS_1, ISS_2, {-89.9, 0, 2.8}, 0, true},       // the South Pole
      {GEO_1, GEO_2, {85, 0, 0}, 10, true},           // a geostationary set from the Arctic
      {GEO_1, GEO_2, GREENWICH, 10, false},
      {GEO_1, GEO_2, {-70, 0, 0}, 10, false},
      {SSO_1, SSO_2, {-89.9, 0, 2.8}, 30, false},     // a polar orbit passes near the pole
      {SSO_1, SSO_2, {-89.9, 0, 2.8}, 80, true},      // but 9 degrees from it, never at 80
  };
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::string(c.two) + " from " + std::to_string(c.station.lat) + " at " +
                 std::to_string(c.min_el));
    EXPECT_EQ(out_of_reach(from_lines(c.one, c.two), c.station, c.min_el), c.out);
  }
}

TEST(Screen, NothingRuledOutHasAPassThatReachesMinEl) {
  std::vector<Satellite> satellites = public_mix_catalogue(1200);
  std::vector<Satellite> spread = spread_catalogue(400);
  satellites.insert(satellites.end(), spread.begin(), spread.end());
  Sgp4Batch batch;
  batch_prepare(satellites, &batch);
  struct Case {
    Geodetic station;
    double hours, min_el;
  };
  const Case CASES[] = {{GREENWICH, 24, 10}, {{78.2, 15.6, 0.5}, 12, 0}, {{-33.9, 18.4, 0}, 48, 30}};
  double start = satellites[0].epoch + 5000;
  for (const Case& c : CASES) {
    SCOPED_TRACE(std::to_string(c.station.lat) + " " + std::to_string(c.min_el));
    std::vector<char> verdicts(batch.slots, SCREEN_SEARCH);
    BatchStates states;
    double stop = start + c.hours * 3600;
    screen_slots(satellites, batch, c.station, start, stop, c.min_el, 0, batch.slots, &verdicts,
                 &states);
    size_t out = 0, searched = 0;
    for (size_t slot = 0; slot < batch.slots; ++slot) {
      int i = batch.satellite[slot];
      if (i < 0)
        continue;
      if (verdicts[slot] == SCREEN_SEARCH) {
        ++searched;
        continue;
      }
      ++out;
      const Satellite& s = satellites[static_cast<size_t>(i)];
      PassSearch search = find_passes(s, c.station, start, stop);
      describe_passes(s, c.station, c.min_el, &search);
      EXPECT_TRUE(search.passes.empty()) << "set " << s.catalog << " ruled out ("
                                          << static_cast<int>(verdicts[slot]) << ")";
    }
    EXPECT_GT(out, 10u);       // the screen did rule sets out
    EXPECT_GT(searched, 100u); // and kept those that pass
  }
}

}  // namespace
