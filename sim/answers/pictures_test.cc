// The pictures: where the projections put a point, the braille read back dot
// by dot, a pass's path and a ground track held to python3-skyfield, and the
// footprint around a pole.

#include <math.h>
#include <stdlib.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/answers/canvas.h"
#include "sim/answers/sky_plot.h"
#include "sim/answers/world_map.h"
#include "sim/orbit/time_scales.h"
#include "tests/picture_testing.h"
#include "tests/reference.h"

namespace {

TEST(Pictures, WhereTheProjectionsPutAPoint) {
  const struct {
    const char* name;
    double az, el;
    int x, y;
  } sky[] = {{"zenith", 123, 90, 41, 42},  {"north", 0, 0, 41, 2},     {"east", 90, 0, 81, 42},
             {"south", 180, 0, 41, 82},   {"west", 270, 0, 1, 42},    {"30 up in the north", 0, 30, 41, 15}};
  for (const auto& c : sky) {
    Dot d = sky_dot(c.az, c.el);
    EXPECT_EQ(d.x, c.x) << c.name;
    EXPECT_EQ(d.y, c.y) << c.name;
  }
  const struct {
    const char* name;
    double lat, lon;
    int width, x, y;
  } map[] = {{"north-west corner", 90, -180, 80, 0, 0},      {"south-east corner", -90, 179.99, 80, 159, 79},
             {"the date line from the east", 0, 180, 80, 0, 40}, {"Greenwich on the equator", 0, 0, 80, 80, 40},
             {"Sydney, narrowest map", -33.87, 151.21, 40, 73, 27}};
  for (const auto& c : map) {
    Dot d = map_dot(c.lat, c.lon, c.width);
    EXPECT_EQ(d.x, c.x) << c.name;
    EXPECT_EQ(d.y, c.y) << c.name;
  }
}

TEST(Pictures, BrailleHoldsTheDotsDrawnAndAsciiAgreesCellByCell) {
  Canvas canvas = make_canvas(3, 2);
  std::vector<Dot> drawn = {{0, 0}, {1, 3}, {2, 1}, {5, 7}, {4, 4}};
  draw_dots(&canvas, drawn);
  draw_mark(&canvas, {3, 0}, 'A', "*LA");
  draw_mark(&canvas, {2, 2}, 'L', "*LA");
  draw_mark(&canvas, {3, 3}, 'A', "*LA");  // L goes before A in the same cell
  std::vector<std::string> braille = {canvas_row(canvas, 0, false), canvas_row(canvas, 1, false)};
  EXPECT_EQ(braille[0], "\xE2\xA2\x81L\xE2\xA0\x80");  // dots 1 and 8, the mark, a blank cell
  EXPECT_EQ(decode(braille), (std::set<std::pair<int, int>>{{0, 0}, {1, 3}, {4, 4}, {5, 7}}));
  for (int row = 0; row < 2; ++row) {
    std::vector<std::string> b = cells_of(braille[static_cast<size_t>(row)]);
    std::string a = canvas_row(canvas, row, true);
    ASSERT_EQ(b.size(), a.size());
    for (size_t i = 0; i < a.size(); ++i)
      EXPECT_EQ(std::string(1, a[i]), b[i].size() == 1 ? b[i] : b[i] == "\xE2\xA0\x80" ? " " : ".");
  }
}

/// Cases of the path held to skyfield: a station and an orbit kind each.
struct PathCase {
  const char* name;
  Orbit orbit;
  Geodetic station;
  const char* from;
  double hours;
};

const PathCase PATH_CASES[] = {
    {"ISS over Greenwich", ISS, GREENWICH, "2008-09-20T12:25:40Z", 12},
    {"NOAA 19 over Sydney", NOAA19, {-33.87, 151.21, 0.05}, "2024-12-28T04:00:00Z", 24},
    {"NOAA 19 over Svalbard", NOAA19, {78.22, 15.65, 0.01}, "2024-12-28T04:00:00Z", 24},
    {"NOAA 19 near the date line", NOAA19, {-18.14, 178.44, 0.0}, "2024-12-28T04:00:00Z", 24},
    {"Molniya over Moscow", MOLNIYA, {55.75, 37.62, 0.15}, "2006-06-25T00:00:00Z", 24},
    {"geostationary over Sydney", GEO, {-33.87, 151.21, 0.05}, "2006-06-26T01:00:00Z", 6},
};

/// True when some dot of dots lies within one dot of d.
bool near(const std::set<std::pair<int, int>>& dots, Dot d) {
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dots.count({d.x + dx, d.y + dy}) != 0)
        return true;
    }
  }
  return false;
}

