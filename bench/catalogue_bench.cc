// What loading a catalogue costs: 30,000 sets, the size of today's public
// catalogue, as two-line sets and as OMM CSV, each beside python3-sgp4
// reading the same file in the same run, and the memory a satellite takes.

#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include <benchmark/benchmark.h>

#include "sim/orbit/catalogue.h"
#include "sim/orbit/elements.h"
#include "tests/synthetic_catalogue.h"

namespace {

// Each benchmark below makes or reads 30,000 sets.
constexpr int SETS = 30000;

// Each set is a name line "SAT n" and its two lines, numbered from 1, so 30,000 sets make 90,000
// lines.
std::string two_line_catalogue() {
  std::string text, one, two;
  for (int n = 1; n <= SETS; ++n) {
    public_mix_lines(n, &one, &two);
    text += "SAT " + std::to_string(n) + "\n" + one + "\n" + two + "\n";
  }
  return text;
}

/// The same sets as OMM CSV, values copied from the two-line fields.
std::string omm_catalogue() {
  std::string text =
      "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
      "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
      "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n";
  std::string one, two;
  for (int n = 1; n <= SETS; ++n) {
    public_mix_lines(n, &one, &two);
    // Characters 23 to 31 of line one are the fraction of the epoch's day; times 86400 it is
    // seconds, so .5 gives 43200, written as 12:00:00.000000 on a fixed date.
    double fraction = atof(one.substr(23, 9).c_str()) * 86400;
    char epoch[40];
    snprintf(epoch, sizeof epoch, "2024-12-28T%02d:%02d:%09.6f", static_cast<int>(fraction / 3600),
             static_cast<int>(fmod(fraction, 3600) / 60), fmod(fraction, 60));
    // Fields of line two by column: mean motion at 52, eccentricity at 26 (its decimal point
    // implied, hence the "."), then inclination, node, perigee and anomaly at 8, 17, 34 and 43;
    // the fields after them are fixed.
    text += "SAT " + std::to_string(n) + ",2024-001A," + epoch + "," + two.substr(52, 11) + ",." +
            two.substr(26, 7) + "," + two.substr(8, 8) + "," + two.substr(17, 8) + "," +
            two.substr(34, 8) + "," + two.substr(43, 8) + ",0,U," + std::to_string(n) +
            ",999,1,.0001,.00001,0\n";
  }
  return text;
}

// Returns the new file's path, or an empty string when it could not be made or one write did not
// take all of text.
std::string write_temporary(const std::string& text) {
  char path[] = "/tmp/zenotar-bench-XXXXXX";
  int fd = mkstemp(path);
  bool whole = fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  if (fd >= 0)
    close(fd);
  return whole ? path : "";
}

const std::string& catalogue(int form) {
  // Both texts are built on the first call and kept for the run; form 0 is two-line and 1 OMM CSV,
  // as in FORMS.
  static const std::string texts[] = {two_line_catalogue(), omm_catalogue()};
  return texts[form];
}

const char* const FORMS[] = {"two-line", "omm-csv"};

void BM_LoadCatalogue(benchmark::State& state) {
  const std::string& text = catalogue(static_cast<int>(state.range(0)));
  state.SetLabel(FORMS[state.range(0)]);
  size_t loaded = 0, bytes = 0;
  for (auto _ : state) {
    // The heap in use is sampled while read is still alive, so the difference is what the loaded
    // catalogue holds.
    size_t before = mallinfo2().uordblks;
    CatalogueRead read = read_catalogue(text);
    keep_newest(&read.satellites);
    bytes = mallinfo2().uordblks - before;
    loaded = read.satellites.size();
    benchmark::DoNotOptimize(read);
  }
  state.counters["sets"] = static_cast<double>(loaded);
  state.counters["bytes/set"] = static_cast<double>(bytes) / static_cast<double>(loaded);
}
BENCHMARK(BM_LoadCatalogue)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

/// The baseline: python3-sgp4 reading the same file, timed by itself.
void BM_LoadCatalogueReference(benchmark::State& state) {
  std::string path = write_temporary(catalogue(static_cast<int>(state.range(0))));
  state.SetLabel(std::string(FORMS[state.range(0)]) + ", python3-sgp4");
  double sets = 0;
  for (auto _ : state) {
    std::string command = "/usr/bin/python3 " ZENOTAR_SOURCE_DIR "/bench/load_reference.py " +
                          std::string(FORMS[state.range(0)]) + " " + path;
    FILE* reference = popen(command.c_str(), "r");
    double seconds = NAN;
    // The script must print its seconds and the sets it read; otherwise the benchmark is skipped.
    if (reference == nullptr || fscanf(reference, "%lf %lf", &seconds, &sets) != 2) {
      state.SkipWithError("python3-sgp4 did not run");
      if (reference != nullptr)
        pclose(reference);
      break;
    }
    pclose(reference);
    // Under UseManualTime this is the script's own time, so starting python3 is not counted.
    state.SetIterationTime(seconds);
  }
  state.counters["sets"] = sets;
  unlink(path.c_str());
}
BENCHMARK(BM_LoadCatalogueReference)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
