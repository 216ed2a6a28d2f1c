// The real zenotar-sim reading its catalogue again on SIGHUP while it
// answers, and its states at chosen seconds held to python3-sgp4.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loopback.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"
#include "tests/sim_process.h"

namespace {

// The whole datagram that ends a stream, as these tests compare it.
const std::string END = "\x1A";

/// Puts text in place of path at once, as a catalogue is refreshed.
void replace_file(const std::string& path, const std::string& text) {
  // rename swaps the name in one step, so a reload reads either the old file or the new one whole.
  // A failed ASSERT here returns from replace_file only, not from the test.
  std::string fresh = temporary_file(text);
  ASSERT_EQ(rename(fresh.c_str(), path.c_str()), 0);
}

/// Every datagram of one streamed answer, up to its end mark.
std::vector<std::string> ask(int fd, const std::string& request) {
  // Each datagram may take up to 10 seconds after the one before.
  return ask_stream(fd, request, 10000);
}

/// The names a LIST answer gives, by their prefix: "A", "B", or "mixed".
std::string list_prefix(const std::vector<std::string>& lines) {
  std::string prefix;
  for (const std::string& line : lines) {
    // Only the one character after " name=" is taken. Lines without it, such as the end mark, are
    // skipped, and no named line at all gives an empty prefix.
    size_t at = line.find(" name=");
    if (at == std::string::npos)
      continue;
    std::string name = line.substr(at + 6, 1);
    if (!prefix.empty() && prefix != name)
      return "mixed";
    prefix = name;
  }
  return prefix;
}

class Reload : public testing::Test {
 protected:
  void SetUp() override {
    // Each LIST answer of this catalogue is expected as 151 datagrams with END last.
    path = temporary_file(iss_copies("A", 150));
    ASSERT_TRUE(start_sim(&sim, {"--tle", path, "--time", "2008-09-20T12:25:40Z"}));
  }
  void TearDown() override {
    // 0 means the simulator ended on SIGTERM with exit status 0.
    EXPECT_EQ(stop_sim(&sim, SIGTERM), 0);
    unlink(path.c_str());
  }
  std::string path;
  SimProcess sim;
};

TEST_F(Reload, EveryRequestIsAnsweredWholeFromOneCatalogue) {
  // Four asking threads and the reloading loop share these flags and the count.
  std::atomic<bool> mixed{false}, lost{false}, seen_a{false}, seen_b{false};
  std::atomic<int> answered{0};
  std::vector<std::thread> askers;
  for (int k = 0; k < 4; ++k) {
    askers.emplace_back([&] {
      int fd = loopback_connected(sim.port);
      for (int i = 0; i < 15; ++i) {
        std::vector<std::string> lines = ask(fd, "ZENOTAR LIST");
        // Any answer of the wrong length, or one that does not end with END, marks a datagram lost
        // or an answer cut short.
        lost = lost || lines.size() != 151 || lines.back() != END;
        std::string prefix = list_prefix(lines);
        mixed = mixed || prefix == "mixed";
        seen_a = seen_a || prefix == "A";
        seen_b = seen_b || prefix == "B";
        ++answered;
      }
      close(fd);
    });
  }
  // Swaps the file between B and A, starting with B, until all 60 answers (4 threads × 15) are in,
  // with 2 ms between reloads.
  for (int i = 0; answered < 60; ++i) {
    replace_file(path, iss_copies(i % 2 == 0 ? "B" : "A", 150));
    kill(sim.pid, SIGHUP);
    usleep(2000);
  }
  for (std::thread& t : askers)
    t.join();
  EXPECT_FALSE(lost);
  EXPECT_FALSE(mixed);
  EXPECT_TRUE(seen_a && seen_b);  // the reloads came while the answers were made
  // A last swap to B, so the final answer must be B whichever file the loop ended on.
  replace_file(path, iss_copies("B", 150));
  kill(sim.pid, SIGHUP);
  int fd = loopback_connected(sim.port);
  EXPECT_EQ(list_prefix(ask(fd, "ZENOTAR LIST")), "B");
  close(fd);
}

TEST_F(Reload, AFileThatGivesNoCatalogueLeavesTheOldOne) {
  int fd = loopback_connected(sim.port);
  // Both a text that is no catalogue and an empty file must leave catalogue A in place.
  for (const std::string& broken : {std::string("not a catalogue\n"), std::string()}) {
    replace_file(path, broken);
    kill(sim.pid, SIGHUP);  // a signal sent before the request is seen before it
    std::vector<std::string> lines = ask(fd, "ZENOTAR LIST");
    // Still 151 datagrams: the old catalogue is answered whole.
    EXPECT_EQ(lines.size(), 151u);
    EXPECT_EQ(list_prefix(lines), "A");
  }
  unlink(path.c_str());
  kill(sim.pid, SIGHUP);  // a file that has gone
  EXPECT_EQ(list_prefix(ask(fd, "ZENOTAR LIST")), "A");
  close(fd);
}

TEST_F(Reload, ALiveTrackGoesOnOrEndsWhereItsSatelliteIsGone) {
  int fd = loopback_connected(sim.port);
  std::string request = "ZENOTAR TRACK 5 60", datagram;
  send(fd, request.c_str(), request.size() + 1, 0);
  ASSERT_TRUE(receive_datagram(fd, &datagram, 5000));
  // The satellite field is expected at byte 25 of each line, so a line for another satellite or
  // one laid out differently fails.
  EXPECT_EQ(datagram.find(" sat=5 "), 25u) << datagram;
  replace_file(path, iss_copies("B", 150, 7));  // 5 stays
  kill(sim.pid, SIGHUP);
  ASSERT_TRUE(receive_datagram(fd, &datagram, 5000));
  EXPECT_EQ(datagram.find(" sat=5 "), 25u) << datagram;
  replace_file(path, iss_copies("A", 150, 5));  // 5 has gone
  kill(sim.pid, SIGHUP);
  std::vector<std::string> rest;
  // Stops at END or after 5 silent seconds. On silence, datagram keeps the last one received, so
  // the check after the loop fails.
  while (receive_datagram(fd, &datagram, 5000) && datagram != END)
    rest.push_back(datagram);
  EXPECT_EQ(datagram, END);
  ASSERT_FALSE(rest.empty());
  EXPECT_EQ(rest.back(), "ERROR 5: no longer in the catalogue after a reload\n");
  close(fd);
}

TEST(SimState, AtAnySecondAgreesWithSgp4ToTheMillimetre) {
  const std::string one = "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992";
  const std::string two = "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028";
  // One catalogue holds both NOAA 19 and the ISS, and each case picks its satellite by number.
  std::string path = temporary_file("NOAA 19\n" + one + "\n" + two + "\n" + ISS_2008_TLE);
  const struct {
    const char* satellite;
    const char* clock;
    std::string one, two;
  } cases[] = {{"33591", "2024-12-28T03:54:43Z", one, two},
               {"25544", "2008-09-21T00:00:01Z", ISS_2008_LINE1, ISS_2008_LINE2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.satellite);
    SimProcess sim;
    ASSERT_TRUE(start_sim(&sim, {"--tle", path, "--time", c.clock}));
    int fd = loopback_connected(sim.port);
    // Six states are expected plus the end mark, hence the at least 7 lines and the 36 values
    // below.
    std::vector<std::string> lines = ask(fd, std::string("ZENOTAR STATE ") + c.satellite + " 6 3607");
    close(fd);
    EXPECT_EQ(stop_sim(&sim, SIGTERM), 0);
    ASSERT_GE(lines.size(), 7u);
    std::vector<std::string> args = {"state", c.one, c.two};
    std::vector<double> ours;
    for (const std::string& line : lines) {
      // %31s leaves room for the ending zero in 32 bytes.
      char time_text[32];
      int number;
      double v[6];
      // Lines that do not match all eight fields, such as the end mark, are skipped.
      if (sscanf(line.c_str(), "time=%31s sat=%d x=%lf y=%lf z=%lf vx=%lf vy=%lf vz=%lf", time_text,
                 &number, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 8)
        continue;
      struct tm parts = {};
      strptime(time_text, "%Y-%m-%dT%H:%M:%SZ", &parts);
      // timegm reads parts as UTC, matching the Z of the time text, so the reference gets the same
      // seconds.
      args.push_back(std::to_string(timegm(&parts)));
      ours.insert(ours.end(), v, v + 6);
    }
    ASSERT_EQ(ours.size(), 36u);
    // The reference prints one line per time, in order: the time, an error code, then x, y, z, vx,
    // vy and vz.
    std::istringstream theirs(reference_output(args));
    for (size_t i = 0; i < 6; ++i) {
      double unix_time, v[6];
      int error;
      ASSERT_TRUE(theirs >> unix_time >> error >> v[0] >> v[1] >> v[2] >> v[3] >> v[4] >> v[5]);
      EXPECT_EQ(error, 0);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(ours[6 * i + k], v[k], 1e-6) << "line " << i;          // 1 mm, printed to 1 mm
        EXPECT_NEAR(ours[6 * i + 3 + k], v[3 + k], 1e-8) << "line " << i;  // printed to 1 µm/s
      }
    }
  }
  unlink(path.c_str());
}

}  // namespace
