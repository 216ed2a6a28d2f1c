// Catalogues: the form told from the content, each set read on its own.

#include "sim/orbit/catalogue.h"

#include <map>

#include "sim/orbit/elements.h"
#include "sim/orbit/omm.h"
#include "text/shown.h"

namespace {

// Names are cut to this many bytes by printable_excerpt.
constexpr size_t NAME_MAX_BYTES = 64;
// The UTF-8 byte-order mark, which read_catalogue strips before anything else looks at the text.
constexpr char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";

/// The lines of text without their CR and trailing blanks.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A final line with no newline is still taken. A text ending in "\n" gives no extra empty
    // line, because at then equals the text's size.
    if (end == std::string::npos)
      end = text.size();
    std::string line = text.substr(at, end - at);
    size_t last = line.find_last_not_of(" \t\r");
    // A line holding only blanks becomes "".
    lines.push_back(last == std::string::npos ? "" : line.substr(0, last + 1));
    at = end + 1;
  }
  return lines;
}

/// True for a line that begins like line 1 or 2 of a set: its number, a
/// blank, and 67 columns more, or (cut short) a catalogue field of digits,
/// blanks or an Alpha-5 letter.
bool looks_like_element_line(const std::string& line, char number) {
  // At least 7 characters are needed so that the catalogue field in columns 3 to 7 exists.
  if (line.size() < 7 || line[0] != number || line[1] != ' ')
    return false;
  // Full-length lines are accepted here without looking at their field; the checksum and the field
  // readers judge them later.
  if (line.size() >= 69)
    return true;
  // Short lines with a plausible catalogue field still count as element lines, so read_two_line
  // reports them as cut short rather than taking them as names.
  std::string field = line.substr(2, 5);
  return field.find_first_not_of(" 0123456789") == std::string::npos ||
         alpha5_value(field) >= 0;
}

/// A name line: Space-Track's three-line form begins it with "0 ".
std::string set_name(const std::string& line) {
  std::string name = line.compare(0, 2, "0 ") == 0 ? line.substr(2) : line;
  return printable_excerpt(name, NAME_MAX_BYTES, false);
}

void read_two_line(const std::string& text, CatalogueRead* read) {
  std::vector<std::string> lines = lines_of(text);
  std::string name;
  // Indexes start at 0 but are stored 1-based, as line numbers.
  auto skip = [read](size_t index, const std::string& reason) {
    read->skipped.push_back({index + 1, reason});
  };
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty())
      continue;
    if (looks_like_element_line(line, '2')) {
      skip(i, "line 2 of an element set without its line 1");
      // The name is cleared so it cannot attach to the next set.
      name.clear();
      continue;
    }
    if (!looks_like_element_line(line, '1')) {
      // Any other non-empty line is a name; a later name line replaces an earlier one.
      name = set_name(line);
      continue;
    }
    std::string this_name = name;
    // The name is used up now, whether or not this set is read.
    name.clear();
    if (i + 1 >= lines.size() || !looks_like_element_line(lines[i + 1], '2')) {
      skip(i, "line 1 of an element set is not followed by its line 2");
      continue;
    }
    ++i;
    size_t short_line = line.size() < 69 ? i - 1 : lines[i].size() < 69 ? i : 0;
    if (short_line != 0) {
      skip(short_line, "element line cut short (" + std::to_string(lines[short_line].size()) +
                           " of 69 columns)");
      continue;
    }
    if (!tle_checksum_ok(line) || !tle_checksum_ok(lines[i])) {
      skip(tle_checksum_ok(line) ? i : i - 1, "bad checksum");
      continue;
    }
    ElementValues values;
    values.name = this_name;
    Satellite s;
    std::string reason;
    if (!tle_values(line, lines[i], &values, &reason) || !make_satellite(values, &s, &reason)) {
      skip(i - 1, reason);
      continue;
    }
    read->satellites.push_back(std::move(s));
  }
}

/// The form of a catalogue, from its first characters and its first line.
const char* form_of(const std::string& text) {
  size_t start = text.find_first_not_of(" \t\r\n");
  // Empty or all-blank text counts as two-line, and so gives no satellites and no skipped sets.
  if (start == std::string::npos)
    return "two-line";
  if (text[start] == '<')
    return "OMM XML";
  if (text[start] == '[' || text[start] == '{')
    return "OMM JSON";
  size_t end = text.find('\n', start);
  std::string first = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // KVN is a first line that starts with a key of capitals, digits or '_', then optional blanks
  // and '='. Example: "CCSDS_OMM_VERS = 2.0" has key_end 14, and the next non-blank character is
  // '='.
  size_t key_end = first.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789");
  if (key_end != std::string::npos && key_end > 0 &&
      first.find_first_not_of(" \t", key_end) != std::string::npos &&
      first[first.find_first_not_of(" \t", key_end)] == '=')
    return "OMM KVN";
  // CSV is a first line with a comma that also names one of these OMM fields.
  if (first.find(',') != std::string::npos &&
      (first.find("NORAD_CAT_ID") != std::string::npos || first.find("EPOCH") != std::string::npos))
    return "OMM CSV";
  // Anything else, such as a name line or a "1 ..." line, is read as two-line sets.
  return "two-line";
}

}  // namespace

CatalogueRead read_catalogue(const std::string& whole) {
  // compare also works on text shorter than three bytes.
  bool marked = whole.compare(0, 3, BYTE_ORDER_MARK) == 0;
  std::string text = marked ? whole.substr(3) : whole;
  CatalogueRead read;
  read.form = form_of(text);
  // form is compared as a string, because comparing the const char* values would only compare
  // addresses.
  if (std::string(read.form) == "two-line") {
    read_two_line(text, &read);
    return read;
  }
  std::vector<OmmRecord> records;
  if (std::string(read.form) == "OMM XML")
    read_omm_xml(text, &records, &read.skipped);
  else if (std::string(read.form) == "OMM JSON")
    read_omm_json(text, &records, &read.skipped);
  else if (std::string(read.form) == "OMM KVN")
    read_omm_kvn(text, &records, &read.skipped);
  else
    read_omm_csv(text, &records, &read.skipped);
  for (const OmmRecord& record : records) {
    Satellite s;
    std::string reason;
    if (omm_satellite(record, &s, &reason))
      read.satellites.push_back(std::move(s));
    else
      read.skipped.push_back({record.line, reason});
  }
  return read;
}

size_t keep_newest(std::vector<Satellite>* satellites) {
  std::map<long, size_t> where;  // catalogue number: index among those kept
  std::vector<Satellite> kept;
  for (Satellite& s : *satellites) {
    auto found = where.find(s.catalog);
    if (found == where.end()) {
      where[s.catalog] = kept.size();
      kept.push_back(std::move(s));
    } else if (s.epoch > kept[found->second].epoch) {
      kept[found->second] = std::move(s);
    }
  }
  size_t superseded = satellites->size() - kept.size();
  satellites->swap(kept);
  return superseded;
}

bool parse_catalogue(const std::string& text, const std::string& file,
                     std::vector<Satellite>* satellites, std::string* error) {
  CatalogueRead read = read_catalogue(text);
  // Any skipped set makes the whole load fail, and only the first one is reported.
  if (!read.skipped.empty()) {
    *error = file + ":" + std::to_string(read.skipped[0].line) + ": " + read.skipped[0].reason;
    return false;
  }
  if (read.satellites.empty()) {
    *error = file + ": no element sets";
    return false;
  }
  *satellites = std::move(read.satellites);
  return true;
}