/// Every dot of ours within one dot of theirs and every one of theirs within
/// one of ours, and ours without a gap.
void expect_same_curve(const std::vector<Dot>& ours, const std::vector<Dot>& theirs) {
  std::set<std::pair<int, int>> our_set, their_set;
  for (Dot d : ours)
    our_set.insert({d.x, d.y});
  for (Dot d : theirs)
    their_set.insert({d.x, d.y});
  for (Dot d : ours)
    EXPECT_TRUE(near(their_set, d)) << "ours at " << d.x << "," << d.y;
  for (Dot d : theirs)
    EXPECT_TRUE(near(our_set, d)) << "theirs at " << d.x << "," << d.y;
  for (size_t i = 1; i < ours.size(); ++i)
    EXPECT_TRUE(abs(ours[i].x - ours[i - 1].x) <= 1 && abs(ours[i].y - ours[i - 1].y) <= 1) << i;
}

/// The times from first to last, at most 600 of them, ends included.
std::vector<std::string> times_between(double first, double last) {
  std::vector<std::string> times;
  double step = fmax(1.0, (last - first) / 599);
  for (double t = first; t < last; t += step)
    times.push_back(std::to_string(t));
  times.push_back(std::to_string(last));
  return times;
}

TEST(Pictures, APassPathLiesWhereSkyfieldPutsTheSatellite) {
  for (const PathCase& c : PATH_CASES) {
    SCOPED_TRACE(c.name);
    Satellite s = satellite_of(c.orbit);
    double start;
    ASSERT_TRUE(parse_time(c.from, &start));
    PassSearch search = find_passes(s, c.station, start, start + c.hours * 3600);
    ASSERT_FALSE(search.passes.empty());
    const Pass& pass = search.passes[0];
    std::vector<Dot> ours = sky_path(s, c.station, pass.rise, pass.set);
    std::vector<std::string> args = {"look", c.orbit.one, c.orbit.two, std::to_string(c.station.lat),
                                     std::to_string(c.station.lon), std::to_string(c.station.alt * 1000)};
    std::vector<std::string> times = times_between(pass.rise, pass.set);
    args.insert(args.end(), times.begin(), times.end());
    std::istringstream said(sky_reference_output(args));
    std::vector<Dot> theirs;
    double t, az, el, rest;
    while (said >> t >> az >> el >> rest >> rest >> rest >> rest)
      theirs.push_back(sky_dot(az, el));
    ASSERT_EQ(theirs.size(), times.size());
    expect_same_curve(ours, theirs);
  }
}

TEST(Pictures, AGroundTrackLiesWhereSkyfieldPutsTheSatellite) {
  for (const PathCase& c : PATH_CASES) {
    SCOPED_TRACE(c.name);
    Satellite s = satellite_of(c.orbit);
    double start;
    ASSERT_TRUE(parse_time(c.from, &start));
    const int width = 200;
    std::vector<std::vector<Dot>> pieces = ground_track(s, start, 100 * 60, width);
    std::vector<Dot> ours;
    for (const std::vector<Dot>& piece : pieces) {
      expect_same_curve(piece, piece);  // each piece without a gap
      ours.insert(ours.end(), piece.begin(), piece.end());
    }
    std::vector<std::string> args = {"ground", c.orbit.one, c.orbit.two};
    std::vector<std::string> times = times_between(start, start + 100 * 60);
    args.insert(args.end(), times.begin(), times.end());
    std::istringstream said(sky_reference_output(args));
    std::set<std::pair<int, int>> our_set;
    for (Dot d : ours)
      our_set.insert({d.x, d.y});
    double t, lat, lon;
    size_t read = 0;
    while (said >> t >> lat >> lon) {
      Dot d = map_dot(lat, lon, width);
      // Within one dot, where the side of the map counts as next to the other.
      bool found = near(our_set, d) || near(our_set, {d.x - 2 * width, d.y}) ||
                   near(our_set, {d.x + 2 * width, d.y});
      EXPECT_TRUE(found) << "skyfield at " << lat << "," << lon;
      ++read;
    }
    EXPECT_EQ(read, times.size());
  }
}

TEST(Pictures, AFootprintOverAPoleGoesAllTheWayRound) {
  const int width = 80;
  std::vector<bool> columns(2 * width, false);
  for (const std::vector<Dot>& piece : footprint_edge(75, 30, 20000, width)) {
    for (Dot d : piece)
      columns[static_cast<size_t>(d.x)] = true;
  }
  for (int x = 0; x < 2 * width; ++x)
    EXPECT_TRUE(columns[static_cast<size_t>(x)]) << x;
  // A low satellite's footprint covers no pole and spans a few columns only.
  int spanned = 0;
  for (const std::vector<Dot>& piece : footprint_edge(0, 0, 850, width))
    spanned = piece.empty() ? spanned : 1 + (piece.back().x - piece.front().x);
  EXPECT_LT(abs(spanned), width / 2);
}

}  // namespace
