// The answers an operator acts on, as lines: options, position and pass
// fields, Doppler, the Sun and the Moon, what is up, and every pass to come.

#include <math.h>
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/protocol.h"
#include "sim/answers/lines.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/observe.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/sky.h"
#include "sim/orbit/time_scales.h"
#include "tests/answers.h"

// The catalogue text built into the program, which bundled_world turns into a World.
extern const char BUNDLED_CATALOGUE[];

namespace {

// Every answer ends with a line holding only STREAM_END_MARK; the tests compare whole answers,
// this line included.
const std::string END(1, STREAM_END_MARK);
// The server's clock for ask unless a case passes another time. Without station=, answers are
// computed for Greenwich, as the STATION case shows.
const char NOW[] = "2024-12-28T09:00:00Z";

World bundled_world() {
  return world_of_catalogue(BUNDLED_CATALOGUE, "bundled");
}

// Returns the answer's lines, END included, for command sent at the time now.
std::vector<std::string> ask(const World& world, const std::string& command,
                             const char* now = NOW) {
  return answer_of(world, command, time_of(now));
}

struct BadRequest {
  const char* command;
  const char* error;
};

// Each bad request must answer with exactly its one error line and then END, so no line computed
// before the check reaches the output. The cases cover a key the command does not allow, a
// duplicate, each value rule, an argument after an option, and errors in argument count, range and
// missing arguments.
TEST(Options, AWrongOptionIsOneErrorLineThatNamesItAndItsRule) {
  World world = bundled_world();
  const BadRequest cases[] = {
      {"ZENOTAR PASSES NOAA_19 24 colour=red",
       "ERROR unknown option \"colour=\": ZENOTAR PASSES takes only at=, station=, min_el=\n"},
      {"ZENOTAR TRACK NOAA_19 5 at=2024-12-28T09:31:00Z",
       "ERROR unknown option \"at=\": ZENOTAR TRACK takes only station=\n"},
      {"GET_SAT_POS NOAA_19 min_el=10",
       "ERROR unknown option \"min_el=\": GET_SAT_POS takes only at=, station=\n"},
      {"ZENOTAR STATION at=2024-12-28T09:31:00Z",
       "ERROR unknown option \"at=\": ZENOTAR STATION takes no options\n"},
      {"ZENOTAR PASSES NOAA_19 min_el=5 min_el=6",
       "ERROR option min_el= given twice: each option may be given once\n"},
      {"ZENOTAR SUN at=2024-12-28T09:31:60Z",
       "ERROR at=\"2024-12-28T09:31:60Z\": not a UTC time from 1957 to 2100 in whole seconds (e.g. "
       "2024-12-28T09:31:00Z)\n"},
      {"ZENOTAR SUN at=", "ERROR at=\"\": not a UTC time from 1957 to 2100 in whole seconds (e.g. "
                          "2024-12-28T09:31:00Z)\n"},
      {"ZENOTAR MOON station=91,0,0",
       "ERROR station=\"91,0,0\": latitude 91 is out of range (-90 to 90)\n"},
      {"ZENOTAR MOON station=1,2", "ERROR station=\"1,2\": not LAT,LON,ALT_M (degrees, degrees, "
                                   "metres; e.g. 51.4779,-0.0015,46)\n"},
      {"ZENOTAR MOON station=1,2,3,4", "ERROR station=\"1,2,3,4\": not LAT,LON,ALT_M (degrees, "
                                       "degrees, metres; e.g. 51.4779,-0.0015,46)\n"},
      {"ZENOTAR MOON station=nan,0,0", "ERROR station=\"nan,0,0\": not LAT,LON,ALT_M (degrees, "
                                       "degrees, metres; e.g. 51.4779,-0.0015,46)\n"},
      {"ZENOTAR ABOVE min_el=90.5", "ERROR min_el=\"90.5\": not degrees from 0 to 90\n"},
      {"ZENOTAR ABOVE min_el=-1", "ERROR min_el=\"-1\": not degrees from 0 to 90\n"},
      {"ZENOTAR NEXT min_el=1e1", "ERROR min_el=\"1e1\": not degrees from 0 to 90\n"},
      {"ZENOTAR PASSES NOAA_19 min_el=5 24",
       "ERROR \"24\" after an option: arguments come first, then options as key=value\n"},
      {"ZENOTAR NEXT 49", "ERROR hours must be a whole number from 1 to 48, not \"49\"\n"},
      {"GET_SAT_POS NOAA_19 2 2 2 at=2024-12-28T09:31:00Z",
       "ERROR too many arguments; send HELP for the arguments\n"},
      {"GET_SAT_POS NOAA_19 10000 86400 at=2100-12-01T00:00:00Z",
       "ERROR the answer would reach past 2100-12-31T23:59:59Z, the end of the simulated time\n"},
      {"ZENOTAR DOPPLER NOAA_19", "ERROR which frequency (MHz)? send HELP for the arguments\n"},
      {"ZENOTAR DOPPLER NOAA_19 at=2024-12-28T09:31:00Z",
       "ERROR which frequency (MHz)? send HELP for the arguments\n"},
      {"ZENOTAR DOPPLER NOAA_19 0", "ERROR MHz must be a number from 0.001 to 300000, not \"0\"\n"},
      {"ZENOTAR DOPPLER NOAA_19 300000.5",
       "ERROR MHz must be a number from 0.001 to 300000, not \"300000.5\"\n"},
      {"ZENOTAR DOPPLER NOAA_19 4e2", "ERROR MHz must be a number from 0.001 to 300000, not \"4e2\"\n"},
      {"ZENOTAR DOPPLER NOAA_19 -437", "ERROR MHz must be a number from 0.001 to 300000, not \"-437\"\n"},
  };
  for (const BadRequest& c : cases)
    EXPECT_EQ(ask(world, c.command), (std::vector<std::string>{c.error, END})) << c.command;
}

// Two positions 60 s apart from 09:31 over Sydney, plus END, give 3 lines. The 58 m altitude
// becomes 0.058 km, which matches sydney.
TEST(Options, AtAndStationSetTheFirstTimeAndThePlace) {
  World world = bundled_world();
  Geodetic sydney = {-33.8688, 151.2093, 0.058};
  double at = time_of("2024-12-28T09:31:00Z");
  std::vector<std::string> lines =
      ask(world, "GET_SAT_POS NOAA_19 2 60 station=-33.8688,151.2093,58 at=2024-12-28T09:31:00Z");
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    Position p;
    // The test takes index 1 of the bundled catalogue to be NOAA 19, catalogue number 33591.
    ASSERT_EQ(locate(world.satellites[1], sydney, at + 60 * i, &p), SGP4_OK);
    EXPECT_EQ(lines[static_cast<size_t>(i)], position_line(p, 33591));
  }
  // Options are this request's own: the next one is back at the server's.
  EXPECT_EQ(ask(world, "ZENOTAR STATION"),
            (std::vector<std::string>{"lat=51.4779 lon=-0.0015 alt=0.046\n", END}));
  // The time field is back at NOW, so the earlier at= did not stay with the world.
  EXPECT_EQ(fields_of(ask(world, "GET_SAT_POS NOAA_19 1")[0])["time"], NOW);
}

