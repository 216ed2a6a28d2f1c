// OMM as text: CSV with a header row (quoted as RFC 4180 allows) and KVN.

#include <ctype.h>

#include "sim/orbit/omm.h"

namespace {

/// One CSV record: its fields and the line where it begins.
struct CsvRecord {
  size_t line;
  std::vector<std::string> fields;
  bool closed;  ///< false where a quoted field runs to the end of the text
};

/// Splits text into CSV records; CR before a line's end is dropped.
std::vector<CsvRecord> csv_records(const std::string& text) {
  std::vector<CsvRecord> records;
  size_t line = 1, i = 0;
  while (i < text.size()) {
    // Each record starts with one empty field so that a comma only has to push the next one; a
    // blank line leaves exactly {""}, which is dropped below.
    CsvRecord record = {line, {""}, true};
    bool quoted = false, quote_open = false;
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (quote_open) {
        // Inside quotes, a doubled quote adds one literal quote, and a newline stays in the field
        // but still advances the line count.
        if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
          record.fields.back() += '"';
          ++i;
        } else if (c == '"') {
          quote_open = false;
        } else {
          line += c == '\n';
          record.fields.back() += c;
        }
      } else if (c == '"' && record.fields.back().empty() && !quoted) {
        // Quoting opens only at a field's first character, and only once per field; any other
        // quote is kept as text.
        quoted = quote_open = true;
      } else if (c == ',') {
        record.fields.push_back("");
        quoted = false;
      } else if (c == '\n') {
        ++line;
        ++i;
        break;
      } else if (c != '\r' || (i + 1 < text.size() && text[i + 1] != '\n')) {
        // A CR is kept only when something other than LF follows it, so CRLF endings and a
        // trailing CR are dropped.
        record.fields.back() += c;
      }
    }
    // An unclosed quote has swallowed the rest of the text; read_omm_csv skips such a record with
    // its reason.
    record.closed = !quote_open;
    if (!(record.fields.size() == 1 && record.fields[0].empty()))
      records.push_back(record);
  }
  return records;
}

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos)
    return "";
  // Strips spaces, tabs and CRs from both ends; an all-blank string gives "".
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

void read_omm_csv(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped) {
  std::vector<CsvRecord> rows = csv_records(text);
  if (rows.empty())
    return;
  // The header's names, trimmed, become the keys of every later row; where two names repeat, the
  // later column's value wins.
  const std::vector<std::string>& header = rows[0].fields;
  for (size_t r = 1; r < rows.size(); ++r) {
    const CsvRecord& row = rows[r];
    if (!row.closed) {
      skipped->push_back({row.line, "a quoted field is not closed before the end of the file"});
      continue;
    }
    // For example, a row of 5 fields under a 6-name header is skipped as "5 fields where the
    // header has 6".
    if (row.fields.size() != header.size()) {
      skipped->push_back({row.line, std::to_string(row.fields.size()) + " fields where the header has " +
                                        std::to_string(header.size())});
      continue;
    }
    OmmRecord record;
    record.line = row.line;
    for (size_t f = 0; f < header.size(); ++f)
      record.fields[trimmed(header[f])] = trimmed(row.fields[f]);
    records->push_back(record);
  }
}

void read_omm_kvn(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped) {
  OmmRecord record;
  std::string fault;
  size_t fault_line = 0, number = 0, at = 0;
  // A message holding any bad line is skipped whole, reported at its first bad line; an empty one
  // adds nothing. Either way the state is reset for the next message.
  auto finish = [&]() {
    if (!fault.empty())
      skipped->push_back({fault_line, fault});
    else if (!record.fields.empty())
      records->push_back(record);
    record = OmmRecord();
    fault.clear();
  };
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string line = trimmed(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end + 1;
    ++number;
    // Blank and COMMENT lines neither start a message nor break one.
    if (line.empty() || line.compare(0, 7, "COMMENT") == 0)
      continue;
    size_t equals = line.find('=');
    std::string key = trimmed(line.substr(0, equals == std::string::npos ? 0 : equals));
    bool keyed = equals != std::string::npos && !key.empty() &&
                 key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789") == std::string::npos;
    // A message begins with its version line, or where a key comes again.
    if (keyed && (key == "CCSDS_OMM_VERS" || record.fields.count(key) != 0))
      finish();
    // A message's line is its first line that is not blank or a comment, even when that line is
    // faulty.
    if (record.fields.empty() && fault.empty())
      record.line = number;
    if (!keyed) {
      if (fault.empty()) {
        fault_line = number;
        fault = "not a KEY = value line";
      }
      continue;
    }
    std::string value = trimmed(line.substr(equals + 1));
    // For example, "7.5 [km]" becomes "7.5"; the bracket must follow a space and end the value.
    size_t unit = value.rfind(" [");
    if (unit != std::string::npos && value.back() == ']')
      value = trimmed(value.substr(0, unit));  // units are written after the value
    record.fields[key] = value;
  }
  // Flushes the last message, which no later key closed.
  finish();
}
