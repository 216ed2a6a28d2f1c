// The command language asked directly: single answers, position and state
// lines, look-ups, stale elements, decay, LIST, STATION, PASSES and slices.

#include "sim/answers/commands.h"

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/answers/lines.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/time_scales.h"
#include "tests/command_world.h"
#include "tests/reference_elements.h"

namespace {

/// The ISS's passes over Greenwich from start to end, with their details.
PassSearch described_passes(const World& world, double start, double end) {
  // In the test world, satellites[0] is the ISS.
  PassSearch search = find_passes(world.satellites[0], world.station, start, end);
  describe_passes(world.satellites[0], world.station, 0, &search);
  return search;
}

/// True for a whole position line whose fields are all in their ranges.
bool is_position_line(const std::string& line) {
  // In a scanf format, "\n" matches any run of whitespace, including none. The checks on consumed
  // and on the last character therefore prove that the line ends in exactly one newline, with
  // nothing after it.
  char time_text[32], lit[4];
  int sat, consumed = 0;
  double lat, lon, alt, az, el, range, rate, time;
  if (sscanf(line.c_str(),
             "time=%31s sat=%d lat=%lf lon=%lf alt=%lf az=%lf el=%lf range=%lf rate=%lf lit=%3s\n%n",
             time_text, &sat, &lat, &lon, &alt, &az, &el, &range, &rate, lit, &consumed) != 10)
    return false;
  return static_cast<size_t>(consumed) == line.size() && line.back() == '\n' &&
         parse_time(time_text, &time) && sat > 0 && fabs(lat) <= 90 && fabs(lon) <= 180 &&
         alt > 100 && az >= 0 && az < 360 && fabs(el) <= 90 && range > 0 && fabs(rate) < 12 &&
         (std::string(lit) == "yes" || std::string(lit) == "no");
}

// Single answers come back as one datagram with no end mark. HELP must fit in that single
// datagram.
TEST(Commands, SingleAnswers) {
  World world = test_world();
  EXPECT_EQ(ask(world, "GET_VERSION"), std::vector<std::string>{"ZENOTAR simulator zenotar-sim " ZENOTAR_VERSION});
  EXPECT_EQ(ask(world, "GET_TIME"), std::vector<std::string>{"2008-09-20T12:25:40Z"});
  std::vector<std::string> help = ask(world, "HELP");
  ASSERT_EQ(help.size(), 1u);
  for (const char* word : {"GET_VERSION", "GET_SAT_POS", "ZENOTAR LIST", "ZENOTAR TRACK",
                           "ZENOTAR PASSES", "ZENOTAR STATE", "SGP4"})
    EXPECT_NE(help[0].find(word), std::string::npos) << word;
}

// Three lines and the end mark. The third line is two steps of 60 s after the first, at 12:27:40.
TEST(Commands, PositionsAreATableOfKeyValueLines) {
  World world = test_world();
  std::vector<std::string> lines = ask(world, "GET_SAT_POS ISS 3 60");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines.back(), END);
  for (size_t i = 0; i < 3; ++i)
    EXPECT_TRUE(is_position_line(lines[i])) << lines[i];
  EXPECT_EQ(lines[0].substr(0, 56), "time=2008-09-20T12:25:40Z sat=25544 lat=51.46 lon=160.13");
  EXPECT_EQ(lines[2].substr(0, 26), "time=2008-09-20T12:27:40Z ");
  // With no count given, the default of 10 lines applies, plus the end mark. The satellite name
  // matches in any case.
  EXPECT_EQ(ask(world, "GET_SAT_POS iss").size(), 11u);  // default 10 lines
}

// Each line is compared with SGP4 at the line's own time. The tolerances are just over half a unit
// in the last printed decimal.
TEST(Commands, StateVectorsInTeme) {
  World world = test_world();
  std::vector<std::string> lines = ask(world, "ZENOTAR STATE ISS 2 60");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines.back(), END);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(lines[i]);
    char time_text[32];
    int sat, consumed = 0;
    double r[3], v[3];
    ASSERT_EQ(sscanf(lines[i].c_str(), "time=%31s sat=%d x=%lf y=%lf z=%lf vx=%lf vy=%lf vz=%lf\n%n",
                     time_text, &sat, &r[0], &r[1], &r[2], &v[0], &v[1], &v[2], &consumed), 8);
    EXPECT_EQ(static_cast<size_t>(consumed), lines[i].size());
    EXPECT_EQ(sat, 25544);
    StateVector state;
    ASSERT_EQ(satellite_state(world.satellites[0], time_of(time_text), &state), SGP4_OK);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(r[k], state.r[k], 0.6e-6);
      EXPECT_NEAR(v[k], state.v[k], 0.6e-9);
    }
  }
  // Six decimals for km, nine for km/s.
  for (const char* key : {" x=", " y=", " z=", " vx=", " vy=", " vz="}) {
    // The digits are counted between the decimal point and the next blank or newline. key[2] is
    // '=' only for the three position keys.
    size_t at = lines[0].find(key), point = lines[0].find('.', at), end = lines[0].find_first_of(" \n", at + 1);
    EXPECT_EQ(end - point - 1, key[2] == '=' ? 6u : 9u) << key;
  }
}

