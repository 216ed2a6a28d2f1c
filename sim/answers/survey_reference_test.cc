// The printed answers held to the references nobody here wrote: PyEphem
// for the Sun and the Moon, skyfield for satellites. Each tolerance is what
// the line prints (half its last digit) and what the model allows, beside it.

#include <math.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/catalogue.h"
#include "sim/orbit/constants.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "tests/answers.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"
#include "tests/sim_process.h"

extern const char BUNDLED_CATALOGUE[];

namespace {

struct Station {
  const char* name;
  const char* option;  ///< as station= takes it
  double lat, lon, alt_m;
};

const Station STATIONS[] = {
    {"Greenwich", "51.4779,-0.0015,46", 51.4779, -0.0015, 46},
    {"Sydney", "-33.8688,151.2093,58", -33.8688, 151.2093, 58},
    {"Svalbard", "78.2232,15.6267,10", 78.2232, 15.6267, 10},
    {"date line", "-17.5,-179.99,0", -17.5, -179.99, 0},
};

std::vector<std::string> place(const Station& s) {
  return {std::to_string(s.lat), std::to_string(s.lon), std::to_string(s.alt_m)};
}

/// The lines of an answer without its end mark.
std::vector<std::string> lines_of(const World& world, const std::string& command, double now) {
  std::vector<std::string> lines = answer_of(world, command, now);
  if (!lines.empty())
    lines.pop_back();
  return lines;
}

TEST(SkyReference, AboveListsWhatSkyfieldSeesUp) {
  World world = world_of_catalogue(BUNDLED_CATALOGUE);
  std::string catalogue = temporary_file(BUNDLED_CATALOGUE);
  int compared = 0;
  for (const Station& s : STATIONS) {
    for (int hour = 0; hour < 24; hour += 3) {
      double t = time_of("2024-12-28T00:00:00Z") + hour * 3600 + 600;
      SCOPED_TRACE(std::string(s.name) + " at " + format_time(t));
      std::vector<std::string> args = {"above", catalogue};
      for (const std::string& p : place(s))
        args.push_back(p);
      args.push_back(std::to_string(t));
      std::map<int, std::vector<double>> reference;
      for (const std::vector<double>& row : number_rows(sky_reference_output(args)))
        reference[static_cast<int>(row[0])] = row;
      std::vector<std::string> lines = lines_of(
          world, "ZENOTAR ABOVE at=" + format_time(t) + " station=" + s.option, t);
      std::map<int, bool> listed;
      double previous_el = 90;
      for (const std::string& line : lines) {
        if (line.compare(0, 3, "no ") == 0)
          continue;
        auto f = fields_of(line);
        int sat = static_cast<int>(number_field(f, "sat"));
        listed[sat] = true;
        ASSERT_EQ(reference.count(sat), 1u) << line;
        const std::vector<double>& r = reference[sat];
        double el = number_field(f, "el");
        EXPECT_LE(el, previous_el);  // highest first
        previous_el = el;
        // Printed to 0.1 degree, 0.1 km, 0.001 km/s; the values agree to
        // 0.001 degree, 1 m and 1 mm/s.
        EXPECT_NEAR(remainder(number_field(f, "az") - r[1], 360) * cos(r[2] * DEG), 0, 0.051);
        EXPECT_NEAR(el, r[2], 0.051);
        EXPECT_NEAR(number_field(f, "range"), r[3], 0.051);
        EXPECT_NEAR(number_field(f, "rate"), r[4], 0.0005 + 1e-6);
        if (fabs(r[5]) > 10) {  // 10 km from the shadow's edge: either side is fair
          EXPECT_EQ(f["lit"], r[5] >= 0 ? "yes" : "no") << line;
        }
        ++compared;
      }
      // Nothing up is left out, bar what lies within 0.001 degree of the horizon.
      for (const auto& [sat, r] : reference) {
        if (r[2] > 0.001) {
          EXPECT_TRUE(listed[sat]) << sat << " is up at " << r[2];
        }
      }
    }
  }
  EXPECT_GT(compared, 10);
  unlink(catalogue.c_str());
}

TEST(SkyReference, NextListsWhatSkyfieldFindsInOrder) {
  World world = world_of_catalogue(BUNDLED_CATALOGUE);
  std::string catalogue = temporary_file(BUNDLED_CATALOGUE);
  for (const Station& s : {STATIONS[1], STATIONS[2]}) {
    SCOPED_TRACE(s.name);
    double start = time_of("2024-12-28T00:00:00Z"), end = start + 12 * 3600;
    std::vector<std::string> args = {"next", catalogue};
    for (const std::string& p : place(s))
      args.push_back(p);
    args.push_back(std::to_string(start));
    args.push_back(std::to_string(end));
    std::vector<std::vector<double>> reference = number_rows(sky_reference_output(args));
    std::stable_sort(reference.begin(), reference.end(),
                     [](const std::vector<double>& a, const std::vector<double>& b) { return a[1] < b[1]; });
    std::vector<std::string> lines = lines_of(
        world, "ZENOTAR NEXT 12 at=2024-12-28T00:00:00Z station=" + std::string(s.option), start);
    std::vector<std::map<std::string, std::string>> whole;  // the reference has no cut passes
    for (const std::string& line : lines) {
      auto f = fields_of(line);
      if (f.count("rise") && f.count("set"))
        whole.push_back(f);
    }
    ASSERT_EQ(whole.size(), reference.size());
    ASSERT_GT(whole.size(), 5u);
    for (size_t i = 0; i < whole.size(); ++i) {
      auto& f = whole[i];
      const std::vector<double>& r = reference[i];  // sat rise top set azimuths visible borderline turn
      SCOPED_TRACE(f["sat"] + " rising at " + f["rise"]);
      EXPECT_EQ(number_field(f, "sat"), r[0]);
      // Times printed to the second (0.5 s), found to 0.01 s on both sides;
      // a flat top's time is ill defined by another 0.5 s.
      EXPECT_NEAR(time_of(f["rise"]), r[1], 0.51);
      EXPECT_NEAR(time_of(f["max"]), r[2], 1.0);
      EXPECT_NEAR(time_of(f["set"]), r[3], 0.51);
      EXPECT_NEAR(number_field(f, "duration"), r[3] - r[1], 1.01);
      // Azimuths printed to 0.1 degree (0.05), found within 0.02; at the top,
      // also what the azimuth turns in the second allowed.
      EXPECT_NEAR(remainder(number_field(f, "rise_az") - r[4], 360), 0, 0.07);
      EXPECT_NEAR(remainder(number_field(f, "max_az") - r[5], 360), 0, 0.07 + r[9]);
      EXPECT_NEAR(remainder(number_field(f, "set_az") - r[6], 360), 0, 0.07);
      // Visible seconds: whole seconds on both sides, and the borderline ones.
      EXPECT_NEAR(number_field(f, "visible"), r[7], 1.5 + r[8]);
    }
  }
  unlink(catalogue.c_str());
}

TEST(SkyReference, DopplerToTheHertzOverEveryOrbitKind) {
  World world = world_of_catalogue("ISS\n" ISS_2008_LINE1 "\n" ISS_2008_LINE2 "\nNOAA 19\n" NOAA19_2024_LINE1
                         "\n" NOAA19_2024_LINE2 "\nMOLNIYA\n" MOLNIYA_2006_LINE1 "\n" MOLNIYA_2006_LINE2
                         "\nGEO\n" GEO_2006_LINE1 "\n" GEO_2006_LINE2 "\n");
  const struct {
    const char* one;
    const char* two;
    const char* at;
    const Station& station;
    double mhz;
  } cases[] = {
      {ISS_2008_LINE1, ISS_2008_LINE2, "2008-09-20T12:25:40Z", STATIONS[0], 437.8},
      {NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-12-28T00:00:00Z", STATIONS[2], 137.1},
      {NOAA19_2024_LINE1, NOAA19_2024_LINE2, "2024-12-28T00:00:00Z", STATIONS[3], 1698},
      {MOLNIYA_2006_LINE1, MOLNIYA_2006_LINE2, "2006-06-25T00:00:00Z", STATIONS[1], 10450},
      {GEO_2006_LINE1, GEO_2006_LINE2, "2006-06-26T00:00:00Z", STATIONS[0], 145.9},
  };
  for (const auto& c : cases) {
    std::string sat = std::string(c.one).substr(2, 5);
    SCOPED_TRACE(sat + " from " + c.station.name);
    std::vector<std::string> lines = lines_of(
        world, "ZENOTAR DOPPLER " + sat + " " + std::to_string(c.mhz) + " 12 613 at=" + c.at +
                   " station=" + c.station.option, 0);
    ASSERT_EQ(lines.size(), 12u);
    std::vector<std::string> args = {"look", c.one, c.two};
    for (const std::string& p : place(c.station))
      args.push_back(p);
    for (const std::string& line : lines)
      args.push_back(std::to_string(time_of(fields_of(line)["time"])));
    std::vector<std::vector<double>> reference = number_rows(sky_reference_output(args));
    ASSERT_GE(reference.size(), 12u);
    for (size_t i = 0; i < 12; ++i) {
      auto f = fields_of(lines[i]);
      double rate = reference[i][4], factor = 1 - rate / 299792.458;
      // The rate printed to 1 mm/s (0.5) agrees to 1 mm/s; rx and tx printed
      // to the hertz (0.5 Hz) and 1 mm/s is 0.04 Hz at 10 GHz.
      EXPECT_NEAR(number_field(f, "rate"), rate, 1.5e-6) << lines[i];
      EXPECT_NEAR(number_field(f, "rx_mhz"), c.mhz * factor, 0.6e-6) << lines[i];
      EXPECT_NEAR(number_field(f, "tx_mhz"), c.mhz / factor, 0.6e-6) << lines[i];
      EXPECT_NEAR(number_field(f, "shift_hz"), (c.mhz * factor - c.mhz) * 1e6, 0.6) << lines[i];
    }
  }
}

TEST(SkyReference, SunAndMoonLinesAgreeWithPyEphem) {
  World world = world_of_catalogue(BUNDLED_CATALOGUE);
  for (const Station& s : STATIONS) {
    for (const char* body : {"sun", "moon"}) {
      SCOPED_TRACE(std::string(body) + " from " + s.name);
      std::vector<std::string> lines = lines_of(
          world, std::string("ZENOTAR ") + (body[0] == 's' ? "SUN" : "MOON") +
                     " 8 10800 at=2024-12-28T09:31:00Z station=" + s.option, 0);
      ASSERT_EQ(lines.size(), 8u);
      std::vector<std::string> args = {"body", body};
      for (const std::string& p : place(s))
        args.push_back(p);
      for (const std::string& line : lines)
        args.push_back(std::to_string(time_of(fields_of(line)["time"])));
      std::vector<std::vector<double>> reference = number_rows(sky_reference_output(args));
      ASSERT_GE(reference.size(), 8u);
      for (size_t i = 0; i < 8; ++i) {
        auto f = fields_of(lines[i]);
        const std::vector<double>& r = reference[i];
        // 0.01 degree for the Sun, 0.02 for the Moon, each angle printed to
        // 0.01 (0.005); the range to the km (0.5) beside 1,000 km and 10 km.
        double degrees = body[0] == 's' ? 0.01 : 0.02, km = body[0] == 's' ? 1000 : 10;
        EXPECT_NEAR(remainder(number_field(f, "az") - r[1], 360) * cos(r[2] * DEG), 0,
                    degrees + 0.005) << lines[i];
        EXPECT_NEAR(number_field(f, "el"), r[2], degrees + 0.005) << lines[i];
        EXPECT_NEAR(number_field(f, "range"), r[3], km + 0.5) << lines[i];
      }
    }
  }
}

}  // namespace
