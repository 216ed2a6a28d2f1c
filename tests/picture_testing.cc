/*
 * Provides four element sets, turns them into a Satellite or into a World of that one satellite
 * seen from GREENWICH, and reads rendered picture lines back into cells or dot coordinates.
 * satellite_of reports a set that will not parse as a non-fatal test failure and still returns its
 * Satellite. decode and cells_of use the same rule: a byte 0xE2 starts a three-byte cell, and any
 * other byte is a cell of its own.
 */
#include "tests/picture_testing.h"

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/frames.h"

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
  // EXPECT rather than ASSERT, so the test goes on and the parser's reason is printed with the
  // failure.
  EXPECT_TRUE(parse_element_set(o.one, o.two, &s, &reason)) << reason;
  return s;
}

World world_of(const Orbit& o) {
  World world;
  world.station = GREENWICH;
  world.satellites.push_back(satellite_of(o));
  return world;
}

std::set<std::pair<int, int>> decode(const std::vector<std::string>& rows) {
  std::set<std::pair<int, int>> dots;
  // Bit b of a cell's pattern is the dot at column offset X[b] and row offset Y[b] within that
  // cell's block, two dots wide and four tall.
  static const int X[8] = {0, 0, 0, 1, 1, 1, 0, 1}, Y[8] = {0, 1, 2, 0, 1, 2, 3, 3};
  for (size_t row = 0; row < rows.size(); ++row) {
    const std::string& text = rows[row];
    int cell = 0;
    for (size_t i = 0; i < text.size(); ++cell) {
      unsigned char lead = static_cast<unsigned char>(text[i]);
      if (lead == 0xE2) {
        // The second byte minus 0xA0 gives the pattern's top bits and the third byte minus 0x80
        // its low six. E2 A0 81 gives bits 1, only bit 0, so the dot sits at X[0], Y[0] of its
        // cell.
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

std::vector<std::string> cells_of(const std::string& line) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < line.size();) {
    size_t length = static_cast<unsigned char>(line[i]) == 0xE2 ? 3 : 1;
    cells.push_back(line.substr(i, length));
    i += length;
  }
  return cells;
}