TEST(PositionLines, RangeRateAndSunlightFollowTheRange) {
  World world = bundled_world();
  // 100 positions 20 s apart, plus END, give 101 lines.
  std::vector<std::string> lines = ask(world, "GET_SAT_POS NOAA_19 100 20 at=2024-12-28T09:20:00Z");
  ASSERT_EQ(lines.size(), 101u);
  bool seen[2] = {false, false};
  for (size_t i = 0; i + 2 < 100; ++i) {
    auto a = fields_of(lines[i]), b = fields_of(lines[i + 1]);
    // The rate is the range's derivative: the mean over 20 s lies between
    // the rates at its ends, give or take the curvature.
    double mean = (number_field(b, "range") - number_field(a, "range")) / 20;
    EXPECT_NEAR(mean, (number_field(a, "rate") + number_field(b, "rate")) / 2, 0.02) << lines[i];
    // The offset 8 counts " range=" (7 characters) and one blank, so rate= comes right after the
    // range value and a single space.
    EXPECT_EQ(lines[i].find("rate="), lines[i].find(" range=") + 8 + a["range"].size());
    // The rate is shown with exactly three decimals.
    EXPECT_EQ(a["rate"].size() - a["rate"].find('.') - 1, 3u);
    // The bool from lit indexes seen, so both entries are set only when lit lines of both kinds
    // occur.
    seen[a["lit"] == "yes"] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);  // it crossed the shadow's edge
}

