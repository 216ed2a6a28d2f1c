/*
 * Helpers that let command tests talk to the simulator without a socket: a world built from
 * catalogue text, times read from calendar text, the whole answer to a command gathered by driving
 * its job, and key=value fields and numbers taken from answer lines.
 */
#include "tests/answers.h"

#include <math.h>
#include <stdlib.h>

#include <sstream>

#include <gtest/gtest.h>

#include "sim/answers/commands.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/frames.h"
#include "sim/orbit/time_scales.h"

World world_of_catalogue(const std::string& text, const char* name) {
  World world;
  world.station = GREENWICH;
  std::string error;
  EXPECT_TRUE(parse_catalogue(text, name, &world.satellites, &error)) << error;
  return world;
}

double time_of(const std::string& text) {
  double time = NAN;
  parse_time(text, &time);
  return time;
}

std::vector<std::string> answer_of(const World& world, const std::string& command, double now,
                                   int* slices) {
  // size()+1 counts the string's zero byte, so the command arrives as the client sends it.
  Job job = start_job(world, command.c_str(), command.size() + 1, now);
  std::vector<std::string> datagrams;
  int calls = 0;
  // The loop stops when the job is done or has turned into a track, so a tracking command yields
  // only what its first slices produced.
  for (; !job.track && !job.done; ++calls)
    continue_job(world, &job, 16, &datagrams);
  if (slices != nullptr)
    *slices = calls;
  return datagrams;
}

std::map<std::string, std::string> fields_of(const std::string& line) {
  std::map<std::string, std::string> fields;
  std::istringstream words(line);
  std::string word;
  while (words >> word) {
    size_t equals = word.find('=');
    if (equals != std::string::npos)
      fields[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return fields;
}

double number_field(const std::map<std::string, std::string>& fields, const std::string& key) {
  auto it = fields.find(key);
  if (it == fields.end())
    return NAN;
  char* end = nullptr;
  double value = strtod(it->second.c_str(), &end);
  // strtod must use at least one character and all of them: "12" gives 12, while "12km" or an
  // empty value give NaN.
  return end != it->second.c_str() && *end == '\0' ? value : NAN;
}