// The name forms covered are a number, a lone unique first word, an underscore for a blank, a
// quoted name with a blank, and mixed case.
TEST(Commands, SatelliteByNumberOrName) {
  World world = test_world();
  const char* found[][2] = {{"25544", "sat=25544"}, {"iss", "sat=25544"}, {"noaa_19", "sat=33591"},
                            {"\"NOAA 18\"", "sat=28654"}, {"Noaa_18", "sat=28654"}};
  for (auto& f : found) {
    std::vector<std::string> lines = ask(world, std::string("GET_SAT_POS ") + f[0] + " 1");
    ASSERT_GE(lines.size(), 2u) << f[0];  // a WARNING first where the elements are stale
    // The position line is the one just before the end mark.
    const std::string& position = lines[lines.size() - 2];
    EXPECT_NE(position.find(f[1]), std::string::npos) << f[0] << ": " << position;
  }
}

/// Satellites looked up by their other names, and names several share.
TEST(Commands, SatellitesByDesignatorsAndSharedNames) {
  std::string iss = ISS_2008_TLE;
  // Each line of the ISS set is 69 characters long.
  std::string one = iss.substr(iss.find("1 25544"), 69), two = iss.substr(iss.find("2 25544"), 69);
  /// The ISS set under another number (Alpha-5 where it is one) and name.
  auto copy = [&](const std::string& name, const std::string& number) {
    std::string a = one, b = two;
    a.replace(2, 5, number), b.replace(2, 5, number);
    for (std::string* line : {&a, &b}) {
      int sum = 0;
      for (size_t i = 0; i < 68; ++i)
        sum += (*line)[i] == '-' ? 1 : ((*line)[i] >= '0' && (*line)[i] <= '9' ? (*line)[i] - '0' : 0);
      (*line)[68] = static_cast<char>('0' + sum % 10);
    }
    return name + "\n" + a + "\n" + b + "\n";
  };
  World world;
  world.station = GREENWICH;
  std::string error;
  ASSERT_TRUE(parse_catalogue(copy("FUNCUBE-1 (AO-73)", "39444") + copy("TWIN", "40001") +
                                  copy("TWIN", "40002") + copy("BIG ONE", "A0001"),
                              "test", &world.satellites, &error)) << error;
  // As the expectations show, the Alpha-5 number A0001 answers as sat=100001, and asking by 100001
  // finds the same set.
  const char* found[][2] = {{"AO-73", "sat=39444"}, {"ao-73", "sat=39444"}, {"A0001", "sat=100001"},
                            {"100001", "sat=100001"}, {"1998-067A", ""}, {"98067A", ""}};
  for (auto& f : found) {
    std::vector<std::string> lines = ask(world, std::string("GET_SAT_POS ") + f[0] + " 1");
    ASSERT_FALSE(lines.empty());
    // All four copies share the ISS's international designator in both forms, so these requests
    // are ambiguous. The error lists the catalogue numbers in catalogue order.
    if (*f[1] == '\0')  // every copy has the ISS's designator
      EXPECT_EQ(lines[0], std::string("ERROR \"") + f[0] +
                              "\" could be any of 39444, 40001, 40002, 100001; ask by number\n");
    else
      EXPECT_NE(lines[0].find(f[1]), std::string::npos) << f[0] << ": " << lines[0];
  }
  // A name shared by two sets is ambiguous too, even though each set's number is unique.
  EXPECT_EQ(ask(world, "GET_SAT_POS TWIN 1")[0], "ERROR \"TWIN\" could be any of 40001, 40002; ask by number\n");
}

