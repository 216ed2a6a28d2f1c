// ABOVE and NEXT over a mixed catalogue on every batch path (AVX-512, AVX2,
// and the scalar fallback, forced) against the answer made one satellite at
// a time with the scalar functions: the same lines in the same order.

#include <math.h>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/answers/lines.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sgp4_batch.h"
#include "sim/orbit/sky.h"
#include "sim/orbit/time_scales.h"
#include "tests/answers.h"
#include "tests/synthetic_catalogue.h"

namespace {

/// The public mix, with spread sets among them (some decayed by now).
World mixed_world(int count) {
  World world;
  world.station = GREENWICH;
  world.satellites = public_mix_catalogue(count);
  std::vector<Satellite> spread = spread_catalogue(count / 10);
  for (size_t i = 0; i < spread.size(); ++i) {
    spread[i].catalog += 100000;
    world.satellites.insert(world.satellites.begin() + static_cast<long>(i * 9), spread[i]);
  }
  return world;
}

/// What ABOVE says, one satellite at a time: every set at or above min_el,
/// highest first, ties in catalogue order.
std::vector<std::string> above_one_by_one(const World& world, Geodetic station, double time,
                                          double min_el) {
  std::vector<std::pair<double, std::string>> up;
  StationFrame frame = station_frame(station);
  for (const Satellite& s : world.satellites) {
    double el;
    Position p;
    if (elevation_at(s, frame, time, &el) == SGP4_OK && el >= min_el &&
        locate(s, station, time, &p) == SGP4_OK)
      up.push_back({-el, position_line(p, s.catalog)});
  }
  std::stable_sort(up.begin(), up.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (const auto& u : up)
    lines.push_back(u.second);
  if (lines.empty())
    lines.push_back(none_above_line(min_el, time));
  return lines;
}

/// The answer's lines without the end mark.
std::vector<std::string> lines_of(const World& world, const std::string& command, double now) {
  std::vector<std::string> datagrams = answer_of(world, command, now);
  if (!datagrams.empty())
    datagrams.pop_back();
  return datagrams;
}

class EveryPath : public testing::TestWithParam<BatchPath> {
 protected:
  void SetUp() override { batch_force_path(GetParam()); }
  void TearDown() override { batch_force_path(BATCH_AVX512); }
};

TEST_P(EveryPath, AboveGivesWhatOneSatelliteAtATimeGives) {
  World world = mixed_world(3000);
  double epoch = world.satellites[1].epoch;
  struct Case {
    Geodetic station;
    const char* option;
    double hours, min_el;
  };
  const Case CASES[] = {{GREENWICH, "", 0, 0},
                        {GREENWICH, "", 7.3, 10},
                        {{-33.9, 18.4, 0}, " station=-33.9,18.4,0", 30.1, 0},
                        {{78.2, 15.6, 0.5}, " station=78.2,15.6,500", 2, 45},
                        {GREENWICH, "", 0.25, 89.9}};
  for (const Case& c : CASES) {
    double time = floor(epoch + c.hours * 3600);
    std::string command = "ZENOTAR ABOVE at=" + format_time(time) + c.option +
                          " min_el=" + std::to_string(c.min_el);
    SCOPED_TRACE(command);
    std::vector<std::string> expected = above_one_by_one(world, c.station, time, c.min_el);
    EXPECT_EQ(lines_of(world, command, time), expected);
    if (c.min_el == 0) {
      EXPECT_GT(expected.size(), 100u);  // a real sky, not an empty one
    }
  }
}

/// What NEXT says, one satellite at a time: the pass lines PASSES gives for
/// each satellite over the window, merged by their first time, ties in
/// catalogue order.
std::vector<std::string> next_one_by_one(const World& world, double start, long hours,
                                         double min_el) {
  std::vector<std::pair<double, std::string>> passes;
  for (const Satellite& s : world.satellites) {
    PassSearch search = find_passes(s, world.station, start, start + hours * 3600.0);
    describe_passes(s, world.station, min_el, &search);
    for (const Pass& pass : search.passes)
      passes.push_back({pass.rise, pass_line(s.catalog, pass)});
  }
  std::stable_sort(passes.begin(), passes.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::string> lines;
  for (const auto& p : passes)
    lines.push_back(p.second);
  if (lines.empty())
    lines.push_back(no_passes_line(hours, min_el));
  return lines;
}

TEST_P(EveryPath, NextGivesThePassLinesOfEverySatellite) {
  World world = mixed_world(1500);
  double start = floor(world.satellites[1].epoch + 3 * 3600);
  struct Case {
    Geodetic station;
    const char* option;
    long hours;
    double min_el;
  };
  const Case CASES[] = {{GREENWICH, "", 24, 10},
                        {{78.2, 15.6, 0.5}, " station=78.2,15.6,500", 6, 0},
                        {{-33.9, 18.4, 0}, " station=-33.9,18.4,0", 3, 45}};
  for (const Case& c : CASES) {
    world.station = c.station;
    std::string command = "ZENOTAR NEXT " + std::to_string(c.hours) + " at=" +
                          format_time(start) + c.option + " min_el=" + std::to_string(c.min_el);
    SCOPED_TRACE(command);
    std::vector<std::string> expected = next_one_by_one(world, start, c.hours, c.min_el);
    world.station = GREENWICH;
    EXPECT_EQ(lines_of(world, command, start), expected);
    EXPECT_GT(expected.size(), 20u);
  }
}

INSTANTIATE_TEST_SUITE_P(Survey, EveryPath, testing::Values(BATCH_AVX512, BATCH_AVX2, BATCH_SCALAR),
                         [](const testing::TestParamInfo<BatchPath>& info) {
                           return info.param == BATCH_AVX512 ? std::string("Avx512")
                                  : info.param == BATCH_AVX2 ? std::string("Avx2")
                                                             : std::string("Scalar");
                         });

}  // namespace
