// What the whole catalogue costs, 30,000 sets of the public catalogue's orbit
// mix, each figure beside the scalar path in the same run (path 1 is the
// scalar propagator set by set; 4 is AVX2, 8 AVX-512, where the processor has
// them):
//   - propagating every set to one time, and the near-Earth sets alone;
//   - ABOVE over the whole catalogue, every slice of it;
//   - the visible seconds of a day's passes, their samples in lanes or not;
//   - NEXT over 24 hours (from Greenwich with min_el=10, and from 70 degrees
//     north with min_el=30), every slice of it, with the sets ruled out and
//     searched, beside the pass search of every set with no screen.

#include <math.h>

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "sim/answers/commands.h"
#include "sim/orbit/pass_details.h"
#include "sim/orbit/pass_screen.h"
#include "sim/orbit/passes.h"
#include "sim/orbit/sgp4_batch.h"
#include "sim/orbit/time_scales.h"
#include "tests/synthetic_catalogue.h"

namespace {

constexpr int SETS = 30000;

struct Catalogue {
  std::vector<Satellite> satellites;
  Sgp4Batch batch;
  double time;
};

const Catalogue& catalogue() {
  static const Catalogue* c = [] {
    auto* made = new Catalogue;
    made->satellites = public_mix_catalogue(SETS);
    batch_prepare(made->satellites, &made->batch);
    made->time = made->satellites[0].epoch + 6 * 3600;
    return made;
  }();
  return *c;
}

/// Sets the path the benchmark asks for; false (and skipped) where the
/// processor lacks it.
bool take_path(benchmark::State& state) {
  BatchPath wanted = static_cast<BatchPath>(state.range(0));
  if (batch_force_path(wanted) != wanted) {
    state.SkipWithError("the processor lacks this path");
    return false;
  }
  state.SetLabel(wanted == BATCH_SCALAR ? "scalar" : wanted == BATCH_AVX2 ? "AVX2" : "AVX-512");
  return true;
}

/// Every set to one time (range 1: 0), or only the near-Earth sets (1).
void BM_PropagateCatalogue(benchmark::State& state) {
  if (!take_path(state))
    return;
  const Catalogue& c = catalogue();
  bool near_only = state.range(1) != 0;
  size_t end = near_only ? c.batch.lanes : c.batch.slots;
  BatchStates states;
  double time = c.time;
  for (auto _ : state) {
    batch_states(c.satellites, c.batch, time, 0, end, &states);
    benchmark::DoNotOptimize(states.out.data());
    time += 1;
  }
  size_t sets = 0;
  for (size_t slot = 0; slot < end; ++slot)
    sets += c.batch.satellite[slot] >= 0;
  state.counters["sets"] = static_cast<double>(sets);
  state.counters["sets/s"] = benchmark::Counter(
      static_cast<double>(sets) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  size_t scalar_sets = 0;
  for (size_t slot = c.batch.lanes; slot < c.batch.slots; ++slot)
    scalar_sets += c.batch.satellite[slot] >= 0;
  state.counters["deep-space share %"] =
      100.0 * static_cast<double>(scalar_sets) / static_cast<double>(c.satellites.size());
  state.counters["layout MiB"] = static_cast<double>(batch_bytes(c.batch)) / (1 << 20);
  batch_force_path(BATCH_AVX512);
}
BENCHMARK(BM_PropagateCatalogue)
    ->ArgsProduct({{BATCH_SCALAR, BATCH_AVX2, BATCH_AVX512}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

/// The world of the answers: the same catalogue, seen from Greenwich.
const World& world() {
  static const World* w = [] {
    auto* made = new World;
    made->satellites = catalogue().satellites;
    made->station = GREENWICH;
    batch_prepare(made->satellites, &made->batch);
    return made;
  }();
  return *w;
}

/// Makes the whole answer to command, slice by slice; returns its datagrams
/// and counts the calls; screen gets what NEXT's screen said of each slot.
size_t answer(const std::string& command, double now, size_t* calls,
              std::vector<char>* screen = nullptr) {
  Job job = start_job(world(), command.c_str(), command.size() + 1, now);
  std::vector<std::string> out;
  *calls = 0;
  while (!job.done) {
    continue_job(world(), &job, 64, &out);
    ++*calls;
  }
  if (screen != nullptr)
    *screen = job.screen;
  return out.size();
}

void BM_Above(benchmark::State& state) {
  if (!take_path(state))
    return;
  double now = floor(catalogue().time);
  std::string command = "ZENOTAR ABOVE at=" + format_time(now);
  size_t lines = 0, calls = 0;
  for (auto _ : state)
    lines = answer(command, now, &calls);
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["slices"] = static_cast<double>(calls);
  batch_force_path(BATCH_AVX512);
}
BENCHMARK(BM_Above)->Arg(BATCH_SCALAR)->Arg(BATCH_AVX2)->Arg(BATCH_AVX512)->Unit(benchmark::kMillisecond);

/// The visible seconds of every pass over Greenwich in a day (141,000 at
/// min_el=10, searched once beforehand), their samples in lanes or not.
void BM_PassDetails(benchmark::State& state) {
  if (!take_path(state))
    return;
  const Catalogue& c = catalogue();
  static const std::vector<PassSearch>* found = [&c] {
    auto* made = new std::vector<PassSearch>;
    double now = floor(c.time);
    for (const Satellite& s : c.satellites)
      made->push_back(find_passes(s, GREENWICH, now, now + 86400));
    return made;
  }();
  size_t passes = 0;
  for (auto _ : state) {
    passes = 0;
    for (size_t i = 0; i < c.satellites.size(); ++i) {
      PassSearch search = (*found)[i];
      describe_passes(c.satellites[i], GREENWICH, 10, &search);
      passes += search.passes.size();
    }
  }
  state.counters["passes"] = static_cast<double>(passes);
  batch_force_path(BATCH_AVX512);
}
BENCHMARK(BM_PassDetails)->Arg(BATCH_SCALAR)->Arg(BATCH_AVX2)->Arg(BATCH_AVX512)
    ->Iterations(3)->Unit(benchmark::kMillisecond);

/// NEXT over 24 hours, from Greenwich with min_el=10 (range 1: 0) or from
/// 70 degrees north with min_el=30 (1); path 0 is the search of every set
/// one at a time, with no screen, as the answer was made before (the
/// visibility samples of each pass still take the lanes where there are any).
void BM_Next(benchmark::State& state) {
  double now = floor(catalogue().time);
  bool north = state.range(1) != 0;
  Geodetic station = north ? Geodetic{70, 25, 0} : GREENWICH;
  double min_el = north ? 30 : 10;
  if (state.range(0) == 0) {
    state.SetLabel("no screen, one set at a time");
    size_t passes = 0;
    for (auto _ : state) {
      passes = 0;
      for (const Satellite& s : world().satellites) {
        PassSearch search = find_passes(s, station, now, now + 86400);
        describe_passes(s, station, min_el, &search);
        passes += search.passes.size();
      }
    }
    state.counters["lines"] = static_cast<double>(passes);
    return;
  }
  if (!take_path(state))
    return;
  std::string command = "ZENOTAR NEXT 24 at=" + format_time(now) +
                        (north ? " station=70,25,0 min_el=30" : " min_el=10");
  size_t lines = 0, calls = 0;
  std::vector<char> screen;
  for (auto _ : state)
    lines = answer(command, now, &calls, &screen);
  double counts[3] = {0, 0, 0};
  for (size_t slot = 0; slot < screen.size(); ++slot)
    if (world().batch.satellite[slot] >= 0)
      ++counts[static_cast<int>(screen[slot])];
  state.counters["lines"] = static_cast<double>(lines - 1);
  state.counters["slices"] = static_cast<double>(calls);
  state.counters["out by orbit"] = counts[SCREEN_OUT_OF_REACH];
  state.counters["out by scan"] = counts[SCREEN_SCANNED_OUT];
  state.counters["searched"] = counts[SCREEN_SEARCH];
  batch_force_path(BATCH_AVX512);
}
BENCHMARK(BM_Next)
    ->ArgsProduct({{0, BATCH_SCALAR, BATCH_AVX2, BATCH_AVX512}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
