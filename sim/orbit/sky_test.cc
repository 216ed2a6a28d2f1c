// The Sun and the Moon held to PyEphem (python3-ephem), from stations in
// both hemispheres, near the pole and on the date line, over the years.

#include "sim/orbit/sky.h"

#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/constants.h"
#include "sim/orbit/time_scales.h"
#include "tests/reference.h"

namespace {

struct Station {
  const char* name;
  double lat, lon, alt_m;
};

const Station STATIONS[] = {
    {"Greenwich", 51.4779, -0.0015, 46},   {"Sydney", -33.8688, 151.2093, 58},
    {"Svalbard", 78.2232, 15.6267, 10},    {"date line, Fiji", -17.5, -179.99, 0},
    {"Fairbanks", 64.8378, -147.7164, 136}, {"Quito", -0.1807, -78.4678, 2850},
};

/// The angle between two directions given as azimuth and elevation, degrees.
double separation(double az1, double el1, double az2, double el2) {
  double c = sin(el1 * DEG) * sin(el2 * DEG) + cos(el1 * DEG) * cos(el2 * DEG) * cos((az1 - az2) * DEG);
  return acos(fmin(1, c)) / DEG;
}

struct BodyCase {
  const char* body;
  Vec3 (*position)(double time);
  double degrees;  ///< the direction's tolerance
  double km;       ///< the range's tolerance
};

/// Every station at six times four hours apart from each of first_times.
void hold_to_pyephem(const BodyCase& c, const std::vector<const char*>& first_times,
                     const char* ut1_utc = "0") {
  for (const Station& s : STATIONS) {
    for (const char* first : first_times) {
      SCOPED_TRACE(std::string(c.body) + " from " + s.name + " from " + first);
      double start;
      ASSERT_TRUE(parse_time(first, &start));
      std::vector<std::string> args = {"--ut1-utc", ut1_utc, "body", c.body, std::to_string(s.lat),
                                       std::to_string(s.lon), std::to_string(s.alt_m)};
      for (int i = 0; i < 6; ++i)
        args.push_back(std::to_string(start + i * 14400.0));
      std::vector<std::vector<double>> rows = number_rows(sky_reference_output(args));
      ASSERT_GE(rows.size(), 6u);
      Geodetic station = {s.lat, s.lon, s.alt_m / 1000};
      for (size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(rows[i].size(), 4u);
        LookAngles look = look_angles(station, c.position(rows[i][0]));
        EXPECT_LE(separation(look.az, look.el, rows[i][1], rows[i][2]), c.degrees)
            << format_time(rows[i][0]) << " az " << look.az << " el " << look.el;
        EXPECT_NEAR(look.range, rows[i][3], c.km) << format_time(rows[i][0]);
      }
    }
  }
}

// The Sun within 0.01 degree: the series is good to about 1", PyEphem's
// (full VSOP87) to better, and both apply nutation, aberration and
// parallax. Its distance within 1,000 km: the series' cut terms.
const BodyCase SUN = {"sun", sun_position, 0.01, 1000};
// The Moon within 0.02 degree, its parallax of up to a degree included: the
// series is good to 10", and PyEphem's delta T differs from the leap
// seconds by a few seconds (0.5" each). Its distance within 10 km.
const BodyCase MOON = {"moon", moon_position, 0.02, 10};
// Years with leap seconds known: later ones are unknown to both sides alike.
const std::vector<const char*> YEARS = {"1975-03-20T00:00:00Z", "1999-12-31T22:00:00Z",
                                        "2008-09-20T12:25:40Z", "2024-12-28T09:31:00Z"};

TEST(Sky, TheSunAgreesWithPyEphem) {
  hold_to_pyephem(SUN, YEARS);
}

TEST(Sky, TheMoonAgreesWithPyEphem) {
  hold_to_pyephem(MOON, YEARS);
}

TEST(Sky, UT1MinusUTCTurnsTheEarthAndNotTheSky) {
  set_ut1_minus_utc(0.7);
  hold_to_pyephem(SUN, {"2024-12-28T09:31:00Z"}, "0.7");
  hold_to_pyephem(MOON, {"2024-12-28T09:31:00Z"}, "0.7");
  set_ut1_minus_utc(0);
  // 0.7 s of the Earth's turn moves the Sun by 0.7 s of its daily motion.
  double t;
  ASSERT_TRUE(parse_time("2024-06-21T12:00:00Z", &t));
  Geodetic equator = {0, 0, 0};
  LookAngles plain = look_angles(equator, sun_position(t));
  set_ut1_minus_utc(0.7);
  LookAngles turned = look_angles(equator, sun_position(t));
  set_ut1_minus_utc(0);
  EXPECT_NEAR(separation(plain.az, plain.el, turned.az, turned.el), 0.7 * 360 / 86164.1 * cos(23.44 * DEG), 2e-4);
}

TEST(Sky, TerrestrialTimeFollowsTheLeapSeconds) {
  const struct {
    const char* time;
    double seconds;
  } cases[] = {{"1960-01-01T00:00:00Z", 33.1}, {"1972-01-01T00:00:00Z", 42.184},
               {"1999-01-01T00:00:00Z", 64.184}, {"2016-12-31T23:59:59Z", 68.184},
               {"2017-01-01T00:00:00Z", 69.184}, {"2100-12-31T00:00:00Z", 69.184}};
  for (const auto& c : cases) {
    double t;
    ASSERT_TRUE(parse_time(c.time, &t));
    EXPECT_NEAR(tt_minus_utc(t), c.seconds, 0.5) << c.time;
  }
}

}  // namespace
