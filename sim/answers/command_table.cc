// The command table, in the order HELP lists it.

#include "sim/answers/command_table.h"

#include "sim/answers/makers.h"

namespace {

constexpr char HELP_NOTES[] =
    "<sat> is a catalogue number or a name in any case: NOAA_19 or \"NOAA 19\" for a name\n"
    "with blanks, or its first word where that is unique (ISS); or the designator in\n"
    "parentheses of a name (AO-73), or the international designator (1998-067A, 98067A).\n"
    "Position lines: time sat lat lon (degrees, WGS-84) alt (km) az el (degrees) range (km).\n"
    "Pass lines: rise max max_el set; up_at_start or up_at_end where the window cuts a\n"
    "pass, and min min_el too when the satellite is up the whole window.\n"
    "Orbits: SGP4/SDP4 (WGS-72, improved mode), as exact as the official verification set;\n"
    "the error that remains is the element set's own, and it grows with the set's age.\n"
    "Where SGP4 gives no position (a decayed satellite, elements it cannot use) the answer\n"
    "ends with ERROR <sat>: <reason> at <time>. An answer from elements more than 30 days\n"
    "from its first time begins with WARNING <sat>: elements are N days from <time>.\n"
    "Catalogues: two- and three-line sets (Alpha-5 numbers), OMM as CSV, XML, JSON, KVN;\n"
    "SIGHUP to the server reads them again.";

/// The column where HELP's descriptions begin.
constexpr size_t HELP_COLUMN = 38;

bool help_answer(const World&, Job* job, std::string* line) {
  *line = help_text();
  return job->next == 0;
}

double last_of_lines(const Job& job) {
  return job.start + static_cast<double>((job.count - 1) * job.step);
}

double last_of_seconds(const Job& job) {
  return job.start + static_cast<double>(job.count);
}

double last_of_hours(const Job& job) {
  return job.start + static_cast<double>(job.count) * 3600;
}

constexpr Argument COUNT = {"count", 10, 1, MAX_POSITIONS};
constexpr Argument STEP = {"step", 1, 1, MAX_STEP_SECONDS};
constexpr Argument NONE = {"", 0, 0, 0};

constexpr Command COMMANDS[] = {
    {"GET_VERSION", "", 0, {NONE, NONE}, 0, nullptr, version_answer,
     "name and version of this server", RANGES_HIDDEN},
    {"GET_TIME", "", 0, {NONE, NONE}, 0, nullptr, time_answer, "the simulated UTC clock",
     RANGES_HIDDEN},
    {"GET_SAT_POS", "", 1, {COUNT, STEP}, 2, last_of_lines, positions_answer,
     "positions from now, every step seconds (stream;", RANGES_BELOW},
    {"ZENOTAR", "STATE", 2, {COUNT, STEP}, 2, last_of_lines, states_answer,
     "TEME position (km) and velocity (km/s), same times", RANGES_HIDDEN},
    {"ZENOTAR", "LIST", 0, {NONE, NONE}, 0, nullptr, list_answer,
     "satellites, age and epoch of their elements, state", RANGES_HIDDEN},
    {"ZENOTAR", "TRACK", 2, {{"seconds", 10, 1, MAX_TRACK_SECONDS}, NONE}, 1, last_of_seconds,
     nullptr, "live position once a second", RANGES_AFTER},
    {"ZENOTAR", "PASSES", 2, {{"hours", 24, 1, MAX_PASS_HOURS}, NONE}, 1, last_of_hours,
     passes_answer, "passes over the ground station", RANGES_AFTER},
    {"ZENOTAR", "STATION", 0, {NONE, NONE}, 0, nullptr, station_answer, "the ground station",
     RANGES_HIDDEN},
    {"HELP", "", 0, {NONE, NONE}, 0, nullptr, help_answer, "this text", RANGES_HIDDEN},
};

/// How HELP writes the command's words: "ZENOTAR STATE <sat> [count [step]]".
std::string usage(const Command& c) {
  std::string text = c.verb;
  if (*c.sub != '\0')
    text += std::string(" ") + c.sub;
  if (c.satellite_at != 0)
    text += " <sat>";
  std::string optional;
  for (size_t i = c.argument_count; i-- > 0;)
    optional = "[" + std::string(c.arguments[i].name) + (optional.empty() ? "" : " ") + optional + "]";
  return optional.empty() ? text : text + " " + optional;
}

/// The ranges and defaults of the command's arguments, named where there are several.
std::string ranges(const Command& c) {
  std::string text;
  for (size_t i = 0; i < c.argument_count; ++i) {
    const Argument& a = c.arguments[i];
    text += i == 0 ? "" : "; ";
    text += c.argument_count > 1 ? std::string(a.name) + " " : "";
    text += std::to_string(a.low) + " to " + std::to_string(a.high) + ", default " +
            std::to_string(a.fallback);
  }
  return text;
}

}  // namespace

int find_command(const std::vector<std::string>& words) {
  for (size_t i = 0; i < std::size(COMMANDS); ++i) {
    const Command& c = COMMANDS[i];
    bool sub_matches = *c.sub == '\0' || (words.size() > 1 && words[1] == c.sub);
    if (words[0] == c.verb && sub_matches)
      return static_cast<int>(i);
  }
  return -1;
}

const Command& command_at(int index) {
  return COMMANDS[index];
}

size_t first_argument_at(const Command& c) {
  return c.satellite_at != 0 ? c.satellite_at + 1 : *c.sub != '\0' ? 2 : 1;
}

std::string help_text() {
  std::string text = "ZENOTAR simulator commands:\n";
  for (const Command& c : COMMANDS) {
    std::string line = "  " + usage(c);
    line.resize(HELP_COLUMN, ' ');
    line += c.help;
    if (c.ranges == RANGES_AFTER)
      line += " (" + ranges(c) + ")";
    else if (c.ranges == RANGES_BELOW)
      line += "\n" + std::string(HELP_COLUMN, ' ') + ranges(c) + ")";
    text += line + "\n";
  }
  return text + HELP_NOTES;
}
