// Pass details held to skyfield (python3-skyfield, its passes refined to
// 0.01 s) with PyEphem's Sun: azimuths at rise, top and set, and the
// seconds in which the satellite can be seen, the same on every path.

#include "sim/orbit/pass_details.h"

#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/sgp4_batch.h"
#include "sim/orbit/time_scales.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"
#include "tests/synthetic_catalogue.h"

namespace {

struct PassCase {
  const char* name;
  const char* one;
  const char* two;
  const char* first;
  double hours;
  Geodetic station;  ///< altitude in km
};

/// Holds the described passes of each case to the reference's, one to one.
void hold_to_skyfield(const std::vector<PassCase>& cases) {
  int visible_passes = 0;
  for (const PassCase& c : cases) {
    SCOPED_TRACE(c.name);
    Satellite s;
    std::string reason;
    ASSERT_TRUE(parse_element_set(c.one, c.two, &s, &reason)) << reason;
    double start;
    ASSERT_TRUE(parse_time(c.first, &start));
    double end = start + c.hours * 3600;
    PassSearch search = find_passes(s, c.station, start, end);
    describe_passes(s, c.station, 0, &search);
    std::vector<std::vector<double>> rows = number_rows(sky_reference_output(
        {"passes", c.one, c.two, std::to_string(c.station.lat), std::to_string(c.station.lon),
         std::to_string(c.station.alt * 1000), std::to_string(start), std::to_string(end)}));
    std::vector<Pass> whole;  // the reference lists passes that rise and set in the window
    for (const Pass& p : search.passes) {
      if (!p.cut_at_start && !p.cut_at_end)
        whole.push_back(p);
    }
    ASSERT_EQ(whole.size(), rows.size());
    ASSERT_FALSE(whole.empty());
    for (size_t i = 0; i < whole.size(); ++i) {
      const Pass& p = whole[i];
      const std::vector<double>& r = rows[i];
      ASSERT_EQ(r.size(), 9u);
      SCOPED_TRACE("pass rising at " + format_time(p.rise));
      // Times: both refined to 0.01 s on the same SGP4; 0.5 s allows for a
      // flat top, whose time is ill defined.
      EXPECT_NEAR(p.rise, r[0], 0.1);
      EXPECT_NEAR(p.top, r[1], 0.5);
      EXPECT_NEAR(p.set, r[2], 0.1);
      // Azimuths: where the times agree to 0.1 s, to 0.02 degree (the
      // satellite moves 0.1 degree a second at most near the horizon); at
      // the top, also what the azimuth turns in the half second allowed.
      EXPECT_NEAR(remainder(p.rise_az - r[3], 360), 0, 0.02);
      EXPECT_NEAR(remainder(p.top_az - r[4], 360), 0, 0.02 + r[8]);
      EXPECT_NEAR(remainder(p.set_az - r[5], 360), 0, 0.02);
      // Visible seconds: the reference counts whole seconds (1 s), and the
      // seconds near the shadow's edge or the twilight line may go either way.
      EXPECT_NEAR(p.visible, r[6], 1 + r[7]);
      visible_passes += p.visible > 0;
    }
  }
  EXPECT_GT(visible_passes, 0);
}

TEST(PassDetails, LowAndSunSynchronousOrbitsAgreeWithSkyfield) {
  hold_to_skyfield({
      {"ISS from Greenwich", ISS_2008_LINE1, ISS_2008_LINE2, "2008-09-20T12:25:40Z", 24,
       {51.4779, -0.0015, 0.046}},
      {"NOAA 19 from Sydney", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-12-28T00:00:00Z", 24,
       {-33.8688, 151.2093, 0.058}},
      {"NOAA 19 on the date line", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-06-21T00:00:00Z",
       24, {-17.5, -179.99, 0}},
  });
}

TEST(PassDetails, HighLatitudeAgreesWithSkyfield) {
  hold_to_skyfield({
      {"NOAA 19 from Svalbard", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-03-20T00:00:00Z", 12,
       {78.2232, 15.6267, 0.010}},
  });
}

TEST(PassDetails, MolniyaAgreesWithSkyfield) {
  hold_to_skyfield({
      {"Molniya from Fairbanks", MOLNIYA_2006_LINE1, MOLNIYA_2006_LINE2, "2006-06-25T00:00:00Z",
       48, {64.8378, -147.7164, 0.136}},
      {"Molniya from Sydney", MOLNIYA_2006_LINE1, MOLNIYA_2006_LINE2, "2006-06-25T00:00:00Z", 48,
       {-33.8688, 151.2093, 0.058}},
  });
}

TEST(PassDetails, MinimumElevationKeepsOnlyPassesThatReachIt) {
  Satellite s;
  std::string reason;
  ASSERT_TRUE(parse_element_set(NOAA19_2024_LINE1, NOAA19_2024_LINE2, &s, &reason));
  double start;
  ASSERT_TRUE(parse_time("2024-12-28T00:00:00Z", &start));
  PassSearch all = find_passes(s, GREENWICH, start, start + 86400), high = all;
  describe_passes(s, GREENWICH, 0, &all);
  describe_passes(s, GREENWICH, 30, &high);
  size_t reaching = 0;
  for (const Pass& p : all.passes)
    reaching += p.top_el >= 30;
  ASSERT_EQ(high.passes.size(), reaching);
  ASSERT_GT(reaching, 0u);
  ASSERT_LT(reaching, all.passes.size());
  for (const Pass& p : high.passes)
    EXPECT_GE(p.top_el, 30);
}

TEST(PassDetails, VisibleSecondsAreTheSameOnEveryPath) {
  // The samples of a near-Earth set are propagated in lanes where the
  // processor has them: the seconds must be the scalar path's, bit for bit.
  std::vector<Satellite> sets = public_mix_catalogue(300);
  double start = floor(sets[0].epoch) + 6 * 3600;
  std::vector<Pass> paths[3];
  const BatchPath order[3] = {BATCH_SCALAR, BATCH_AVX2, BATCH_AVX512};
  for (int k = 0; k < 3; ++k) {
    batch_force_path(order[k]);
    for (Geodetic station : {GREENWICH, Geodetic{-33.8688, 151.2093, 0.058}}) {
      for (const Satellite& s : sets) {
        PassSearch search = find_passes(s, station, start, start + 86400);
        describe_passes(s, station, 0, &search);
        paths[k].insert(paths[k].end(), search.passes.begin(), search.passes.end());
      }
    }
  }
  batch_force_path(BATCH_AVX512);
  size_t seen = 0;
  for (int k = 1; k < 3; ++k) {
    ASSERT_EQ(paths[k].size(), paths[0].size());
    for (size_t i = 0; i < paths[0].size(); ++i)
      ASSERT_EQ(paths[k][i].visible, paths[0][i].visible) << "pass rising at " << paths[0][i].rise;
  }
  for (const Pass& p : paths[0])
    seen += p.visible > 0 && p.visible < p.set - p.rise;  // a shadow or twilight edge inside
  EXPECT_GT(seen, 50u);
}

}  // namespace
