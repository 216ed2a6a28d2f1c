// Asking the simulator's command language directly, as its tests do: the
// whole answer to a request, and the fields of an answer line.
#ifndef ZENOTAR_TESTS_ANSWERS_H_
#define ZENOTAR_TESTS_ANSWERS_H_

#include <map>
#include <string>
#include <vector>

#include "sim/answers/job.h"

/// A world of the satellites of a catalogue's text, seen from Greenwich (a
/// test failure where the text gives none); name stands for its file.
World world_of_catalogue(const std::string& text, const char* name = "test");

/// The Unix time of a calendar time such as 2024-12-28T09:31:00Z; NaN
/// where it is unreadable.
double time_of(const std::string& text);

/// Every datagram of the answer to command (sent with its zero byte) at the
/// simulated time now, made slice by slice; slices counts the calls.
std::vector<std::string> answer_of(const World& world, const std::string& command, double now,
                                   int* slices = nullptr);

/// The key=value fields of an answer line, by key.
std::map<std::string, std::string> fields_of(const std::string& line);

/// A field read as a number; NaN where it is missing or no number.
double number_field(const std::map<std::string, std::string>& fields, const std::string& key);

#endif  // ZENOTAR_TESTS_ANSWERS_H_
