// The Orbit Mean-elements Message: its records as key and value, read from
// CSV, KVN, XML and JSON, and one record made into a satellite.
#ifndef ZENOTAR_SIM_ORBIT_OMM_H_
#define ZENOTAR_SIM_ORBIT_OMM_H_

#include <stddef.h>

#include <map>
#include <string>
#include <vector>

#include "sim/orbit/catalogue.h"
#include "sim/orbit/satellite.h"

/// One message's keys and values, and the line where it begins.
struct OmmRecord {
  size_t line = 0;
  std::map<std::string, std::string> fields;
};

/// The records of a CSV file whose header row names the keys (RFC 4180 quoting).
void read_omm_csv(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped);

/// The records of KVN text: KEY = value lines, a message per object.
void read_omm_kvn(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped);

/// The records of NDM/XML text: each <omm>'s (or <segment>'s) leaf elements.
void read_omm_xml(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped);

/// The records of a JSON array of objects.
void read_omm_json(const std::string& text, std::vector<OmmRecord>* records,
                   std::vector<SkippedSet>* skipped);

/// Makes one record into a satellite; false with the reason when a key is
/// missing or unreadable, a value out of range, or the theory not SGP4.
bool omm_satellite(const OmmRecord& record, Satellite* satellite, std::string* reason);

#endif  // ZENOTAR_SIM_ORBIT_OMM_H_
