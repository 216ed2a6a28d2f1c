// Each command gets a socket of its own, and so whatever local port the
// kernel picks; where the ephemeral range is small it picks a port an
// earlier exchange of this session had a moment ago, and a late datagram
// for that exchange (a stopped live track, a slow answer) would be shown as
// this one's answer. So while the kernel's pick is the port of a recent
// exchange, the socket is kept and another asked for beside it: each answer
// is then a port not yet held, until one comes that no recent exchange had,
// or the range has none left. Of the ports held, the one wanted is kept and
// the others closed. Recent exchanges are ordered by when they ended, and a
// count, not a clock, says which ended first.

#include "link/session_ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "link/endpoint.h"
#include "link/receiving.h"
#include "protocol/protocol.h"

namespace {

/// How many recent exchanges are remembered, and for how long.
constexpr int RECENT_PORTS = 64;
constexpr long long RECENT_PORT_MS = 10 * 60 * 1000;

struct RecentPort {
  in_port_t port;  ///< network byte order; 0 for a free slot
  long long ended_ms;
  long long order;  ///< 1 for the session's first exchange to end, and so on
};

RecentPort recent[RECENT_PORTS];
int next_slot = 0;
long long exchanges_ended = 0;

in_port_t local_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) < 0)
    return 0;
  return address.sin_port;
}

/// The order of the last recent exchange on port to end; -1 where none had it.
long long last_end(in_port_t port, long long now) {
  long long last = -1;
  for (const RecentPort& r : recent) {
    if (r.port == port && r.order > 0 && now - r.ended_ms < RECENT_PORT_MS && r.order > last)
      last = r.order;
  }
  return last;
}

/// Another socket connected to the same server as fd, quietly; -1 if none.
int another_socket(int fd) {
  sockaddr_in peer{};
  socklen_t size = sizeof peer;
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) < 0)
    return -1;
  int other = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (other >= 0 && connect(other, reinterpret_cast<sockaddr*>(&peer), sizeof peer) < 0) {
    close(other);
    return -1;
  }
  return other;
}

}  // namespace

int open_exchange_socket(const char* host) {
  int first = open_endpoint(host, SERVICE_NAME, SERVICE_PROTOCOL);
  if (first < 0)
    return -1;
  long long now = monotonic_ms();
  // More held sockets than recent ports: the last one asked for has a
  // port no recent exchange had, or the kernel has none to give.
  int held[RECENT_PORTS + 1] = {first};
  int count = 1, chosen = 0;
  long long oldest = last_end(local_port(first), now);
  while (oldest >= 0 && count < RECENT_PORTS + 1) {
    int fd = another_socket(first);
    if (fd < 0)
      break;
    held[count] = fd;
    long long order = last_end(local_port(fd), now);
    if (order < oldest)
      oldest = order, chosen = count;
    ++count;
  }
  for (int i = 0; i < count; ++i) {
    if (i != chosen)
      close(held[i]);
  }
  return held[chosen];
}

void close_exchange_socket(int fd) {
  recent[next_slot] = {local_port(fd), monotonic_ms(), ++exchanges_ended};
  next_slot = (next_slot + 1) % RECENT_PORTS;
  close(fd);
}
