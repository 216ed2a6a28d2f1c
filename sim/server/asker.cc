// Socket look-ups through NETLINK_SOCK_DIAG. An exact inet_diag request for
// UDP names a source and a destination, and the kernel answers with the
// socket it would deliver such a datagram to (its inode, cookie and owner),
// or ENOENT when none would take it. The question asked is the kernel's own
// delivery question: from the server's address and port to the peer's.

#include "sim/server/asker.h"

#include <errno.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <net/if.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// What the kernel says of a socket.
struct Found {
  uint64_t cookie;
  uint32_t inode;
  uint32_t uid;
};

/// Marks a user key made from a port, apart from every uid.
constexpr uint64_t PORT_USER = uint64_t{1} << 63;

uint64_t port_key(const sockaddr_in& a) {
  return (static_cast<uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

/// Asks which socket receives a datagram from source to destination: 1 with
/// *found, 0 when none does, -1 with errno.
int ask_kernel(OwnerLookup* lookup, const sockaddr_in& source, const sockaddr_in& destination,
               Found* found) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 request;
  } question{};
  question.header.nlmsg_len = sizeof question;
  question.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  question.header.nlmsg_flags = NLM_F_REQUEST;
  question.header.nlmsg_seq = ++lookup->sequence;
  inet_diag_req_v2& r = question.request;
  r.sdiag_family = AF_INET;
  r.sdiag_protocol = IPPROTO_UDP;
  r.idiag_states = ~0u;
  // The kernel reads src and dst as the datagram's: src sends, dst receives.
  r.id.idiag_sport = source.sin_port;
  r.id.idiag_src[0] = source.sin_addr.s_addr;
  r.id.idiag_dport = destination.sin_port;
  r.id.idiag_dst[0] = destination.sin_addr.s_addr;
  r.id.idiag_if = lookup->interface;
  r.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
  r.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
  if (send(lookup->diag, &question, sizeof question, 0) < 0)
    return -1;
  // The kernel answers within the send; anything older is left from a
  // look-up that failed, and is skipped.
  alignas(nlmsghdr) char reply[8192];
  for (;;) {
    ssize_t got = recv(lookup->diag, reply, sizeof reply, MSG_DONTWAIT);
    if (got < 0)
      return -1;
    auto size = static_cast<unsigned>(got);
    for (auto* h = reinterpret_cast<nlmsghdr*>(reply); NLMSG_OK(h, size); h = NLMSG_NEXT(h, size)) {
      if (h->nlmsg_seq != lookup->sequence)
        continue;
      if (h->nlmsg_type == NLMSG_ERROR) {
        const auto* error = static_cast<const nlmsgerr*>(NLMSG_DATA(h));
        if (error->error == -ENOENT)
          return 0;
        errno = error->error < 0 ? -error->error : EPROTO;
        return -1;
      }
      if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY || h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) {
        errno = EPROTO;
        return -1;
      }
      const auto* message = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
      found->cookie = (static_cast<uint64_t>(message->id.idiag_cookie[1]) << 32) |
                      message->id.idiag_cookie[0];
      found->inode = message->idiag_inode;
      found->uid = message->idiag_uid;
      return 1;
    }
  }
}

}  // namespace

bool open_owner_lookup(int fd, OwnerLookup* lookup, std::string* why) {
  *lookup = OwnerLookup();
  socklen_t size = sizeof lookup->server;
  struct stat own;
  if (getsockname(fd, reinterpret_cast<sockaddr*>(&lookup->server), &size) < 0 ||
      fstat(fd, &own) < 0) {
    *why = std::string("can't read the server socket: ") + strerror(errno);
    return false;
  }
  lookup->interface = if_nametoindex("lo");
  lookup->diag = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (lookup->diag < 0) {
    *why = std::string("no socket diagnostics over netlink: ") + strerror(errno);
    return false;
  }
  // The server's own socket is the one that receives from itself.
  Found found{};
  int said = ask_kernel(lookup, lookup->server, lookup->server, &found);
  if (said == 1 && found.inode == own.st_ino && found.uid == geteuid())
    return true;
  *why = said < 0 ? std::string("socket diagnostics for UDP fail: ") + strerror(errno)
                  : std::string("socket diagnostics for UDP do not find the server's own socket");
  close_owner_lookup(lookup);
  return false;
}

void close_owner_lookup(OwnerLookup* lookup) {
  if (lookup->diag >= 0)
    close(lookup->diag);
  lookup->diag = -1;
}

int identify(OwnerLookup* lookup, const sockaddr_in& peer, Asker* asker) {
  asker->address = peer;
  if (lookup->diag < 0) {
    asker->socket = 0;
    asker->user = PORT_USER | port_key(peer);
    return 1;
  }
  Found found{};
  int said = ask_kernel(lookup, lookup->server, peer, &found);
  if (said == 1) {
    asker->socket = found.cookie;
    asker->user = found.uid;
  }
  return said;
}

bool still_holds_port(OwnerLookup* lookup, const Asker& asker) {
  if (lookup->diag < 0)
    return true;
  Asker now;
  return identify(lookup, asker.address, &now) == 1 && now.socket == asker.socket;
}

bool gone_with_port(OwnerLookup* lookup, const Asker& asker) {
  return lookup->diag < 0 || !still_holds_port(lookup, asker);
}