TEST(Commands, StaleElementsAreSaidFirst) {
  World world = test_world();
  // NOAA 19's elements are of 2024-12-28; the ISS's of 2008-09-20.
  const struct {
    const char* request;
    const char* now;
    const char* warning;  ///< "" where there is none
  } cases[] = {
      {"GET_SAT_POS ISS 2", "2008-10-20T12:25:40Z", ""},
      {"GET_SAT_POS ISS 2", "2008-10-21T12:25:40Z",
       "WARNING 25544: elements are 30 days from 2008-10-21T12:25:40Z; positions may be off by many km\n"},
      {"ZENOTAR STATE ISS 2", "2008-01-01T00:00:00Z",
       "WARNING 25544: elements are 263 days from 2008-01-01T00:00:00Z; positions may be off by many km\n"},
      {"ZENOTAR PASSES NOAA_19 1", "2008-09-20T12:25:40Z",
       "WARNING 33591: elements are 5942 days from 2008-09-20T12:25:40Z; positions may be off by many km\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    std::vector<std::string> lines = ask(world, c.request, c.now);
    ASSERT_GE(lines.size(), 2u);
    if (*c.warning == '\0')
      EXPECT_EQ(lines[0].compare(0, 5, "time="), 0) << lines[0];
    else
      EXPECT_EQ(lines[0], c.warning);
    EXPECT_EQ(lines.back(), END);
  }
}

TEST(Commands, ADecayedSatelliteGetsAnErrorInsteadOfPositions) {
  World world = test_world();
  // 28872 decayed within an hour of its epoch, 2005-11-29T00:29:27Z.
  std::vector<std::string> early = ask(world, "GET_SAT_POS 28872 3 1800", "2005-11-29T00:30:00Z");
  ASSERT_EQ(early.size(), 4u);
  EXPECT_TRUE(is_position_line(early[0])) << early[0];
  EXPECT_TRUE(is_position_line(early[1])) << early[1];
  EXPECT_EQ(early[2], "ERROR 28872: decayed at 2005-11-29T01:30:00Z\n");
  EXPECT_EQ(early[3], END);
  // When the first time already fails, the error is the only line before the end mark.
  EXPECT_EQ(ask(world, "ZENOTAR STATE 28872", "2005-11-29T01:30:00Z"),
            (std::vector<std::string>{"ERROR 28872: decayed at 2005-11-29T01:30:00Z\n", END}));
  std::vector<std::string> list = ask(world, "ZENOTAR LIST", "2005-11-29T01:30:00Z");
  // Four satellites and the end mark; 28872 is the fourth in the catalogue.
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[3], "sat=28872 age=0.0 epoch=2005-11-29T00:28:58Z state=decayed name=MINOTAUR R/B\n");
  // A month on, the drag has taken the mean elements past what SGP4 accepts.
  EXPECT_EQ(ask(world, "ZENOTAR LIST", "2006-01-01T00:00:00Z")[3],
            "sat=28872 age=33.0 epoch=2005-11-29T00:28:58Z state=bad_eccentricity name=MINOTAUR R/B\n");
}

TEST(Commands, ListAndStation) {
  World world = test_world();
  std::vector<std::string> list = ask(world, "ZENOTAR LIST");
  ASSERT_EQ(list.size(), 5u);
  EXPECT_EQ(list[0], "sat=25544 age=0.0 epoch=2008-09-20T12:25:40Z state=ok name=ISS\n");
  EXPECT_EQ(list[1].substr(0, 10), "sat=33591 ");
  EXPECT_EQ(ask(world, "ZENOTAR STATION"), (std::vector<std::string>{"lat=51.4779 lon=-0.0015 alt=0.046\n", END}));
}

// The answer must match pass_lines built directly from the same search, followed by the end mark.
TEST(Commands, PassesAreTheSearchsLinesThenTheEndMark) {
  World world = test_world();
  std::vector<std::string> lines = ask(world, "ZENOTAR PASSES ISS 12");
  double start = time_of("2008-09-20T12:25:40Z");
  std::vector<std::string> expected =
      pass_lines(25544, described_passes(world, start, start + 12 * 3600), 12, 0);
  ASSERT_FALSE(expected.empty());
  expected.push_back(END);
  EXPECT_EQ(lines, expected);
  // When the window holds no pass, the answer is a single explanatory line, still followed by the
  // end mark.
  EXPECT_EQ(ask(world, "ZENOTAR PASSES ISS 1", "2008-09-20T15:00:00Z"),
            (std::vector<std::string>{"no passes over the station in the next 1 hour\n", END}));
}

TEST(Commands, AnswersAreMadeASliceAtATime) {
  World world = test_world();
  std::string request = "GET_SAT_POS ISS 100";
  Job job = start_job(world, request.c_str(), request.size(), time_of("2008-09-20T12:25:40Z"));
  std::vector<std::string> all;
  int slices = 0;
  while (!job.done) {
    std::vector<std::string> slice;
    continue_job(world, &job, 16, &slice);
    EXPECT_LE(slice.size(), 16u);
    all.insert(all.end(), slice.begin(), slice.end());
    ++slices;
  }
  // There are 101 datagrams in all. Six slices of 16 make 96, and a seventh takes the last 5. The
  // ISS is at its epoch, so no warning is added.
  EXPECT_EQ(slices, 7);  // 100 lines and the end mark, 16 at a time
  // Slicing the answer does not change it: the pieces join into the same datagrams as a single
  // ask.
  EXPECT_EQ(all, ask(world, request));
}

}  // namespace
