// What a station sees of a satellite besides its place, held to skyfield
// (python3-skyfield) with PyEphem's Sun: the range rate and sunlight, over
// low, sun-synchronous, Molniya and geostationary orbits and stations in
// both hemispheres, near the pole and on the date line.

#include "sim/orbit/sunlight.h"

#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/sky.h"
#include "sim/orbit/time_scales.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"

namespace {

struct LookCase {
  const char* name;
  const char* one;
  const char* two;
  const char* first;  ///< the first time; then every step seconds, 40 times
  double step;
  Geodetic station;   ///< altitude in km
};

const LookCase CASES[] = {
    {"ISS from Greenwich", ISS_2008_LINE1, ISS_2008_LINE2, "2008-09-20T12:25:40Z", 137,
     {51.4779, -0.0015, 0.046}},
    {"NOAA 19 from Sydney", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-12-28T00:00:00Z", 311,
     {-33.8688, 151.2093, 0.058}},
    {"NOAA 19 from Svalbard", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-12-28T00:00:00Z", 97,
     {78.2232, 15.6267, 0.010}},
    {"NOAA 19 on the date line", NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-06-21T00:00:00Z", 401,
     {-17.5, -179.99, 0}},
    {"Molniya from Fairbanks", MOLNIYA_2006_LINE1, MOLNIYA_2006_LINE2, "2006-06-25T00:00:00Z", 1100,
     {64.8378, -147.7164, 0.136}},
    {"geostationary from Quito", GEO_2006_LINE1, GEO_2006_LINE2, "2006-03-20T00:00:00Z", 2161,
     {-0.1807, -78.4678, 2.85}},
};

Satellite satellite_of(const LookCase& c) {
  Satellite s;
  std::string reason;
  EXPECT_TRUE(parse_element_set(c.one, c.two, &s, &reason)) << reason;
  return s;
}

TEST(Sunlight, RangeRateAndSunlightAgreeWithSkyfield) {
  int lit = 0, dark = 0;
  for (const LookCase& c : CASES) {
    SCOPED_TRACE(c.name);
    Satellite s = satellite_of(c);
    double start;
    ASSERT_TRUE(parse_time(c.first, &start));
    std::vector<std::string> args = {"look", c.one, c.two, std::to_string(c.station.lat),
                                     std::to_string(c.station.lon),
                                     std::to_string(c.station.alt * 1000)};
    for (int i = 0; i < 40; ++i)
      args.push_back(std::to_string(start + i * c.step));
    std::vector<std::vector<double>> rows = number_rows(sky_reference_output(args));
    ASSERT_GE(rows.size(), 40u);
    for (size_t i = 0; i < 40; ++i) {
      ASSERT_EQ(rows[i].size(), 7u);
      double t = rows[i][0];
      Position p;
      ASSERT_EQ(locate(s, c.station, t, &p), SGP4_OK);
      SCOPED_TRACE(format_time(t));
      // Look angles and range: the same SGP4 and sidereal time on both
      // sides; what differs is the rounding of frame rotations (1e-4 degree).
      EXPECT_NEAR(remainder(p.look.az - rows[i][1], 360) * cos(rows[i][2] * DEG), 0, 1e-3);
      EXPECT_NEAR(p.look.el, rows[i][2], 1e-3);
      EXPECT_NEAR(p.look.range, rows[i][3], 1e-3);
      // Range rate to the mm/s DOPPLER prints: both difference SGP4's own
      // velocity, in frames whose rotation rates differ by 1e-7.
      EXPECT_NEAR(p.rate, rows[i][4], 1e-6);
      // Sunlight agrees wherever the shadow's edge is more than 10 km away:
      // the two Suns differ by 1" (35 m at the Moon's distance, a few
      // metres at a satellite's), the Earth's radius is the same.
      double margin = rows[i][5];
      if (fabs(margin) > 10) {
        EXPECT_EQ(p.lit, margin >= 0) << "shadow margin " << margin << " km";
        (margin >= 0 ? lit : dark) += 1;
      }
      // The margin itself within 5 km: the Sun here is apparent (20" of
      // aberration: 4 km at geostationary distance), PyEphem's astrometric.
      EXPECT_NEAR(shadow_margin(p.ecef, sun_position(t)), margin, 5);
    }
  }
  EXPECT_GT(lit, 20);  // both kinds were seen
  EXPECT_GT(dark, 20);
}

TEST(Sunlight, TheSegmentToTheSunDecides) {
  Vec3 sun = {1.5e8, 0, 0};
  const struct {
    const char* name;
    Vec3 satellite;
    bool lit;
  } cases[] = {
      {"between the Earth and the Sun", {7000, 0, 0}, true},
      {"behind the Earth", {-7000, 0, 0}, false},
      {"behind, beside the shadow", {-7000, 6400, 0}, true},
      {"behind, inside the shadow's edge", {-7000, 6370, 0}, false},
      {"above a pole", {0, 0, 7000}, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sunlit(c.satellite, sun), c.lit) << c.name;
}

}  // namespace
