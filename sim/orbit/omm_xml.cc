// OMM as NDM/XML, read with expat: each <omm> message (or each <segment>
// where there is no <omm>) is a record of its leaf elements' text.

#include <expat.h>
#include <string.h>

#include "sim/orbit/omm.h"

namespace {

struct XmlReading {
  XML_Parser parser;
  std::vector<OmmRecord>* records;
  OmmRecord record;
  std::string record_element;  ///< the element the record began with; "" outside one
  int depth = 0, record_depth = 0;
  std::string text;    ///< the text of the element now open
  bool leaf = false;   ///< no element has opened inside it
};

/// An element's name without its namespace prefix.
std::string local_name(const XML_Char* name) {
  const char* colon = strrchr(name, ':');
  return colon != nullptr ? colon + 1 : name;
}

void XMLCALL start(void* data, const XML_Char* name, const XML_Char**) {
  auto* r = static_cast<XmlReading*>(data);
  std::string element = local_name(name);
  ++r->depth;
  if (r->record_element.empty() && (element == "omm" || element == "segment")) {
    r->record = OmmRecord();
    r->record.line = XML_GetCurrentLineNumber(r->parser);
    r->record_element = element;
    r->record_depth = r->depth;
  }
  r->text.clear();
  r->leaf = true;
}

void XMLCALL end(void* data, const XML_Char* name) {
  auto* r = static_cast<XmlReading*>(data);
  std::string element = local_name(name);
  if (!r->record_element.empty() && r->depth == r->record_depth) {
    r->records->push_back(r->record);
    r->record_element.clear();
  } else if (!r->record_element.empty() && r->leaf) {
    size_t first = r->text.find_first_not_of(" \t\r\n");
    r->record.fields[element] =
        first == std::string::npos
            ? ""
            : r->text.substr(first, r->text.find_last_not_of(" \t\r\n") - first + 1);
  }
  r->leaf = false;
  r->text.clear();
  --r->depth;
}

void XMLCALL characters(void* data, const XML_Char* text, int length) {
  auto* r = static_cast<XmlReading*>(data);
  if (r->leaf && r->text.size() < 4096)
    r->text.append(text, static_cast<size_t>(length));
}

}  // namespace

void read_omm_xml(const std::string& text, std::vector<OmmRecord>* records,
                  std::vector<SkippedSet>* skipped) {
  XmlReading reading;
  reading.parser = XML_ParserCreate(nullptr);
  reading.records = records;
  XML_SetUserData(reading.parser, &reading);
  XML_SetElementHandler(reading.parser, start, end);
  XML_SetCharacterDataHandler(reading.parser, characters);
  if (XML_Parse(reading.parser, text.data(), static_cast<int>(text.size()), XML_TRUE) ==
      XML_STATUS_ERROR) {
    // The message being read when the text broke off is the one skipped.
    size_t line = reading.record_element.empty() ? XML_GetCurrentLineNumber(reading.parser)
                                                 : reading.record.line;
    skipped->push_back({line, std::string("XML: ") + XML_ErrorString(XML_GetErrorCode(reading.parser)) +
                                  " at line " +
                                  std::to_string(XML_GetCurrentLineNumber(reading.parser))});
  }
  XML_ParserFree(reading.parser);
}