TEST(PassLines, SayWhereToPointHowLongAndWhatCanBeSeen) {
  World world = bundled_world();
  std::vector<std::string> lines = ask(world, "ZENOTAR PASSES NOAA_19 24");
  ASSERT_GT(lines.size(), 2u);
  double start = time_of(NOW);
  // The reference is a 24-hour search from NOW over Greenwich with min_el 0; it gives one line per
  // pass, plus END.
  PassSearch search = find_passes(world.satellites[1], GREENWICH, start, start + 86400);
  describe_passes(world.satellites[1], GREENWICH, 0, &search);
  ASSERT_EQ(lines.size(), search.passes.size() + 1);
  for (size_t i = 0; i < search.passes.size(); ++i) {
    const Pass& p = search.passes[i];
    // Times are rounded to the nearest second with floor(x + 0.5), and duration is the difference
    // of the rounded times; for example, a rise at 10.4 and a set at 700.6 give 10 and 701, a
    // duration of 691.
    char expected[400];
    snprintf(expected, sizeof expected,
             "sat=33591 rise=%s rise_az=%.1f max=%s max_el=%.1f max_az=%.1f set=%s set_az=%.1f "
             "duration=%.0f visible=%.0f\n",
             format_time(floor(p.rise + 0.5)).c_str(), p.rise_az, format_time(floor(p.top + 0.5)).c_str(),
             p.top_el, p.top_az, format_time(floor(p.set + 0.5)).c_str(), p.set_az,
             floor(p.set + 0.5) - floor(p.rise + 0.5), floor(p.visible + 0.5));
    EXPECT_EQ(lines[i], expected);
  }
  // min_el keeps the passes that reach it, lines unchanged.
  std::vector<std::string> high = ask(world, "ZENOTAR PASSES NOAA_19 24 min_el=30");
  std::vector<std::string> kept;
  for (size_t i = 0; i < search.passes.size(); ++i) {
    if (search.passes[i].top_el >= 30)
      kept.push_back(lines[i]);
  }
  kept.push_back(END);
  EXPECT_EQ(high, kept);
  // The wording of an empty answer changes with the count: "1 hour" here, "2 hours" below.
  EXPECT_EQ(ask(world, "ZENOTAR PASSES NOAA_19 1 min_el=80"),
            (std::vector<std::string>{"no passes reaching 80.0 degrees over the station in the next 1 hour\n", END}));
  EXPECT_EQ(ask(world, "ZENOTAR PASSES NOAA_19 2", "2024-12-28T13:05:00Z"),
            (std::vector<std::string>{"no passes over the station in the next 2 hours\n", END}));
}

// When a window opens mid-pass, rise is left out and up_at_start, the window's start, comes right
// after sat=.
TEST(PassLines, AWindowThatCutsAPassSaysSo) {
  World world = bundled_world();
  // NOAA 19 is up at 09:35 over Greenwich.
  std::vector<std::string> lines = ask(world, "ZENOTAR PASSES NOAA_19 1", "2024-12-28T09:35:00Z");
  ASSERT_GE(lines.size(), 2u);
  auto f = fields_of(lines[0]);
  EXPECT_EQ(f["up_at_start"], "2024-12-28T09:35:00Z");
  EXPECT_EQ(f.count("rise"), 0u);
  EXPECT_EQ(lines[0].find("sat=33591 up_at_start=2024-12-28T09:35:00Z rise_az="), 0u) << lines[0];
}

TEST(Doppler, TheLinesFollowTheRangeRate) {
  World world = bundled_world();
  std::vector<std::string> lines =
      ask(world, "ZENOTAR DOPPLER NOAA_19 437.1 3 10 at=2024-12-28T09:35:00Z");
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    double t = time_of("2024-12-28T09:35:00Z") + 10.0 * static_cast<double>(i);
    Position p;
    ASSERT_EQ(locate(world.satellites[1], GREENWICH, t, &p), SGP4_OK);
    EXPECT_EQ(lines[i], doppler_line(t, 33591, p.rate, 437.1));
  }
  // Approaching at 4 km/s: heard above f, sent below it, by f * rate / c.
  EXPECT_EQ(doppler_line(0, 1, -4.2, 437.1),
            "time=1970-01-01T00:00:00Z sat=1 rate=-4.200000 shift_hz=6124 rx_mhz=437.106124 "
            "tx_mhz=437.093876\n");
  EXPECT_EQ(doppler_line(0, 1, 0, 145.8), "time=1970-01-01T00:00:00Z sat=1 rate=0.000000 "
                                          "shift_hz=0 rx_mhz=145.800000 tx_mhz=145.800000\n");
}

