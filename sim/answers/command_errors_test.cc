// Commands that cannot be answered: each gets one ERROR line (and the end
// mark where it is streamed) whose text is short and printable.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/answers/lines.h"
#include "tests/command_world.h"

namespace {

// One case of a request that must fail: the request text, and the whole first datagram expected
// back, its newline included.
struct BadStream {
  const char* command;
  const char* error;
};

// Every case here is a streamed command, so its error ends with a newline and is followed by the
// end mark. "ZENOTAR" alone matches no table entry, because each ZENOTAR entry needs a second
// word. "ZENOTAR TRACK" finds its entry but has no word where the satellite stands.
TEST(Commands, MalformedStreamsGetAnErrorLineAndTheEndMark) {
  World world = test_world();
  // "GET_SAT_POS ISS 1 1 1" has five words. Arguments start at word 2, and two are allowed, so
  // they may reach only up to word 4; the fifth word makes it too many.
  const BadStream cases[] = {
      {"GET_SAT_POS", "ERROR which satellite? send HELP for the arguments\n"},
      {"GET_SAT_POS XYZ", "ERROR unknown satellite \"XYZ\"; ZENOTAR LIST shows the known ones\n"},
      {"GET_SAT_POS NOAA", "ERROR \"NOAA\" could be any of NOAA 19, NOAA 18\n"},
      {"GET_SAT_POS ISS 0", "ERROR count must be a whole number from 1 to 10000, not \"0\"\n"},
      {"GET_SAT_POS ISS -5", "ERROR count must be a whole number from 1 to 10000, not \"-5\"\n"},
      {"GET_SAT_POS ISS 10001", "ERROR count must be a whole number from 1 to 10000, not \"10001\"\n"},
      {"GET_SAT_POS ISS 3 x", "ERROR step must be a whole number from 1 to 86400, not \"x\"\n"},
      {"GET_SAT_POS ISS 3 86401", "ERROR step must be a whole number from 1 to 86400, not \"86401\"\n"},
      {"GET_SAT_POS ISS 1 1 1", "ERROR too many arguments; send HELP for the arguments\n"},
      {"GET_SAT_POSITION ISS", "ERROR unknown command \"GET_SAT_POSITION ISS\"; send HELP for the list\n"},
      {"ZENOTAR", "ERROR unknown command \"ZENOTAR\"; send HELP for the list\n"},
      {"ZENOTAR FLY", "ERROR unknown command \"ZENOTAR FLY\"; send HELP for the list\n"},
      {"ZENOTARX LIST", "ERROR unknown command \"ZENOTARX LIST\"; send HELP for the list\n"},
      {"ZENOTAR TRACK", "ERROR which satellite? send HELP for the arguments\n"},
      {"ZENOTAR TRACK ISS 601", "ERROR seconds must be a whole number from 1 to 600, not \"601\"\n"},
      {"ZENOTAR PASSES ISS 0", "ERROR hours must be a whole number from 1 to 168, not \"0\"\n"},
      {"ZENOTAR PASSES ISS 169", "ERROR hours must be a whole number from 1 to 168, not \"169\"\n"},
      {"ZENOTAR STATE ISS 10001", "ERROR count must be a whole number from 1 to 10000, not \"10001\"\n"},
  };
  // The answer must be exactly these two datagrams: no position line before the error, and nothing
  // after the end mark.
  for (const BadStream& c : cases) {
    EXPECT_EQ(ask(world, c.command), (std::vector<std::string>{c.error, END})) << c.command;
  }
}

// A single-answer error has no trailing newline and no end mark, unlike the streamed errors above.
TEST(Commands, AStreamedCommandFramedAsASingleOneIsNoCommand) {
  // The client streams only what begins with the verb itself: a blank or a
  // form feed before it makes the command a single-answer one.
  World world = test_world();
  EXPECT_EQ(ask(world, " GET_SAT_POS ISS 3"),
            std::vector<std::string>{"ERROR unknown command \" GET_SAT_POS ISS 3\"; send HELP for the list"});
  // The form feed comes back escaped as \x0C, so the echoed command stays printable.
  EXPECT_EQ(ask(world, "\fZENOTAR TRACK ISS 5"),
            std::vector<std::string>{"ERROR unknown command \"\\x0CZENOTAR TRACK ISS 5\"; send HELP for the list"});
  // GET_VERSION is a single-answer command, so a blank before it still frames it correctly and it
  // is answered.
  EXPECT_EQ(ask(world, " GET_VERSION"), std::vector<std::string>{version_text()});
}

TEST(Commands, ErrorTextIsShortAndPrintable) {
  World world = test_world();
  const BadStream cases[] = {
      {"GET_SAT_POS \x1b]0;owned\x07", "ERROR unknown satellite \"\\x1B]0;owned\\x07\"; ZENOTAR LIST shows the known ones\n"},
      {"GET_SAT_POS \xe2\x80\xae" "ABC", "ERROR unknown satellite \"\\u202EABC\"; ZENOTAR LIST shows the known ones\n"},
      {"GET_SAT_POS \xff\xfe", "ERROR unknown satellite \"\\xFF\\xFE\"; ZENOTAR LIST shows the known ones\n"},
      {"GET_SAT_POS ISS 1 \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9",
       "ERROR step must be a whole number from 1 to 86400, not \"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...\"\n"},
  };
  for (const BadStream& c : cases) {
    EXPECT_EQ(ask(world, c.command), (std::vector<std::string>{c.error, END})) << c.command;
  }
}

TEST(Commands, NoAnswerReachesPastTheSimulatedYears) {
  World world = test_world();
  EXPECT_EQ(ask(world, "GET_SAT_POS ISS 10000 86400", "2080-01-01T00:00:00Z")[0],
            "ERROR the answer would reach past 2100-12-31T23:59:59Z, the end of the simulated time\n");
}

}  // namespace
