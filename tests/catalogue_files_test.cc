// The real zenotar-sim with catalogue files an operator meets: the size of
// today's public catalogue, and files made to cost it time and memory.

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loopback.h"
#include "tests/sim_process.h"

namespace {

/// The server's peak resident memory in kB, from /proc.
long peak_kb(pid_t pid) {
  FILE* status = fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  long kb = -1;
  char line[256];
  while (status != nullptr && fgets(line, sizeof line, status) != nullptr)
    sscanf(line, "VmHWM: %ld kB", &kb);
  if (status != nullptr)
    fclose(status);
  return kb;
}

/// Every datagram of one streamed answer, from a socket of its own.
std::vector<std::string> ask(int port, const std::string& request) {
  int fd = loopback_connected(port);
  std::vector<std::string> datagrams = ask_stream(fd, request, 20000);
  close(fd);
  return datagrams;
}

/// A geostationary set of 1957, numbered n: a one-day resonance whose
/// integrator would run a century to reach a clock in 2056.
std::string old_geostationary(int n) {
  char number[16];
  snprintf(number, sizeof number, "%05d", n);
  std::string one = "1 " + std::string(number) + "U 57001A   57001.00000000  .00000000  00000-0  00000-0 0  999";
  std::string two = "2 " + std::string(number) + "   0.0500  80.0121 0002664 311.0977  48.3000  1.00273791    1";
  return "GEO " + std::to_string(n) + "\n" + with_checksum(one) + "\n" + with_checksum(two) + "\n";
}

TEST(CatalogueFiles, TheSizeOfTodaysPublicCatalogueLoadsWhole) {
  std::string path = temporary_file(iss_copies("SAT", 30000));
  SimProcess sim;
  ASSERT_TRUE(start_sim(&sim, {"--tle", path, "--time", "2008-09-20T12:25:40Z"}));
  EXPECT_NE(sim.said.find(" 30000 satellites, "), std::string::npos) << sim.said;
  std::vector<std::string> last = ask(sim.port, "GET_SAT_POS SAT-30000 1");
  ASSERT_EQ(last.size(), 2u);
  EXPECT_EQ(last[0].compare(0, 40, "time=2008-09-20T12:25:40Z sat=30000 lat="), 0) << last[0];
  EXPECT_EQ(stop_sim(&sim, SIGTERM), 0);
  unlink(path.c_str());
}

TEST(CatalogueFiles, ResonantSetsFarFromTheClockCostNothingUntilAsked) {
  // Side by side: a server with one set, and one with a thousand
  // geostationary sets of 1957 at a clock in 2056.
  std::string small = temporary_file(old_geostationary(1));
  std::string hostile;
  for (int n = 1; n <= 1000; ++n)
    hostile += old_geostationary(n);
  std::string big = temporary_file(hostile);
  long peaks[2];
  const std::string* paths[] = {&small, &big};
  for (int i = 0; i < 2; ++i) {
    SimProcess sim;
    ASSERT_TRUE(start_sim(&sim, {"--tle", *paths[i], "--time", "2056-12-31T00:00:00Z"}));
    ASSERT_EQ(ask(sim.port, "GET_SAT_POS 1 1").size(), 3u);  // a WARNING, a position, the mark
    peaks[i] = peak_kb(sim.pid);
    EXPECT_EQ(stop_sim(&sim, SIGTERM), 0);
  }
  ASSERT_GT(peaks[0], 0);
  // A set costs about a kilobyte; integrator states kept for a century of
  // each would cost tens of kilobytes a set.
  EXPECT_LT(peaks[1] - peaks[0], 16 * 1024) << peaks[0] << " kB, then " << peaks[1] << " kB";
  unlink(small.c_str());
  unlink(big.c_str());
}

}  // namespace
