// The command table, in the order HELP lists it.

#include "sim/answers/command_table.h"

#include "sim/answers/makers.h"
#include "sim/answers/picture_makers.h"
#include "sim/answers/request_options.h"

namespace {

// The free-text part of HELP, appended after the per-command lines. It has no final newline.
constexpr char HELP_NOTES[] =
    "<sat> is a catalogue number or a name in any case: NOAA_19 or \"NOAA 19\" for a name\n"
    "with blanks, or its first word where that is unique (ISS); or the designator in\n"
    "parentheses of a name (AO-73), or the international designator (1998-067A, 98067A).\n"
    "Options, after the arguments, each at most once: at=2024-12-28T09:31:00Z (the first\n"
    "time, UTC; not TRACK), station=LAT,LON,ALT_M (this request's ground station),\n"
    "min_el=DEG (PASSES, NEXT, ABOVE: 0 to 90).\n"
    "Position lines: time sat lat lon (degrees, WGS-84) alt (km) az el (degrees) range (km)\n"
    "rate (range rate, km/s, + moving away) lit (yes: in sunlight).\n"
    "Pass lines: sat rise rise_az max max_el max_az set set_az duration (s) visible (s up,\n"
    "lit, Sun at or below -6); up_at_start or up_at_end where the window cuts a pass,\n"
    "and min min_el too when the satellite is up the whole window.\n"
    "Doppler lines: rate (km/s) shift_hz rx_mhz (heard) tx_mhz (to send so it hears f).\n"
    "Elevations are geometric (no refraction). UT1 is taken as UTC unless the server\n"
    "runs with --ut1-utc SECONDS (-0.9 to 0.9, as IERS Bulletin A gives UT1 - UTC).\n"
    "Sun: within 0.01 degree; Moon: within 0.02 degree, its parallax included.\n"
    "Orbits: SGP4/SDP4 (WGS-72, improved mode), as exact as the official verification set;\n"
    "the error that remains is the element set's own, and it grows with the set's age.\n"
    "Where SGP4 gives no position (a decayed satellite, elements it cannot use) the answer\n"
    "ends with ERROR <sat>: <reason> at <time>. An answer from elements more than 30 days\n"
    "from its first time begins with WARNING <sat>: elements are N days from <time>.\n"
    "Catalogues: two- and three-line sets (Alpha-5 numbers), OMM as CSV, XML, JSON, KVN;\n"
    "SIGHUP to the server reads them again.\n"
    "Pictures (SKY, MAP): braille cells of 2 x 4 dots, or with style=ascii '.' where a cell\n"
    "has a dot; SKY: N up, E right, A where the pass begins, L where it ends, * the satellite\n"
    "now; MAP: width=40 to 200 cells (a multiple of 4), + the station, * the satellite.";

/// The column where HELP's descriptions begin.
constexpr size_t HELP_COLUMN = 38;

// HELP is one datagram: the first call gives the text, and any later call ends the answer.
bool help_answer(const World&, Job* job, std::string* line) {
  *line = help_text();
  return job->next == 0;
}

// The time of the last of count lines spaced step apart. For example, count 3 and step 60 gives
// start + 120. The product is taken in long before it is converted; at most it is 9999 × 86400.
double last_of_lines(const Job& job) {
  return job.start + static_cast<double>((job.count - 1) * job.step);
}

// TRACK gives one line a second for count seconds.
double last_of_seconds(const Job& job) {
  return job.start + static_cast<double>(job.count);
}

// ABOVE looks at a single instant, so only its start time needs to fall within the simulated
// years.
double last_of_now(const Job& job) {
  return job.start;
}

double last_of_minutes(const Job& job) {
  return job.start + static_cast<double>(job.count) * 60;
}

double last_of_hours(const Job& job) {
  return job.start + static_cast<double>(job.count) * 3600;
}

// The fields are name, default, lowest and highest. COUNT defaults to 10 lines.
constexpr Argument COUNT = {"count", 10, 1, MAX_POSITIONS};
constexpr Argument STEP = {"step", 1, 1, MAX_STEP_SECONDS};
// Fills an unused argument slot; argument_count decides how many slots are read.
constexpr Argument NONE = {"", 0, 0, 0};

// Short names so the table rows stay readable.
constexpr unsigned AT = OPTION_AT, PLACE = OPTION_STATION, MIN_EL = OPTION_MIN_EL;
constexpr unsigned STYLE = OPTION_STYLE, WIDTH = OPTION_WIDTH;

// find_command returns the first entry that matches. An entry whose sub is "" matches its verb
// whatever word follows, so GET_SAT_POS takes ISS as its satellite. GET_SAT_POS's help text opens
// a parenthesis that its RANGES_BELOW line closes. TRACK's null maker marks the job as a live
// track.
constexpr Command COMMANDS[] = {
    {"GET_VERSION", "", 0, {NONE, NONE}, 0, nullptr, version_answer,
     "name and version of this server", RANGES_HIDDEN, 0, false},
    {"GET_TIME", "", 0, {NONE, NONE}, 0, nullptr, time_answer, "the simulated UTC clock",
     RANGES_HIDDEN, 0, false},
    {"GET_SAT_POS", "", 1, {COUNT, STEP}, 2, last_of_lines, positions_answer,
     "positions from now, every step seconds (stream;", RANGES_BELOW, AT | PLACE, false},
    {"ZENOTAR", "STATE", 2, {COUNT, STEP}, 2, last_of_lines, states_answer,
     "TEME position (km) and velocity (km/s), same times", RANGES_HIDDEN, AT, false},
    {"ZENOTAR", "DOPPLER", 2, {COUNT, STEP}, 2, last_of_lines, doppler_answer,
     "range rate and Doppler at MHz, same times", RANGES_HIDDEN, AT | PLACE, true},
    {"ZENOTAR", "LIST", 0, {NONE, NONE}, 0, nullptr, list_answer,
     "satellites, age and epoch of their elements, state", RANGES_HIDDEN, AT, false},
    {"ZENOTAR", "TRACK", 2, {{"seconds", 10, 1, MAX_TRACK_SECONDS}, NONE}, 1, last_of_seconds,
     nullptr, "live position once a second", RANGES_AFTER, PLACE, false},
    {"ZENOTAR", "PASSES", 2, {{"hours", 24, 1, MAX_PASS_HOURS}, NONE}, 1, last_of_hours,
     passes_answer, "passes over the ground station", RANGES_AFTER, AT | PLACE | MIN_EL, false},
    {"ZENOTAR", "SKY", 2, {{"hours", 24, 1, MAX_PASS_HOURS}, NONE}, 1, last_of_hours, sky_answer,
     "the first pass drawn on the sky", RANGES_AFTER, AT | PLACE | MIN_EL | STYLE, false},
    {"ZENOTAR", "MAP", 2, {{"minutes", 100, 1, MAX_MAP_MINUTES}, NONE}, 1, last_of_minutes,
     map_answer, "ground track and footprint on a map", RANGES_AFTER, AT | PLACE | WIDTH | STYLE,
     false},
    {"ZENOTAR", "NEXT", 0, {{"hours", 24, 1, MAX_NEXT_HOURS}, NONE}, 1, last_of_hours,
     next_answer, "every satellite's passes, by rise", RANGES_AFTER, AT | PLACE | MIN_EL, false},
    {"ZENOTAR", "ABOVE", 0, {NONE, NONE}, 0, last_of_now, above_answer,
     "every satellite up now, highest first", RANGES_HIDDEN, AT | PLACE | MIN_EL, false},
    {"ZENOTAR", "SUN", 0, {COUNT, STEP}, 2, last_of_lines, sun_answer,
     "the Sun's az el (degrees) and range (km)", RANGES_HIDDEN, AT | PLACE, false},
    {"ZENOTAR", "MOON", 0, {COUNT, STEP}, 2, last_of_lines, moon_answer,
     "the Moon's az el (degrees) and range (km)", RANGES_HIDDEN, AT | PLACE, false},
    {"ZENOTAR", "STATION", 0, {NONE, NONE}, 0, nullptr, station_answer,
     "the ground station (degrees, km)", RANGES_HIDDEN, 0, false},
    {"HELP", "", 0, {NONE, NONE}, 0, nullptr, help_answer, "this text", RANGES_HIDDEN, 0, false},
};

/// How HELP writes the command's words: "ZENOTAR STATE <sat> [count [step]]".
std::string usage(const Command& c) {
  // Example: ZENOTAR DOPPLER gives "ZENOTAR DOPPLER <sat> <MHz> [count [step]]", and GET_TIME
  // gives just its verb.
  std::string text = c.verb;
  if (*c.sub != '\0')
    text += std::string(" ") + c.sub;
  if (c.satellite_at != 0)
    text += " <sat>";
  if (c.frequency)
    text += " <MHz>";
  // "[count [step]]": each argument opens a bracket, and all close at the end.
  for (size_t i = 0; i < c.argument_count; ++i) {
    text += " [";
    text += c.arguments[i].name;
  }
  // With two arguments, "GET_SAT_POS <sat> [count [step" gets "]]".
  text.append(c.argument_count, ']');
  return text;
}

/// The ranges and defaults of the command's arguments, named where there are several.
std::string ranges(const Command& c) {
  // Examples: GET_SAT_POS gives "count 1 to 10000, default 10; step 1 to 86400, default 1".
  // PASSES, with a single argument, gives just "1 to 168, default 24".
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

// words must not be empty; read_command rejects an empty request before calling this.
int find_command(const std::vector<std::string>& words) {
  for (size_t i = 0; i < std::size(COMMANDS); ++i) {
    const Command& c = COMMANDS[i];
    bool sub_matches = *c.sub == '\0' || (words.size() > 1 && words[1] == c.sub);
    if (words[0] == c.verb && sub_matches)
      return static_cast<int>(i);
  }
  return -1;
}

// index must come from a successful find_command; -1 is not checked here.
const Command& command_at(int index) {
  return COMMANDS[index];
}

std::string command_name(const Command& c) {
  return *c.sub != '\0' ? std::string(c.verb) + " " + c.sub : std::string(c.verb);
}

// Examples: GET_VERSION gives 1, ZENOTAR LIST gives 2, GET_SAT_POS gives 2 and ZENOTAR STATE gives
// 3. ZENOTAR DOPPLER gives 4, with its MHz at word 3.
size_t first_argument_at(const Command& c) {
  size_t after = c.satellite_at != 0 ? c.satellite_at + 1 : *c.sub != '\0' ? 2 : 1;
  return c.frequency ? after + 1 : after;
}

std::string help_text() {
  std::string text = "ZENOTAR simulator commands:\n";
  for (const Command& c : COMMANDS) {
    std::string line = "  " + usage(c);
    // A usage line of 38 characters or more ends here. The resize below then adds a full 38-blank
    // indent, so the description starts at column 38 of the next line.
    if (line.size() >= HELP_COLUMN)  // a long usage has its description below it
      line += "\n";
    // A short usage line is padded out to column 38.
    line.resize(line.size() < HELP_COLUMN ? HELP_COLUMN : line.size() + HELP_COLUMN, ' ');
    line += c.help;
    if (c.ranges == RANGES_AFTER)
      line += " (" + ranges(c) + ")";
    else if (c.ranges == RANGES_BELOW)
      line += "\n" + std::string(HELP_COLUMN, ' ') + ranges(c) + ")";
    text += line + "\n";
  }
  // Each command line ends with a newline, so HELP_NOTES begins on a line of its own.
  return text + HELP_NOTES;
}
