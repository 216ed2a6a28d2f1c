// zenotar-sim: a ZENOTAR satellite-tracking server that propagates orbits
// from two-line element sets with SGP4 and answers on 127.0.0.1 over UDP.

#include <errno.h>
#include <netdb.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <memory>
#include <string>

#include "protocol/protocol.h"
#include "sim/orbit/time_scales.h"
#include "sim/server/catalogue.h"
#include "sim/server/options.h"
#include "sim/server/server.h"

namespace {

// Set only by the signal handlers and read by serve; volatile sig_atomic_t makes the handler's
// write visible to the loop.
volatile sig_atomic_t stop_requested = 0;
volatile sig_atomic_t reload_requested = 0;

void request_stop(int) {
  stop_requested = 1;
}

void request_reload(int) {
  reload_requested = 1;
}

/// Reads the catalogue files again; nullptr, with the reason said, where
/// they give no catalogue, and the old one stays.
std::shared_ptr<const World> reload_world(const Options& options) {
  // Loads into a fresh World so that a failed read leaves the one being served untouched.
  auto world = std::make_shared<World>();
  std::string error;
  if (load_world(options, stderr, world.get(), &error))
    return world;
  fprintf(stderr, "zenotar-sim: reload refused, the catalogue stays as it was: %s\n", error.c_str());
  fflush(stderr);
  return nullptr;
}

// s_port is in network byte order, hence ntohs; fail exits with status 2.
int default_port() {
  const servent* entry = getservbyname(SERVICE_NAME, SERVICE_PROTOCOL);
  if (entry == nullptr)
    fail("no services entry for zenotar/udp; add \"zenotar <port>/udp\" to /etc/services "
         "or give --port N");
  return ntohs(static_cast<uint16_t>(entry->s_port));
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  // Port 0 goes through as given, asking for any free port; bound_port then shows the one taken.
  int port = options.port >= 0 ? options.port : default_port();
  auto world = std::make_shared<World>();
  std::string error;
  if (!load_world(options, stderr, world.get(), &error))
    fail(error);
  std::string why;
  // The wall clock is read only here, to choose the start; from then on the simulated clock runs
  // from the monotonic clock.
  double start = start_time(options, *world, static_cast<double>(time(nullptr)), &why);
  int fd = open_server_socket(port);
  if (fd < 0)
    fail("can't listen on 127.0.0.1:" + std::to_string(port) + "/udp: " + strerror(errno));

  // The three signals are blocked before their handlers are set, so they are delivered only where
  // that mask is lifted, never at an arbitrary point of loading or answering.
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  sigprocmask(SIG_BLOCK, &stops, nullptr);
  // sa_flags stays 0, without SA_RESTART, so a blocking call that a signal interrupts returns
  // EINTR and the loop can see the flags.
  struct sigaction action = {};
  action.sa_handler = request_stop;
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  action.sa_handler = request_reload;
  sigaction(SIGHUP, &action, nullptr);

  // Started after loading and binding, so that time spent there does not move the clock past
  // start.
  SimClock clock = start_clock(start);
  printf("zenotar-sim: listening on 127.0.0.1:%d/udp, %zu satellites, clock %s%s\n",
         bound_port(fd), world->satellites.size(), format_time(start).c_str(), why.c_str());
  fflush(stdout);
  // The lambda holds options by reference, which stays valid because main outlives serve.
  serve(fd, world, clock, &stop_requested,
        {&reload_requested, [&options] { return reload_world(options); }});
  printf("zenotar-sim: stopped\n");
  return 0;
}
