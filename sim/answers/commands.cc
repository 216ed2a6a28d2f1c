// Requests are read once into a job, by the command table; the answer is
// then made line by line.

#include "sim/answers/commands.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include "protocol/protocol.h"
#include "sim/answers/command_table.h"
#include "sim/answers/lines.h"
#include "sim/answers/request_options.h"
#include "sim/answers/words.h"
#include "sim/orbit/time_scales.h"

namespace {

/// Elements further than this from an answer's first time are said to be stale.
constexpr double STALE_DAYS = 30;

/// The frequencies ZENOTAR DOPPLER takes, MHz.
constexpr double MIN_MHZ = 0.001, MAX_MHZ = 300000;

/// The times of an answer must stay within the simulated years.
bool within_time(double last, std::string* error) {
  if (last <= LAST_TIME)
    return true;
  *error = "the answer would reach past " + format_time(LAST_TIME) +
           ", the end of the simulated time";
  return false;
}

/// A frequency in MHz: a plain decimal number within its range.
bool read_frequency(const std::string& word, double* mhz, std::string* error) {
  int consumed = 0;
  bool plain = !word.empty() && word.size() <= 16 &&
               word.find_first_not_of("0123456789.") == std::string::npos &&
               sscanf(word.c_str(), "%lf%n", mhz, &consumed) == 1 &&
               static_cast<size_t>(consumed) == word.size();
  if (plain && *mhz >= MIN_MHZ && *mhz <= MAX_MHZ)
    return true;
  *error = "MHz must be a number from 0.001 to 300000, not \"" + excerpt(word) + "\"";
  return false;
}

/// Reads the command's arguments into job; false with error when one is wrong.
bool read_arguments(const Command& c, const std::vector<std::string>& words, Job* job,
                    std::string* error) {
  long* values[] = {&job->count, &job->step};
  size_t at = first_argument_at(c);
  for (size_t i = 0; i < c.argument_count; ++i) {
    const Argument& a = c.arguments[i];
    if (!whole_number(words, at + i, a.fallback, a.low, a.high, a.name, values[i], error))
      return false;
  }
  job->track = c.line == nullptr;
  return c.last_time == nullptr || within_time(c.last_time(*job), error);
}

/// Reads the words into job; false with error when they make no command.
bool read_command(const World& world, const std::string& command,
                  const std::vector<std::string>& words, Job* job, std::string* error) {
  if (words.empty()) {
    *error = "empty command; send HELP for the list";
    return false;
  }
  job->command = find_command(words);
  // A streamed command must be framed as one: its text begins with its verb.
  // " ZENOTAR LIST" is framed as a single answer, and is no command.
  if (job->command < 0 || is_streamed_command(command_at(job->command).verb) != job->streamed) {
    *error = "unknown command \"" + excerpt(command) + "\"; send HELP for the list";
    return false;
  }
  const Command& c = command_at(job->command);
  if (c.satellite_at != 0) {
    if (words.size() <= c.satellite_at) {
      *error = "which satellite? send HELP for the arguments";
      return false;
    }
    job->satellite = find_satellite(world.satellites, words[c.satellite_at], error);
    if (job->satellite < 0)
      return false;
  }
  size_t at = first_argument_at(c);
  if (c.frequency) {
    if (words.size() < at || words[at - 1].find('=') != std::string::npos) {
      *error = "which frequency (MHz)? send HELP for the arguments";
      return false;
    }
    if (!read_frequency(words[at - 1], &job->mhz, error))
      return false;
  }
  size_t options = options_start(words, at);
  if (options > at + c.argument_count) {
    *error = "too many arguments; send HELP for the arguments";
    return false;
  }
  if (!read_options(words, options, c.options, command_name(c), job, error))
    return false;
  return read_arguments(c, std::vector<std::string>(words.begin(), words.begin() + options), job,
                        error);
}

/// Makes the job's next line; false when its lines are over.
bool next_line(const World& world, Job* job, std::string* line) {
  if (job->command < 0) {
    *line = job->error;
    return job->next == 0;
  }
  return !job->failed && command_at(job->command).line(world, job, line);
}

}  // namespace

Job start_job(const World& world, const char* data, size_t size, double now) {
  std::string command(data, strnlen(data, size));
  Job job;
  job.streamed = is_streamed_command(command);
  job.start = floor(now);
  job.station = world.station;
  if (!(now >= FIRST_TIME && now <= LAST_TIME)) {
    job.error = "the simulated clock has left " + format_time(FIRST_TIME) + " to " +
                format_time(LAST_TIME);
  } else if (read_command(world, command, split_words(command), &job, &job.error)) {
    if (job.satellite >= 0) {
      const Satellite& s = world.satellites[static_cast<size_t>(job.satellite)];
      if (fabs(job.start - s.epoch) > STALE_DAYS * 86400)
        job.warning = stale_warning(s.catalog, s.epoch, job.start);
    }
    return job;
  }
  job.command = -1;
  job.track = false;
  job.error = error_line(job.error, job.streamed);
  return job;
}

void continue_job(const World& world, Job* job, size_t max_datagrams,
                  std::vector<std::string>* out) {
  if (!job->warning.empty() && !job->done && max_datagrams > 0) {
    out->push_back(job->warning);
    job->warning.clear();
    --max_datagrams;
  }
  for (; !job->done && max_datagrams > 0; --max_datagrams) {
    std::string line;
    if (next_line(world, job, &line)) {
      if (line.empty())
        break;  // a piece of work with nothing to send: the caller may look at its clock
      if (line.size() > MAX_DATAGRAM)
        line.resize(MAX_DATAGRAM);
      out->push_back(line);
      ++job->next;
      job->done = !job->streamed;
      continue;
    }
    if (job->streamed)
      out->push_back(end_mark());
    job->done = true;
  }
}
