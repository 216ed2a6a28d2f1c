// The small catalogue the command tests ask (the ISS of 2008, two NOAA
// satellites sharing a prefix, a rocket body that decayed), and asking it.
#ifndef ZENOTAR_TESTS_COMMAND_WORLD_H_
#define ZENOTAR_TESTS_COMMAND_WORLD_H_

#include <string>
#include <vector>

#include "sim/answers/job.h"
#include "tests/answers.h"

/// The end mark, as the one datagram that ends a stream.
extern const std::string END;

/// The catalogue's world, seen from Greenwich.
World test_world();

/// Every datagram of the answer to command (with its zero byte) at now.
std::vector<std::string> ask(const World& world, const std::string& command,
                             const char* now = "2008-09-20T12:25:40Z");

#endif  // ZENOTAR_TESTS_COMMAND_WORLD_H_
