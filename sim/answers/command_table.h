// The command table: every command's words, its arguments with their
// defaults and ranges, what makes its answer, and its line of HELP.
#ifndef ZENOTAR_SIM_ANSWERS_COMMAND_TABLE_H_
#define ZENOTAR_SIM_ANSWERS_COMMAND_TABLE_H_

#include <stddef.h>

#include <string>
#include <vector>

#include "sim/answers/job.h"

/// The most lines one GET_SAT_POS or ZENOTAR STATE answers with.
inline constexpr long MAX_POSITIONS = 10000;
/// The longest step between two of those lines, in seconds.
inline constexpr long MAX_STEP_SECONDS = 86400;
/// The longest live track, in seconds.
inline constexpr long MAX_TRACK_SECONDS = 600;
/// The longest ground track of ZENOTAR MAP, in minutes.
inline constexpr long MAX_MAP_MINUTES = 1440;
/// The longest look-ahead of ZENOTAR PASSES, in hours.
inline constexpr long MAX_PASS_HOURS = 168;
/// The longest look-ahead of ZENOTAR NEXT, in hours.
inline constexpr long MAX_NEXT_HOURS = 48;

/// An optional whole-number argument: the first goes to Job::count, the
/// second to Job::step.
struct Argument {
  const char* name;
  long fallback, low, high;
};

/// How HELP shows a command's argument ranges: not at all, after its
/// description, or on a line of their own that closes the description.
enum RangesShown { RANGES_HIDDEN, RANGES_AFTER, RANGES_BELOW };

/// A command: its words, where its satellite stands (0: it has none),
/// whether a frequency follows it, its arguments, the last simulated second
/// its answer reaches, its maker and the options it takes.
struct Command {
  const char* verb;
  const char* sub;  ///< the second word, or "" when the verb stands alone
  size_t satellite_at;
  Argument arguments[2];
  size_t argument_count;
  double (*last_time)(const Job& job);  ///< nullptr: the answer has no times
  LineMaker line;  ///< nullptr for a live track, which the server makes
  const char* help;
  RangesShown ranges;
  unsigned options;  ///< OptionBits
  bool frequency;    ///< a frequency in MHz follows the satellite
};

/// The command the words name, by its index in the table; -1 if none.
int find_command(const std::vector<std::string>& words);

/// The command at index (from find_command).
const Command& command_at(int index);

/// The command's words as HELP and errors name it: "ZENOTAR PASSES".
std::string command_name(const Command& command);

/// Where the command's first argument stands among the words.
size_t first_argument_at(const Command& command);

/// The text HELP answers with, made from the table.
std::string help_text();

#endif  // ZENOTAR_SIM_ANSWERS_COMMAND_TABLE_H_
