// Catalogues in every form: each set on its own, skipped sets with their
// line and reason, and the OMM forms held to python3-sgp4's reading.

#include "sim/orbit/catalogue.h"

#include <math.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/orbit/elements.h"
#include "sim/orbit/time_scales.h"
#include "tests/reference.h"
#include "tests/reference_elements.h"

namespace {

// The ISS set from the reference data, together with a second set from another satellite, written
// out in full.
const std::string ONE = ISS_2008_LINE1;
const std::string TWO = ISS_2008_LINE2;
const std::string NOAA_ONE = "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992";
const std::string NOAA_TWO = "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028";

/// line with its first columns replaced by text and its checksum fixed.
std::string with(const std::string& line, size_t from, const std::string& text) {
  // Column 69, the checksum, is dropped, and text is written from the 1-based column from onward.
  // The checksum is then recomputed the way tle_checksum_ok does it: digits by their value, '-' as
  // 1, letters as 0.
  std::string changed = line.substr(0, 68).replace(from - 1, text.size(), text);
  int sum = 0;
  for (char c : changed)
    sum += c == '-' ? 1 : (c >= '0' && c <= '9' ? c - '0' : 0);
  return changed + static_cast<char>('0' + sum % 10);
}

struct FormCase {
  const char* name;
  std::string text;
  std::vector<int> numbers;        ///< the satellites read, in order
  std::vector<std::string> names;  ///< their names
  std::vector<std::string> skipped;  ///< "LINE: reason" of each skipped set
};

// "LINE: reason" strings, used both to compare against the case and for failure messages.
std::vector<std::string> skipped_of(const CatalogueRead& read) {
  std::vector<std::string> said;
  for (const SkippedSet& s : read.skipped)
    said.push_back(std::to_string(s.line) + ": " + s.reason);
  return said;
}

/// Reads the case's text and holds what it gives to what the case says.
void expect_read(const FormCase& c) {
  // Names the case in any failure that follows.
  SCOPED_TRACE(c.name);
  CatalogueRead read = read_catalogue(c.text);
  std::vector<int> numbers;
  std::vector<std::string> names;
  for (const Satellite& s : read.satellites)
    numbers.push_back(s.catalog), names.push_back(s.name);
  EXPECT_EQ(numbers, c.numbers);
  EXPECT_EQ(names, c.names);
  EXPECT_EQ(skipped_of(read), c.skipped);
}

TEST(Catalogue, EachSetStandsOnItsOwn) {
  std::string bad = TWO;
  bad[10] = '7';
  const FormCase cases[] = {
      {"a bad checksum among good sets", "A\n" + ONE + "\n" + bad + "\nB\n" + NOAA_ONE + "\n" + NOAA_TWO + "\n",
       {33591}, {"B"}, {"3: bad checksum"}},
      {"cut inside its last set", "B\n" + NOAA_ONE + "\n" + NOAA_TWO + "\nA\n" + ONE + "\n" + TWO.substr(0, 40),
       {33591}, {"B"}, {"6: element line cut short (40 of 69 columns)"}},
      {"line 1 alone at the end", "B\n" + NOAA_ONE + "\n" + NOAA_TWO + "\nA\n" + ONE + "\n",
       {33591}, {"B"}, {"5: line 1 of an element set is not followed by its line 2"}},
      {"line 2 alone", TWO + "\n" + NOAA_ONE + "\n" + NOAA_TWO + "\n", {33591}, {"SAT 33591"},
       {"1: line 2 of an element set without its line 1"}},
      {"Space-Track's three lines, CRLF and a byte-order mark",
       "\xEF\xBB\xBF" "0 ISS (ZARYA)\r\n" + ONE + "\r\n" + TWO + "\r\n0 NOAA 19\r\n" + NOAA_ONE + "\r\n" +
           NOAA_TWO + "\r\n",
       {25544, 33591}, {"ISS (ZARYA)", "NOAA 19"}, {}},
      {"Alpha-5 numbers", "BIG\n" + with(ONE, 3, "A0001") + "\n" + with(TWO, 3, "A0001") + "\nBIGGEST\n" +
                              with(ONE, 3, "Z9999") + "\n" + with(TWO, 3, "Z9999") + "\n",
       {100001, 339999}, {"BIG", "BIGGEST"}, {}},
      {"nothing at all", "\n\n", {}, {}, {}},
  };
  for (const FormCase& c : cases)
    expect_read(c);
}

TEST(Catalogue, Alpha5LettersSkipIAndO) {
  EXPECT_EQ(alpha5_value("A0000"), 100000);
  EXPECT_EQ(alpha5_value("H9999"), 179999);
  EXPECT_EQ(alpha5_value("J0000"), 180000);
  EXPECT_EQ(alpha5_value("P0000"), 230000);
  EXPECT_EQ(alpha5_value("I0000"), -1);
  EXPECT_EQ(alpha5_value("O0000"), -1);
  // All digits is not the Alpha-5 form; such numbers are read by the digit path instead.
  EXPECT_EQ(alpha5_value("25544"), -1);
  EXPECT_EQ(alpha5_value("A00 1"), -1);
}

TEST(Catalogue, OneSatellitePerNumberTheNewestEpoch) {
  // Columns 19 to 32 hold the epoch. The two-digit year 08 stays, and day 200 here (and day 100
  // below) is earlier than the ISS set's day 264.
  std::string older = with(ONE, 19, "08200.00000000");
  std::string text = "OLD\n" + older + "\n" + TWO + "\nB\n" + NOAA_ONE + "\n" + NOAA_TWO + "\nNEW\n" + ONE +
                     "\n" + TWO + "\nOLDER\n" + with(ONE, 19, "08100.00000000") + "\n" + TWO + "\n";
  CatalogueRead read = read_catalogue(text);
  ASSERT_EQ(read.satellites.size(), 4u);
  // Four sets are read; OLD and OLDER give way to NEW for 25544, so 2 are superseded.
  EXPECT_EQ(keep_newest(&read.satellites), 2u);
  ASSERT_EQ(read.satellites.size(), 2u);
  EXPECT_EQ(read.satellites[0].name, "NEW");  // where the number first stood
  EXPECT_EQ(read.satellites[1].catalog, 33591);
}

// Checks that the epoch keeps its whole day and its seconds separately, as written in the set.
TEST(Catalogue, TheEpochIsKeptAsWritten) {
  CatalogueRead read = read_catalogue(ONE + "\n" + TWO + "\n");
  ASSERT_EQ(read.satellites.size(), 1u);
  const Satellite& s = read.satellites[0];
  // 2008, day 264.51782528: 2008-09-20, 0.51782528 of a day in.
  EXPECT_EQ(s.epoch_day, days_from_civil(2008, 9, 20));
  EXPECT_NEAR(s.epoch_second, 0.51782528 * 86400, 1e-9);
  // The international designator comes from columns 10 to 17, with its trailing blanks dropped.
  EXPECT_EQ(s.intl, "98067A");
}

/// The sample OMM files python3-sgp4 ships, in each form, and what its own
/// reader makes of them.
TEST(Catalogue, OmmFormsAgreeWithTheReference) {
  std::string dir = reference_data_dir();
  std::string csv = read_text_file(dir + "/sample_omm.csv");
  std::string xml = read_text_file(dir + "/sample_omm.xml");
  // The JSON and KVN texts are produced by the reference tool from the same CSV, so all four forms
  // describe one satellite.
  std::string reference = reference_output({"omm", dir + "/sample_omm.csv"});
  const std::string forms[] = {"OMM CSV", "OMM XML", "OMM JSON", "OMM KVN"};
  const std::string texts[] = {
      csv, xml, reference_output({"omm-json", dir + "/sample_omm.csv"}),
      reference_output({"omm-kvn", dir + "/sample_omm.csv"})};
  for (size_t i = 0; i < std::size(forms); ++i) {
    SCOPED_TRACE(forms[i]);
    CatalogueRead read = read_catalogue(texts[i]);
    EXPECT_EQ(read.form, forms[i]);
    // The streamed message is only evaluated when the expectation fails, and skipped then holds at
    // least one entry.
    EXPECT_TRUE(read.skipped.empty()) << skipped_of(read)[0];
    ASSERT_EQ(read.satellites.size(), 1u);
    const Satellite& s = read.satellites[0];
    // The reference prints: number, epoch's Julian day and fraction, and the
    // elements in SGP4's units.
    double jd, fraction, bstar, ecco, argpo, inclo, mo, no, nodeo;
    int number;
    ASSERT_EQ(sscanf(reference.c_str(), "%d %lf %lf %lf %lf %lf %lf %lf %lf %lf", &number, &jd,
                     &fraction, &bstar, &ecco, &argpo, &inclo, &mo, &no, &nodeo), 10);
    EXPECT_EQ(s.catalog, number);
    EXPECT_EQ(s.name, "VANGUARD 1");
    EXPECT_EQ(s.intl, "58002B");
    // 2440587.5 is the Julian day of 1970-01-01 00:00, the day count's origin.
    EXPECT_NEAR(static_cast<double>(s.epoch_day) + 2440587.5, jd, 1e-9);
    EXPECT_NEAR(s.epoch_second / 86400, fraction, 1e-11);  // a microsecond
    const MeanElements& e = s.model.elements;
    // The elements are compared after mean_elements converts them to SGP4's units: radians, and
    // radians per minute for the mean motion.
    EXPECT_DOUBLE_EQ(e.bstar, bstar);
    EXPECT_DOUBLE_EQ(e.eccentricity, ecco);
    EXPECT_DOUBLE_EQ(e.perigee, argpo);
    EXPECT_DOUBLE_EQ(e.inclination, inclo);
    EXPECT_DOUBLE_EQ(e.mean_anomaly, mo);
    EXPECT_DOUBLE_EQ(e.mean_motion, no);
    EXPECT_DOUBLE_EQ(e.node, nodeo);
  }
}

TEST(Catalogue, OmmSetsThatAreNotSgp4OrAreBrokenAreSkipped) {
  const char* header = "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,"
                       "ARG_OF_PERICENTER,MEAN_ANOMALY,EPHEMERIS_TYPE,CLASSIFICATION_TYPE,NORAD_CAT_ID,"
                       "ELEMENT_SET_NO,REV_AT_EPOCH,BSTAR,MEAN_MOTION_DOT,MEAN_MOTION_DDOT\n";
  // The name is quoted because it holds a comma, which must not split the field.
  std::string good = "\"ISS, (ZARYA)\",1998-067A,2024-12-28T03:54:43.123456,15.5,.0006,51.6,10,20,30,0,U,25544,999,1,.0001,0,0\n";
  const FormCase cases[] = {
      {"CSV with a quoted comma", header + good, {25544}, {"ISS, (ZARYA)"}, {}},
      {"CSV with SGP4-XP", header + good.substr(0, good.find(",0,U,")) + ",4,U,25544,999,1,.0001,0,0\n" + good,
       {25544}, {"ISS, (ZARYA)"}, {"2: ephemeris type 4 (SGP4-XP): SGP4 would give a wrong position"}},
      {"CSV short a field", std::string(header) + "X,1998-067A,2024-12-28T03:54:43\n" + good, {25544},
       {"ISS, (ZARYA)"}, {"2: 3 fields where the header has 17"}},
      {"CSV with a nine-digit number", header + good.substr(0, good.find("25544")) + "123456789" +
                                           good.substr(good.find("25544") + 5),
       {123456789}, {"ISS, (ZARYA)"}, {}},
      {"KVN with another theory",
       "CCSDS_OMM_VERS = 2.0\nOBJECT_NAME = X\nMEAN_ELEMENT_THEORY = SGP4-XP\nNORAD_CAT_ID = 1\n", {}, {},
       {"1: mean element theory SGP4-XP is not SGP4: SGP4 would give a wrong position"}},
      {"JSON cut inside its last object",
       "[{\"OBJECT_NAME\": \"A\", \"NORAD_CAT_ID\": 25544, \"EPOCH\": \"2024-12-28T03:54:43\", "
       "\"MEAN_MOTION\": 15.5, \"ECCENTRICITY\": 0.0006, \"INCLINATION\": 51.6, \"RA_OF_ASC_NODE\": 10,\n"
       "\"ARG_OF_PERICENTER\": 20, \"MEAN_ANOMALY\": 30, \"BSTAR\": 0.0001},\n {\"OBJECT_NAME\": \"B\", \"NOR",
       {25544}, {"A"}, {"3: not a whole JSON object"}},
      {"JSON nested deep", "[" + std::string(100000, '[') + "]", {}, {}, {"1: nested deeper than an OMM object"}},
      {"XML cut inside its second message",
       "<ndm>\n<omm><body><segment><metadata><OBJECT_NAME>A</OBJECT_NAME></metadata><data><meanElements>"
       "<EPOCH>2024-12-28T03:54:43</EPOCH><MEAN_MOTION>15.5</MEAN_MOTION><ECCENTRICITY>0.0006</ECCENTRICITY>"
       "<INCLINATION>51.6</INCLINATION><RA_OF_ASC_NODE>10</RA_OF_ASC_NODE><ARG_OF_PERICENTER>20"
       "</ARG_OF_PERICENTER><MEAN_ANOMALY>30</MEAN_ANOMALY></meanElements><tleParameters><NORAD_CAT_ID>7"
       "</NORAD_CAT_ID><BSTAR>0</BSTAR></tleParameters></data></segment></body></omm>\n<omm><body>",
       {7}, {"A"}, {"3: XML: no element found at line 3"}},
  };
  for (const FormCase& c : cases)
    expect_read(c);
}

}  // namespace
