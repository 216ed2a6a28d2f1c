// The pictures as answers: SKY gives PASSES' line, then the drawing; MAP
// gives GET_SAT_POS's line, then the map; a wrong argument or option is one
// ERROR line.

#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "sim/answers/canvas.h"
#include "sim/answers/sky_plot.h"
#include "sim/orbit/time_scales.h"
#include "tests/answers.h"
#include "tests/picture_testing.h"

namespace {

/// NOAA 19 over Greenwich, asked at one time.
class PictureAnswers : public testing::Test {
 protected:
  // The test stops if the time does not parse.
  void SetUp() override { ASSERT_TRUE(parse_time("2024-12-28T04:00:00Z", &now)); }
  World world = world_of(NOAA19);
  double now = 0;
};

TEST_F(PictureAnswers, SkyAnswersThePassLineThenTheDrawing) {
  std::vector<std::string> passes = answer_of(world, "ZENOTAR PASSES 33591 24 min_el=10", now);
  std::vector<std::string> braille = answer_of(world, "ZENOTAR SKY 33591 24 min_el=10", now);
  std::vector<std::string> ascii = answer_of(world, "ZENOTAR SKY 33591 24 min_el=10 style=ascii", now);
  // The answer has 25 datagrams: the pass line, an "N" label row, 21 picture rows (indexes 2 to
  // 22), an "S" label row and the end mark.
  ASSERT_EQ(braille.size(), 25u);  // the pass line, 23 of picture, the end mark
  EXPECT_EQ(braille[0], passes[0]);
  EXPECT_EQ(braille[1], std::string(21, ' ') + "N\n");
  EXPECT_EQ(braille[23], std::string(21, ' ') + "S\n");
  std::vector<std::string> rows;
  std::string marks;
  // W and E mark the middle picture row, index 12, in the first and last columns.
  for (int i = 2; i <= 22; ++i) {
    std::vector<std::string> cells = cells_of(braille[static_cast<size_t>(i)]);
    // 44 cells: a label column, 41 plot cells, the other label column and the newline.
    ASSERT_EQ(cells.size(), 44u) << i;  // 43 and the newline
    EXPECT_EQ(cells[0], i == 12 ? "W" : " ");
    EXPECT_EQ(cells[42], i == 12 ? "E" : " ");
    std::vector<std::string> ascii_cells = cells_of(ascii[static_cast<size_t>(i)]);
    ASSERT_EQ(ascii_cells.size(), 44u);
    for (size_t k = 1; k < 42; ++k) {
      const std::string& b = cells[k];
      // A three-byte cell is a braille character; a one-byte cell is a mark, and these are
      // collected.
      EXPECT_TRUE(b.size() == 3 || b == "A" || b == "L" || b == "*") << b;
      if (b.size() == 1)
        marks += b;
      // In ascii style a mark stays as it is, the braille cell written here as three escaped bytes
      // becomes a space, and every other braille cell becomes '.'.
      EXPECT_EQ(ascii_cells[k], b.size() == 1 ? b : b == "\xE2\xA0\x80" ? " " : ".");
    }
    // Drops the first byte (W or space) and the last two (E or space, then the newline), leaving
    // only the plot cells.
    rows.push_back(braille[static_cast<size_t>(i)].substr(1, braille[static_cast<size_t>(i)].size() - 3));
  }
  EXPECT_EQ(marks.size(), 2u);  // A and L: the satellite is not up at the answer's time
  std::set<std::pair<int, int>> dots = decode(rows);
  // The horizon points at north, east, south and west, at elevation 0, must each be drawn as a
  // dot.
  for (Dot d : {sky_dot(0, 0), sky_dot(90, 0), sky_dot(180, 0), sky_dot(270, 0)})
    EXPECT_EQ(dots.count({d.x, d.y}), 1u) << d.x << "," << d.y;
}

TEST_F(PictureAnswers, MapAnswersThePositionLineThenTheMap) {
  std::vector<std::string> position = answer_of(world, "GET_SAT_POS 33591 1 station=-33.87,151.21,50", now);
  std::vector<std::string> map = answer_of(world, "ZENOTAR MAP 33591 90 station=-33.87,151.21,50 width=120", now);
  // The map answer is the position line, 30 map rows at width 120, and the end mark.
  ASSERT_EQ(map.size(), 1u + 30 + 1);
  EXPECT_EQ(map[0], position[0]);
  std::string marks;
  for (size_t i = 1; i <= 30; ++i) {
    std::vector<std::string> cells = cells_of(map[i]);
    ASSERT_EQ(cells.size(), 121u);
    EXPECT_LE(map[i].size(), 625u);
    // A one-byte cell is a mark; braille cells are skipped.
    for (size_t k = 0; k < 120; ++k)
      marks += cells[k].size() == 1 ? cells[k] : "";
  }
  // Exactly two marks, one '+' and one '*'.
  EXPECT_EQ(marks.size(), 2u);
  EXPECT_NE(marks.find('+'), std::string::npos);
  EXPECT_NE(marks.find('*'), std::string::npos);
}

TEST_F(PictureAnswers, AWrongArgumentOrOptionIsOneErrorLine) {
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
  // Each rejected request gives two datagrams: its ERROR line with a newline, then the end mark.
  for (const auto& c : cases)
    EXPECT_EQ(answer_of(world, c.request, now), (std::vector<std::string>{c.error, "\x1A"})) << c.request;
}

}  // namespace