TEST(SunAndMoon, LinesOfTheBodiesSeenFromTheStation) {
  World world = bundled_world();
  std::vector<std::string> sun = ask(world, "ZENOTAR SUN 2 3600 at=2024-12-28T12:00:00Z");
  std::vector<std::string> moon = ask(world, "ZENOTAR MOON station=-33.8688,151.2093,58");
  ASSERT_EQ(sun.size(), 3u);
  // Without a count, MOON gives 10 lines one second apart, so moon[9] is at NOW + 9.
  ASSERT_EQ(moon.size(), 11u);
  double noon = time_of("2024-12-28T12:00:00Z");
  EXPECT_EQ(sun[1], body_line(noon + 3600, "sun", look_angles(GREENWICH, sun_position(noon + 3600))));
  Geodetic sydney = {-33.8688, 151.2093, 0.058};
  EXPECT_EQ(moon[9], body_line(time_of(NOW) + 9, "moon", look_angles(sydney, moon_position(time_of(NOW) + 9))));
  // Greenwich at midwinter noon: the Sun low in the south, 15 degrees up.
  auto f = fields_of(sun[0]);
  EXPECT_NEAR(number_field(f, "az"), 180, 1.5);
  EXPECT_NEAR(number_field(f, "el"), 15.1, 0.3);
  EXPECT_EQ(f["body"], "sun");
}

TEST(Above, EverySatelliteUpHighestFirst) {
  World world = bundled_world();
  double at = time_of("2024-12-28T09:31:00Z");
  std::vector<std::string> lines = ask(world, "ZENOTAR ABOVE at=2024-12-28T09:31:00Z");
  std::vector<std::pair<double, std::string>> expected;
  for (const Satellite& s : world.satellites) {
    Position p;
    if (locate(s, GREENWICH, at, &p) == SGP4_OK && p.look.el >= 0)
      expected.push_back({-p.look.el, position_line(p, s.catalog)});
  }
  // The key is minus the elevation, so the highest comes first; equal elevations are ordered by
  // line text.
  std::sort(expected.begin(), expected.end());
  ASSERT_GE(expected.size(), 2u);
  ASSERT_EQ(lines.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(lines[i], expected[i].second);
  std::vector<std::string> high = ask(world, "ZENOTAR ABOVE at=2024-12-28T09:31:00Z min_el=20");
  // At min_el=20 only one satellite line is left before END.
  EXPECT_EQ(high.size(), 2u);
  EXPECT_EQ(ask(world, "ZENOTAR ABOVE min_el=89"),
            (std::vector<std::string>{"no satellites at or above 89.0 degrees at 2024-12-28T09:00:00Z\n", END}));
}

TEST(Next, EveryPassOfEverySatelliteByItsFirstTimeInSlices) {
  World world = bundled_world();
  int slices = 0;
  // slices counts how many pieces the answer was produced in.
  std::vector<std::string> lines = answer_of(world, "ZENOTAR NEXT 12 min_el=5", time_of(NOW), &slices);
  EXPECT_GT(slices, static_cast<int>(world.satellites.size()));  // a satellite a slice at most
  std::vector<std::string> expected;
  for (const Satellite& s : world.satellites) {
    std::vector<std::string> own = ask(world, "ZENOTAR PASSES " + std::to_string(s.catalog) + " 12 min_el=5");
    for (const std::string& line : own) {
      if (line.compare(0, 4, "sat=") == 0)
        expected.push_back(line);
    }
  }
  ASSERT_GT(expected.size(), 5u);
  // NEXT should equal every satellite's own PASSES lines merged in stable order of rise, or of
  // up_at_start for a pass under way. ISO times of one format compare as text in time order.
  std::stable_sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
    auto first = [](const std::string& l) {
      auto f = fields_of(l);
      return f.count("rise") ? f["rise"] : f["up_at_start"];
    };
    return first(a) < first(b);
  });
  expected.push_back(END);
  EXPECT_EQ(lines, expected);
  // No pass reaches 90 degrees, so the answer is only the empty-answer line and END.
  EXPECT_EQ(ask(world, "ZENOTAR NEXT 1 min_el=90"),
            (std::vector<std::string>{"no passes reaching 90.0 degrees over the station in the next 1 hour\n", END}));
}

TEST(Help, NamesEveryCommandAndWhatTheAnswersAssume) {
  World world = bundled_world();
  // HELP comes as a single line, which is searched for each command form, option, field name and
  // assumption.
  std::string help = ask(world, "HELP")[0];
  for (const char* word :
       {"ZENOTAR DOPPLER <sat> <MHz> [count [step]]", "ZENOTAR SUN [count [step]]", "ZENOTAR MOON",
        "ZENOTAR ABOVE", "ZENOTAR NEXT [hours]", "at=", "station=", "min_el=", " rate ", " lit ",
        "rise_az", "max_az", "set_az", "duration", "visible", "shift_hz", "rx_mhz", "tx_mhz",
        "geometric", "--ut1-utc"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

}  // namespace
