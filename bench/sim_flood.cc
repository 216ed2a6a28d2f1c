/*
 * Drives sim_bench's flood and the quiet client's timings. flood_child, in a forked child,
 * connects FLOOD loopback sockets that each send one costly request, writes "sent" on its pipe,
 * then collects answers and writes the FloodResult. The parent waits for "sent", may call
 * wait_until_read, and only then times the quiet request.
 */
#include "bench/sim_flood.h"

#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "protocol/protocol.h"
#include "sim/server/clock.h"
#include "tests/loopback.h"

namespace {

constexpr int FLOOD = 8000;
/// How long the flood waits for its answers, and how long a client waits.
constexpr double FLOOD_WAIT_SECONDS = 30;
constexpr double CLIENT_WAIT_SECONDS = 10;

/// Reads the flood's answers on its sockets until each has its end mark or
/// the wait is over.
FloodResult collect(const std::vector<int>& sockets, const std::vector<double>& sent) {
  FloodResult result;
  int poller = epoll_create1(EPOLL_CLOEXEC);
  for (size_t i = 0; i < sockets.size(); ++i) {
    epoll_event event = {EPOLLIN, {}};
    event.data.u64 = i;
    epoll_ctl(poller, EPOLL_CTL_ADD, sockets[i], &event);
  }
  static char buffer[65536];
  size_t left = sockets.size();
  // One deadline for the whole flood; sockets still open after it count as none.
  double deadline = monotonic() + FLOOD_WAIT_SECONDS;
  while (left > 0 && monotonic() < deadline) {
    epoll_event ready[64];
    int got = epoll_wait(poller, ready, 64, 100);
    for (int i = 0; i < got; ++i) {
      size_t at = ready[i].data.u64;
      ssize_t size;
      // Reads without blocking until the socket is empty; a datagram starting with the end mark
      // finishes that socket.
      while ((size = recv(sockets[at], buffer, sizeof buffer, MSG_DONTWAIT)) >= 0) {
        if (size >= 12 && std::string(buffer, 12) == "ERROR server")
          ++result.busy;
        if (size < 1 || buffer[0] != STREAM_END_MARK)
          continue;
        ++result.answered;
        result.late += monotonic() - sent[at] > CLIENT_WAIT_SECONDS;
        epoll_ctl(poller, EPOLL_CTL_DEL, sockets[at], nullptr);
        --left;
        break;
      }
    }
  }
  close(poller);
  // Busy replies are taken out of answered, so the counts do not overlap.
  result.answered -= result.busy;
  result.none = static_cast<int>(left);
  return result;
}

}  // namespace

[[noreturn]] void flood_child(int port, int report) {
  // Group first: once the user is 65534 the group can no longer be changed.
  if (geteuid() == 0 && (setgid(65534) < 0 || setuid(65534) < 0))
    _exit(1);
  rlimit files;
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  const std::string costly = std::string("ZENOTAR PASSES AKEBONO 168") + '\0';
  std::vector<int> sockets;
  std::vector<double> sent;
  for (int i = 0; i < FLOOD; ++i) {
    int fd = loopback_connected(port);
    if (fd < 0)
      continue;
    send(fd, costly.data(), costly.size(), 0);
    // Keeps 100 descriptors spare: with a limit of 1024, descriptor 925 and above are closed after
    // sending, counted nowhere.
    if (static_cast<rlim_t>(fd) + 100 > files.rlim_cur) {
      close(fd);
      continue;
    }
    sockets.push_back(fd);
    sent.push_back(monotonic());
  }
  (void)!write(report, "sent", 4);
  FloodResult result = collect(sockets, sent);
  (void)!write(report, &result, sizeof result);
  _exit(0);
}

double wait_until_read(int server_fd) {
  double started = monotonic();
  for (;;) {
    uint32_t memory[SK_MEMINFO_VARS] = {};
    socklen_t size = sizeof memory;
    // RMEM_ALLOC is the memory of datagrams queued unread; zero means the server has read them
    // all.
    getsockopt(server_fd, SOL_SOCKET, SO_MEMINFO, memory, &size);
    if (memory[SK_MEMINFO_RMEM_ALLOC] == 0 || monotonic() - started > FLOOD_WAIT_SECONDS)
      return monotonic() - started;
    usleep(200);
  }
}

double ten_lines(int port) {
  int fd = loopback_connected(port);
  const std::string request = std::string("GET_SAT_POS NOAA_19 10") + '\0';
  static char buffer[65536];
  double started = monotonic();
  send(fd, request.data(), request.size(), 0);
  pollfd ready = {fd, POLLIN, 0};
  double took = FLOOD_WAIT_SECONDS;
  // Each wait allows 30 s of silence; without an end mark 30 is returned.
  while (poll(&ready, 1, static_cast<int>(FLOOD_WAIT_SECONDS * 1000)) > 0) {
    ssize_t size = recv(fd, buffer, sizeof buffer, 0);
    if (size >= 1 && buffer[0] == STREAM_END_MARK) {
      took = monotonic() - started;
      break;
    }
  }
  close(fd);
  return took;
}
