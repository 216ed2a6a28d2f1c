/*
 * Gives the command tests a small, fixed world read from an inline catalogue, and a shortcut that
 * asks it a command at a calendar time.
 */
#include "tests/command_world.h"

#include "protocol/protocol.h"
#include "tests/reference_elements.h"

namespace {

const char CATALOGUE[] =
    ISS_2008_TLE
    "NOAA 19\n"
    "1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992\n"
    "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028\n"
    "NOAA 18\n"
    "1 28654U 05018A   20028.55430359  .00000064  00000-0  59410-4 0  9998\n"
    "2 28654  99.0657  83.5290 0013366 267.3059  92.6583 14.12484618757024\n"
    "MINOTAUR R/B\n"
    "1 28872U 05037B   05333.02012661  .25992681  00000-0  24476-3 0  1534\n"
    "2 28872  96.4736 157.9986 0303955 244.0492 110.6523 16.46015938 10708\n";

}  // namespace

// A one-byte string holding the stream end mark, compared with an answer's last datagram.
const std::string END(1, STREAM_END_MARK);

World test_world() {
  return world_of_catalogue(CATALOGUE);
}

std::vector<std::string> ask(const World& world, const std::string& command, const char* now) {
  // A time that does not parse becomes NaN and is passed on as now unchecked.
  return answer_of(world, command, time_of(now));
}
