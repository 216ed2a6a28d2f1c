// The pictures: where the projections put a point, the braille read back dot
// by dot, a pass's path and a ground track held to python3-skyfield, the
// footprint around a pole, and the answers' shape and errors.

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
#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "tests/answers.h"
#include "tests/reference.h"

namespace {

struct Orbit {
  const char* name;
  const char* one;
  const char* two;
};

const Orbit NOAA19 = {"NOAA 19", "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992",
                      "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028"};
const Orbit ISS = {"ISS", "1 25544U 98067A   08264.51782528 -.00002182  00000-0 -11606-4 0  2927",
                   "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.72125391563537"};
const Orbit MOLNIYA = {"MOLNIYA 1-83", "1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
                       "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880"};
const Orbit GEO = {"ITALSAT 2", "1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
                   "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119"};

Satellite satellite_of(const Orbit& o) {
  Satellite s;
  std::string reason;
  EXPECT_TRUE(parse_element_set(o.one, o.two, &s, &reason)) << reason;
  return s;
}

World world_of(const Orbit& o) {
  World world;
  world.station = GREENWICH;
  world.satellites.push_back(satellite_of(o));
  return world;
}

/// The dots of a picture's lines of cells, read back from braille (a mark
/// or a blank reads as no dot).
std::set<std::pair<int, int>> decode(const std::vector<std::string>& rows) {
  std::set<std::pair<int, int>> dots;
  static const int X[8] = {0, 0, 0, 1, 1, 1, 0, 1}, Y[8] = {0, 1, 2, 0, 1, 2, 3, 3};
  for (size_t row = 0; row < rows.size(); ++row) {
    const std::string& text = rows[row];
    int cell = 0;
    for (size_t i = 0; i < text.size(); ++cell) {
      unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead == 0xE2) {
        int bits = ((static_cast<unsigned char>(text[i + 1]) - 0xA0) << 6) |
                   (static_cast<unsigned char>(text[i + 2]) - 0x80);
        for (int b = 0; b < 8; ++b) {
          if ((bits >> b) & 1)
            dots.insert({2 * cell + X[b], 4 * static_cast<int>(row) + Y[b]});
        }
        i += 3;
      } else {
        ++i;
      }
    }
  }
  return dots;
}

/// The cells of a line: each braille character or mark, one string each.
std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    size_t length = static_cast<unsigned char>(line[i]) == 0xE2 ? 3 : 1;
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}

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

TEST(Pictures, SkyAnswersThePassLineThenTheDrawing) {
  World world = world_of(NOAA19);
  double now;
  parse_time("2024-12-28T04:00:00Z", &now);
  std::vector<std::string> passes = answer_of(world, "ZENOTAR PASSES 33591 24 min_el=10", now);
  std::vector<std::string> braille = answer_of(world, "ZENOTAR SKY 33591 24 min_el=10", now);
  std::vector<std::string> ascii = answer_of(world, "ZENOTAR SKY 33591 24 min_el=10 style=ascii", now);
  ASSERT_EQ(braille.size(), 25u);  // the pass line, 23 of picture, the end mark
  EXPECT_EQ(braille[0], passes[0]);
  EXPECT_EQ(braille[1], std::string(21, ' ') + "N\n");
  EXPECT_EQ(braille[23], std::string(21, ' ') + "S\n");
  std::vector<std::string> rows;
  std::string marks;
  for (int i = 2; i <= 22; ++i) {
    std::vector<std::string> cells = cells_of(braille[static_cast<size_t>(i)]);
    ASSERT_EQ(cells.size(), 44u) << i;  // 43 and the newline
    EXPECT_EQ(cells[0], i == 12 ? "W" : " ");
    EXPECT_EQ(cells[42], i == 12 ? "E" : " ");
    std::vector<std::string> ascii_cells = cells_of(ascii[static_cast<size_t>(i)]);
    ASSERT_EQ(ascii_cells.size(), 44u);
    for (size_t k = 1; k < 42; ++k) {
      const std::string& b = cells[k];
      EXPECT_TRUE(b.size() == 3 || b == "A" || b == "L" || b == "*") << b;
      if (b.size() == 1)
        marks += b;
      EXPECT_EQ(ascii_cells[k], b.size() == 1 ? b : b == "\xE2\xA0\x80" ? " " : ".");
    }
    rows.push_back(braille[static_cast<size_t>(i)].substr(1, braille[static_cast<size_t>(i)].size() - 3));
  }
  EXPECT_EQ(marks.size(), 2u);  // A and L: the satellite is not up at the answer's time
  std::set<std::pair<int, int>> dots = decode(rows);
  for (Dot d : {sky_dot(0, 0), sky_dot(90, 0), sky_dot(180, 0), sky_dot(270, 0)})
    EXPECT_EQ(dots.count({d.x, d.y}), 1u) << d.x << "," << d.y;
}

TEST(Pictures, MapAnswersThePositionLineThenTheMap) {
  World world = world_of(NOAA19);
  double now;
  parse_time("2024-12-28T04:00:00Z", &now);
  std::vector<std::string> position = answer_of(world, "GET_SAT_POS 33591 1 station=-33.87,151.21,50", now);
  std::vector<std::string> map = answer_of(world, "ZENOTAR MAP 33591 90 station=-33.87,151.21,50 width=120", now);
  ASSERT_EQ(map.size(), 1u + 30 + 1);
  EXPECT_EQ(map[0], position[0]);
  std::string marks;
  for (size_t i = 1; i <= 30; ++i) {
    std::vector<std::string> cells = cells_of(map[i]);
    ASSERT_EQ(cells.size(), 121u);
    EXPECT_LE(map[i].size(), 625u);
    for (size_t k = 0; k < 120; ++k)
      marks += cells[k].size() == 1 ? cells[k] : "";
  }
  EXPECT_EQ(marks.size(), 2u);
  EXPECT_NE(marks.find('+'), std::string::npos);
  EXPECT_NE(marks.find('*'), std::string::npos);
}

TEST(Pictures, AWrongArgumentOrOptionIsOneErrorLine) {
  World world = world_of(NOAA19);
  double now;
  parse_time("2024-12-28T04:00:00Z", &now);
  const struct {
    const char* request;
    const char* error;
  } cases[] = {
      {"ZENOTAR MAP 33591 0", "ERROR minutes must be a whole number from 1 to 1440, not \"0\"\n"},
      {"ZENOTAR MAP 33591 1441", "ERROR minutes must be a whole number from 1 to 1440, not \"1441\"\n"},
      {"ZENOTAR MAP 33591 width=42", "ERROR width=\"42\": not a multiple of 4 from 40 to 200\n"},
      {"ZENOTAR MAP 33591 width=204", "ERROR width=\"204\": not a multiple of 4 from 40 to 200\n"},
      {"ZENOTAR SKY 33591 style=colour", "ERROR style=\"colour\": not braille or ascii\n"},
      {"ZENOTAR SKY 33591 169", "ERROR hours must be a whole number from 1 to 168, not \"169\"\n"},
      {"ZENOTAR SKY 33591 width=80",
       "ERROR unknown option \"width=\": ZENOTAR SKY takes only at=, station=, min_el=, style=\n"},
      {"ZENOTAR MAP", "ERROR which satellite? send HELP for the arguments\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(answer_of(world, c.request, now), (std::vector<std::string>{c.error, "\x1A"})) << c.request;
}

}  // namespace
