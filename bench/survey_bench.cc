// What the answers about the whole catalogue cost, beside skyfield doing the
// same work on the same element sets in the same run (bench/sky_bench.py,
// its own time of the work alone), the ratio printed:
//   - ZENOTAR ABOVE over 30,000 sets (goal: 20 ms of one core at most);
//   - ZENOTAR NEXT over 24 hours for 1,000 sets;
// and the round trip of a GET_VERSION from one socket while another has
// NEXT over 48 hours for 1,000 sets under way.

#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "sim/answers/commands.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "sim/server/clock.h"
#include "sim/server/server.h"
#include "tests/loopback.h"

namespace {

const char AT[] = "2024-12-28T09:31:00Z";

/// The element sets the synthetic catalogue is made from, and how many of
/// every twenty are of each: mostly low orbits, a few deep-space ones.
const struct {
  const char* one;
  const char* two;
  int share;
} BASES[] = {
    {"1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992",
     "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028", 8},
    {"1 38771U 12049A   24363.09173364  .00000381  00000-0  19401-3 0  9993",
     "2 38771  98.6040  55.7087 0001839 103.7914 256.3468 14.21393899637091", 5},
    {"1 20580U 90037B   19321.38711875  .00000471  00000-0  17700-4 0  9991",
     "2 20580  28.4699 288.8102 0002495 321.7771 171.5855 15.09299865423838", 3},
    {"1 19822U 89016A   19331.07700297  .00016037  93960-6  28103-3 0  9992",
     "2 19822  75.0289 316.1359 1764871 261.4338  78.3806 12.01292738 15108", 2},
    {"1 21897U 92011A   06176.02341244 -.00001273  00000-0 -13525-3 0  3044",
     "2 21897  62.1749 198.0096 7421690 253.0462  20.1561  2.01269994104880", 1},
    {"1 24208U 96044A   06177.04061740 -.00000094  00000-0  10000-3 0  1600",
     "2 24208   3.8536  80.0121 0026640 311.0977  48.3000  1.00778054 36119", 1},
};

/// Puts the line's checksum in its column 69.
std::string checksummed(std::string line) {
  int sum = 0;
  for (size_t i = 0; i < 68; ++i)
    sum += isdigit(static_cast<unsigned char>(line[i])) ? line[i] - '0' : line[i] == '-';
  line[68] = static_cast<char>('0' + sum % 10);
  return line;
}

/// count element sets, numbered from 10000: the bases dated the day before
/// the benchmark's time (so that no side integrates a resonance for years)
/// and turned about the Earth's axis and along their orbits.
std::string synthetic_catalogue(size_t count) {
  std::string text;
  for (size_t i = 0; i < count; ++i) {
    int pick = static_cast<int>(i % 20), b = 0;
    while (pick >= BASES[b].share)
      pick -= BASES[b++].share;
    std::string one = BASES[b].one, two = BASES[b].two;
    char number[8], angle[16];
    snprintf(number, sizeof number, "%05zu", 10000 + i);
    one.replace(2, 5, number);
    one.replace(18, 14, "24362.50000000");
    two.replace(2, 5, number);
    snprintf(angle, sizeof angle, "%8.4f", fmod(atof(two.substr(17, 8).c_str()) + 7.31 * i, 360));
    two.replace(17, 8, angle);
    snprintf(angle, sizeof angle, "%8.4f", fmod(atof(two.substr(43, 8).c_str()) + 13.7 * i, 360));
    two.replace(43, 8, angle);
    text += "SET " + std::to_string(i) + "\n" + checksummed(one) + "\n" + checksummed(two) + "\n";
  }
  return text;
}

double at_time() {
  double t = 0;
  parse_time(AT, &t);
  return t;
}

/// The world of count synthetic sets over Greenwich, its resonances
/// integrated to the benchmark's time, as the first request would.
World synthetic_world(size_t count) {
  World world;
  world.station = GREENWICH;
  std::string error;
  if (!parse_catalogue(synthetic_catalogue(count), "synthetic", &world.satellites, &error))
    fprintf(stderr, "synthetic catalogue: %s\n", error.c_str());
  for (const Satellite& s : world.satellites) {
    StateVector ignored;
    satellite_state(s, at_time(), &ignored);
  }
  return world;
}

/// Seconds skyfield takes for the work (bench/sky_bench.py), or NaN.
double run_skyfield(const char* work, size_t count, const char* hours) {
  char path[] = "/tmp/zenotar-bench-XXXXXX";
  int fd = mkstemp(path);
  std::string text = synthetic_catalogue(count);
  bool written = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0)
    close(fd);
  double seconds = NAN;
  if (written) {
    std::string command = std::string(REFERENCE_PYTHON " " SKY_BENCH " ") + work + " " + path +
                          " 51.4779 -0.0015 46 " + std::to_string(at_time()) + " " + hours;
    FILE* out = popen(command.c_str(), "r");
    if (out == nullptr || fscanf(out, "%lf", &seconds) != 1)
      seconds = NAN;
    if (out != nullptr) {
      while (fgetc(out) != EOF) {
      }
      pclose(out);
    }
  }
  unlink(path);
  return seconds;
}

