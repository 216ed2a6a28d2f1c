// Passes against the reference: python3-sgp4 positions seen from the same
// station in the same frames, sampled and refined on their own.

#include "sim/orbit/passes.h"

#include <math.h>
#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"

namespace {

struct Event {
  std::string kind;  ///< rise, max or set
  double time;
};

// A line pair that fails to parse records a test failure but still returns the Satellite, so the
// case runs on and its later checks fail too.
Satellite satellite_of(const std::string& one, const std::string& two) {
  Satellite s;
  std::string reason;
  EXPECT_TRUE(parse_element_set(one, two, &s, &reason)) << reason;
  return s;
}

/// A time as the answers show it: to the nearest second.
double shown(double t) {
  // Rounds half up, so 12.5 becomes 13 and 12.4 becomes 12.
  return floor(t + 0.5);
}

/// Our passes as events: rise and set where they are crossings, max of whole passes.
std::vector<Event> our_events(const PassSearch& found) {
  // Each pass gives its events in rise, max, set order, the order in which the reference lists
  // them, so the two lists can be compared index by index.
  std::vector<Event> events;
  for (const Pass& pass : found.passes) {
    // The rise of a pass cut at the start is the window's edge, not a horizon crossing, so it has
    // no counterpart in the reference; the same holds for the set of a pass cut at the end.
    if (!pass.cut_at_start)
      events.push_back({"rise", shown(pass.rise)});
    // Only a whole pass gives a max event; the top of a cut pass may lie at the window's edge.
    if (!pass.cut_at_start && !pass.cut_at_end)
      events.push_back({"max", shown(pass.top)});
    if (!pass.cut_at_end)
      events.push_back({"set", shown(pass.set)});
  }
  return events;
}

std::vector<Event> reference_events(const std::string& one, const std::string& two,
                                    Geodetic station, double start, double end) {
  // With %.10g, ten significant digits carry a present-day Unix time such as 1735272000 to the
  // whole second, and 32 bytes hold any such number.
  char numbers[5][32];
  double values[5] = {station.lat, station.lon, station.alt, start, end};
  std::vector<std::string> args = {"passes", one, two};
  for (int i = 0; i < 5; ++i) {
    snprintf(numbers[i], sizeof numbers[i], "%.10g", values[i]);
    args.push_back(numbers[i]);
  }
  std::istringstream text(reference_output(args));
  std::vector<Event> events;
  std::string kind;
  double time;
  for (std::string line; std::getline(text, line);) {
    std::istringstream words(line);
    // A line that does not begin with a word and a number adds no event.
    if (words >> kind >> time)
      events.push_back({kind, time});
  }
  return events;
}

struct PassCase {
  const char* name;
  const char* one;
  const char* two;
  Geodetic station;
  const char* start;
  double hours;
};

// Each case must give the same number of events as the reference, of the same kinds in the same
// order, each within one second once ours is rounded.
TEST(Passes, WithinASecondOfTheReference) {
  const PassCase cases[] = {
      {"ISS 2008, Greenwich",
       ISS_2008_LINE1,
       ISS_2008_LINE2,
       GREENWICH, "2008-09-20T12:25:40Z", 48},
      {"NOAA 19, far north",
       "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992",
       "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028",
       {69.65, 18.96, 0.1}, "2024-12-28T04:00:00Z", 24},
      {"AKEBONO, eccentric",
       "1 19822U 89016A   19331.07700297  .00016037  93960-6  28103-3 0  9992",
       "2 19822  75.0289 316.1359 1764871 261.4338  78.3806 12.01292738 15108",
       {-33.9, 18.4, 0.0}, "2019-11-27T02:00:00Z", 48},
      {"MOLNIYA 1-83, half-day resonance",
       "1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
       "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880",
       {55.75, 37.62, 0.15}, "2006-06-25T00:00:00Z", 72},
  };
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Satellite s = satellite_of(c.one, c.two);
    double start;
    ASSERT_TRUE(parse_time(c.start, &start));
    double end = start + c.hours * 3600;
    std::vector<Event> ours = our_events(find_passes(s, c.station, start, end));
    std::vector<Event> theirs = reference_events(c.one, c.two, c.station, start, end);
    // An empty reference list would make the comparison below pass with nothing checked.
    ASSERT_FALSE(theirs.empty());
    // This is an assertion rather than an expectation, because the loop below indexes both lists
    // up to ours.size().
    ASSERT_EQ(ours.size(), theirs.size());
    for (size_t i = 0; i < ours.size(); ++i) {
      EXPECT_EQ(ours[i].kind, theirs[i].kind);
      EXPECT_NEAR(ours[i].time, theirs[i].time, 1.0) << ours[i].kind << " " << format_time(ours[i].time);
    }
  }
}

