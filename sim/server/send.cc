// Sending. The kernel reports an ICMP port-unreachable for a datagram sent to
// a closed port in the socket's error queue (IP_RECVERR), with the peer.

#include "sim/server/send.h"

#include <errno.h>
#include <linux/errqueue.h>
#include <sys/socket.h>

#include "sim/answers/lines.h"

void send_datagram(int fd, const sockaddr_in& peer, const std::string& datagram) {
  sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&peer),
         sizeof peer);
}

// A streamed error is followed by its end mark, so a client reading until the mark stops.
void send_error(int fd, const sockaddr_in& peer, const std::string& why, bool streamed) {
  send_datagram(fd, peer, error_line(why, streamed));
  if (streamed)
    send_datagram(fd, peer, end_mark());
}

// Only address and port are compared; sin_family and padding are ignored.
bool same_peer(const sockaddr_in& a, const sockaddr_in& b) {
  return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

std::vector<sockaddr_in> unreachable_peers(int fd) {
  std::vector<sockaddr_in> gone;
  // The loop drains the whole error queue. With MSG_DONTWAIT, recvmsg fails once the queue is
  // empty, and that ends the loop.
  for (;;) {
    char data[64];
    // The buffer is aligned for cmsghdr so that CMSG_DATA can be cast to sock_extended_err.
    alignas(cmsghdr) char control[512];
    sockaddr_in peer{};
    iovec vector = {data, sizeof data};
    msghdr message{};
    message.msg_name = &peer;
    message.msg_namelen = sizeof peer;
    message.msg_iov = &vector;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
      return gone;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
      if (c->cmsg_level != SOL_IP || c->cmsg_type != IP_RECVERR)
        continue;
      const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
      // Only ICMP ECONNREFUSED reports count as gone. Other errors are read and discarded, so they
      // never pile up in the queue.
      if (error->ee_origin == SO_EE_ORIGIN_ICMP && error->ee_errno == ECONNREFUSED)
        gone.push_back(peer);
    }
  }
}