/// The same, run once per work however often the benchmark is set up.
double skyfield_seconds(const char* work, size_t count, const char* hours) {
  static std::map<std::string, double> done;
  auto it = done.find(work);
  if (it == done.end())
    it = done.emplace(work, run_skyfield(work, count, hours)).first;
  return it->second;
}

/// Makes the whole answer to request, as the server would over its slices.
size_t answer(const World& world, const std::string& request) {
  Job job = start_job(world, request.c_str(), request.size() + 1, at_time());
  std::vector<std::string> out;
  while (!job.done)
    continue_job(world, &job, 16, &out);
  return out.size();
}

void survey(benchmark::State& state, size_t count, const std::string& request, const char* work,
            const char* hours) {
  static World* world = nullptr;
  static size_t world_count = 0;
  if (world_count != count) {
    delete world;
    world = new World(synthetic_world(count));
    world_count = count;
  }
  size_t lines = 0;
  for (auto _ : state)
    lines = answer(*world, request);
  state.counters["lines"] = static_cast<double>(lines);
  double skyfield = skyfield_seconds(work, count, hours);
  state.counters["skyfield_ms"] = skyfield * 1000;
  state.SetLabel(request + " over " + std::to_string(count) + " sets; skyfield_ms: the same work");
  // skyfield's seconds over ours for one answer: its time times the
  // iterations, over the time they took.
  state.counters["skyfield_ratio"] = benchmark::Counter(
      skyfield, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_Above(benchmark::State& state) {
  survey(state, 30000, std::string("ZENOTAR ABOVE at=") + AT, "above", "0");
}
BENCHMARK(BM_Above)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Next(benchmark::State& state) {
  survey(state, 1000, std::string("ZENOTAR NEXT 24 at=") + AT, "next", "24");
}
BENCHMARK(BM_Next)->Unit(benchmark::kMillisecond)->Iterations(3);

/// One GET_VERSION round trip on fd, in seconds (5 when none comes).
double version_round_trip(int fd) {
  char buffer[256];
  double started = monotonic();
  send(fd, "GET_VERSION", 12, 0);
  pollfd ready = {fd, POLLIN, 0};
  if (poll(&ready, 1, 5000) <= 0)
    return 5;
  recv(fd, buffer, sizeof buffer, 0);
  return monotonic() - started;
}

/// A quiet client's round trip while another socket's NEXT over 48 hours
/// for 1,000 sets is under way: the server makes NEXT a satellite per call
/// and serves peers in turn, so the wait is a slice, not the survey.
void BM_GetVersionDuringNext(benchmark::State& state) {
  static World world = synthetic_world(1000);
  static SimClock clock = start_clock(at_time());
  static int fd = open_server_socket(0);
  static volatile sig_atomic_t stop = 0;
  static bool started = [] {
    std::thread([] { serve(fd, world, clock, &stop); }).detach();
    return true;
  }();
  (void)started;
  int port = bound_port(fd);
  int surveyor = loopback_connected(port), asker = loopback_connected(port);
  const std::string next = std::string("ZENOTAR NEXT 48") + '\0';
  static char sink[65536];
  for (auto _ : state) {
    state.PauseTiming();
    send(surveyor, next.data(), next.size(), 0);
    pollfd first = {surveyor, POLLIN, 0};
    if (poll(&first, 1, 5000) <= 0)  // the survey has begun: its first slice is done
      state.SkipWithError("NEXT did not begin");
    state.ResumeTiming();
    state.SetIterationTime(version_round_trip(asker));
    state.PauseTiming();
    pollfd rest = {surveyor, POLLIN, 0};
    while (poll(&rest, 1, 2000) > 0)
      recv(surveyor, sink, sizeof sink, 0);
    state.ResumeTiming();
  }
  state.SetLabel("while another socket's NEXT 48 over 1,000 sets runs");
  close(surveyor);
  close(asker);
}
BENCHMARK(BM_GetVersionDuringNext)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
