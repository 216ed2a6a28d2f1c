// What the pictures cost beside the search they draw: ZENOTAR SKY beside
// ZENOTAR PASSES of the same satellite and window, and ZENOTAR MAP beside
// GET_SAT_POS of its one position.

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sim/answers/commands.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/time_scales.h"

extern const char BUNDLED_CATALOGUE[];

namespace {

const World& bundled() {
  static World world = [] {
    World w;
    w.station = GREENWICH;
    std::string error;
    parse_catalogue(BUNDLED_CATALOGUE, "bundled", &w.satellites, &error);
    return w;
  }();
  return world;
}

const char* const REQUESTS[] = {"ZENOTAR PASSES NOAA_19 24", "ZENOTAR SKY NOAA_19 24",
                                "GET_SAT_POS NOAA_19 1", "ZENOTAR MAP NOAA_19 100",
                                "ZENOTAR MAP NOAA_19 100 width=200", "ZENOTAR MAP NOAA_19 1 width=200"};

void BM_Picture(benchmark::State& state) {
  const char* request = REQUESTS[state.range(0)];
  state.SetLabel(request);
  double now;
  parse_time("2024-12-28T09:00:00Z", &now);
  size_t bytes = 0;
  for (auto _ : state) {
    Job job = start_job(bundled(), request, strlen(request) + 1, now);
    std::vector<std::string> out;
    while (!job.done)
      continue_job(bundled(), &job, 64, &out);
    bytes = 0;
    for (const std::string& datagram : out)
      bytes += datagram.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Picture)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace
