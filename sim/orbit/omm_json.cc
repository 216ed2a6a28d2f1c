// OMM as JSON: an array of objects (or one object), read with nlohmann's
// parser one element at a time, so that a broken element costs only itself.

#include <algorithm>

#include <nlohmann/json.hpp>

#include "sim/orbit/omm.h"

namespace {

/// Nesting deeper than an OMM object's is refused before it is parsed.
constexpr int MAX_DEPTH = 8;

/// Where the next top-level element of the array ends: the index after its
/// last character, with its deepest nesting. Strings are stepped over whole,
/// escapes included.
size_t element_end(const std::string& text, size_t at, int* deepest) {
  int depth = 0;
  *deepest = 0;
  bool in_string = false;
  for (; at < text.size(); ++at) {
    char c = text[at];
    if (in_string) {
      if (c == '\\')
        ++at;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      *deepest = std::max(*deepest, ++depth);
    } else if (c == '}' || c == ']') {
      if (depth == 0)
        return at;
      --depth;
    } else if (c == ',' && depth == 0) {
      return at;
    }
  }
  return at;
}

/// One element made a record: keys and their values as text.
bool record_of(const std::string& element, size_t line, OmmRecord* record, std::string* reason) {
  nlohmann::json value = nlohmann::json::parse(element, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    *reason = value.is_discarded() ? "not a whole JSON object" : "not a JSON object";
    return false;
  }
  record->line = line;
  for (auto& [key, item] : value.items()) {
    if (item.is_string())
      record->fields[key] = item.get<std::string>();
    else if (item.is_number())
      record->fields[key] = item.dump();
  }
  return true;
}

}  // namespace

void read_omm_json(const std::string& text, std::vector<OmmRecord>* records,
                   std::vector<SkippedSet>* skipped) {
  size_t at = text.find_first_not_of(" \t\r\n");
  bool array = at != std::string::npos && text[at] == '[';
  at = array ? at + 1 : at;
  size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
  while (at < text.size()) {
    size_t start = text.find_first_not_of(" \t\r\n", at);
    if (start == std::string::npos || (array && text[start] == ']'))
      break;
    line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(at),
                                           text.begin() + static_cast<long>(start), '\n'));
    int deepest;
    size_t end = element_end(text, start, &deepest);
    OmmRecord record;
    std::string reason = "nested deeper than an OMM object";
    if (deepest <= MAX_DEPTH && record_of(text.substr(start, end - start), line, &record, &reason))
      records->push_back(record);
    else
      skipped->push_back({line, reason});
    line += static_cast<size_t>(std::count(text.begin() + static_cast<long>(start),
                                           text.begin() + static_cast<long>(end), '\n'));
    at = end + 1;
    if (!array)
      break;
  }
}
