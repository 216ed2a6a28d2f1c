// Runs a program the way the benchmark measures it: its wall time, and the
// peak resident memory of the program itself.
#ifndef ZENOTAR_BENCH_MEASURED_RUN_H_
#define ZENOTAR_BENCH_MEASURED_RUN_H_

#include <string>
#include <vector>

struct MeasuredRun {
  double seconds;
  long peak_kb;  ///< the program's own peak resident set; -1 where unknown
  int status;    ///< its exit status; -1 when it did not exit
};

/// Runs argv, with env added to the environment, standard input from
/// in_path and standard output to out_path, and waits for its end.
MeasuredRun run_measured(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& in_path, const std::string& out_path);

#endif  // ZENOTAR_BENCH_MEASURED_RUN_H_