// A set that is up for the whole week gives one pass cut at both ends, and only such a pass has
// its bottom filled in.
TEST(Passes, AGeostationarySatelliteUpAllTheTimeSaysSo) {
  // ITALSAT 2 sat over 151 E in 2006 and never left the sky of Sydney.
  Satellite s = satellite_of("1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                             "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119");
  double start = s.epoch;
  PassSearch found = find_passes(s, {-33.87, 151.21, 0.05}, start, start + 168 * 3600);
  ASSERT_EQ(found.passes.size(), 1u);
  EXPECT_EQ(found.error, SGP4_OK);
  EXPECT_FALSE(found.gave_up);
  const Pass& pass = found.passes[0];
  EXPECT_TRUE(pass.cut_at_start && pass.cut_at_end);
  // When the satellite is up at the start, find_passes takes rise from the first sample at start.
  EXPECT_EQ(format_time(shown(pass.rise)), format_time(start));
  EXPECT_EQ(format_time(shown(pass.set)), format_time(start + 168 * 3600));
  EXPECT_GT(pass.bottom_el, 20);
  EXPECT_LT(pass.bottom_el, pass.top_el);
  EXPECT_LT(pass.top_el - pass.bottom_el, 20);
  // The long steps taken far above the horizon keep a week of this orbit under 2000 propagations.
  EXPECT_LT(found.propagations, 2000);
}

TEST(Passes, APassCutByTheWindowSaysSo) {
  Satellite s = satellite_of(ISS_2008_LINE1,
                             ISS_2008_LINE2);
  double start = s.epoch;
  std::vector<Pass> day = find_passes(s, GREENWICH, start, start + 86400).passes;
  ASSERT_GE(day.size(), 2u);
  ASSERT_FALSE(day[0].cut_at_start || day[0].cut_at_end);
  // The first pass of the day is asserted whole, so its rise and set are true crossings and can be
  // compared below.
  double rise = shown(day[0].rise), set = shown(day[0].set);
  // A window that opens during the pass, and one that closes during it.
  std::vector<Pass> late = find_passes(s, GREENWICH, rise + 60, rise + 3600).passes;
  ASSERT_FALSE(late.empty());
  EXPECT_TRUE(late[0].cut_at_start);
  EXPECT_EQ(format_time(shown(late[0].rise)), format_time(rise + 60));
  EXPECT_FALSE(late[0].cut_at_end);
  EXPECT_EQ(shown(late[0].set), set);
  // The window closes 60 s after rise: rise stays the crossing, and set becomes the window's end.
  std::vector<Pass> early = find_passes(s, GREENWICH, rise - 600, rise + 60).passes;
  ASSERT_EQ(early.size(), 1u);
  EXPECT_FALSE(early[0].cut_at_start);
  EXPECT_EQ(shown(early[0].rise), rise);
  EXPECT_TRUE(early[0].cut_at_end);
  EXPECT_EQ(format_time(shown(early[0].set)), format_time(rise + 60));
}

TEST(Passes, ADecayedSatelliteEndsWithItsError) {
  Satellite s = satellite_of("1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534",
                             "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708");
  PassSearch found = find_passes(s, {0, 0, 0}, s.epoch, s.epoch + 24 * 3600);
  EXPECT_EQ(found.error, SGP4_DECAYED);
  double at = found.error_time;
  // find_passes bisects between the last good time and the failed sample and rounds the failure
  // time up with ceil, so error_time is a whole second.
  EXPECT_EQ(at, floor(at));  // to the second
  EXPECT_GT(at, s.epoch + 50 * 60);  // the verification run still has it at 50 minutes
  EXPECT_LT(at, s.epoch + 60 * 60);  // and not at 55
}

}  // namespace
