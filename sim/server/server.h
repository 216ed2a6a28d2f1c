// The simulator's UDP loop: each request traced to the socket that sent it,
// short answers sent at once, long ones queued by user and socket and made
// in turn, a slice at a time, and live tracks paced once a second.
#ifndef ZENOTAR_SIM_SERVER_SERVER_H_
#define ZENOTAR_SIM_SERVER_SERVER_H_

#include <signal.h>

#include <functional>
#include <memory>

#include "sim/answers/job.h"
#include "sim/server/clock.h"

/// Binds the simulator's UDP socket on 127.0.0.1:port (0: any free port),
/// with a receive queue that holds a burst and ICMP errors (a peer's port
/// closed) in its error queue; -1 with errno.
int open_server_socket(int port);

/// The port a bound socket listens on.
int bound_port(int fd);

/// How the server reads its catalogue again: when requested becomes non-zero
/// it calls load, and serves what it gives, or the old catalogue where it
/// gives nullptr.
struct Reload {
  volatile sig_atomic_t* requested = nullptr;
  std::function<std::shared_ptr<const World>()> load;
};

/// Serves requests on fd until stop becomes non-zero (where the kernel
/// cannot say which socket sent a request, it says so once on standard
/// error and answers the port instead); the caller blocks SIGINT, SIGTERM
/// and SIGHUP, which are let in only while the loop waits or looks for news
/// between two slices of work. A request is answered whole from the
/// catalogue it began with; a live track goes on with its satellite's
/// elements in the catalogue of the moment.
void serve(int fd, std::shared_ptr<const World> world, const SimClock& clock,
           volatile sig_atomic_t* stop, const Reload& reload);

/// Serves world, which outlives the loop, without reloading.
void serve(int fd, const World& world, const SimClock& clock, volatile sig_atomic_t* stop);

#endif  // ZENOTAR_SIM_SERVER_SERVER_H_
