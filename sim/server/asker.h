// Which socket asked, and whose it is. For a peer on 127.0.0.1 the kernel
// says which socket it delivers a datagram from the server to the peer's
// port, and its owner (socket diagnostics over netlink), so that an answer
// goes only to the socket that asked, and work is shared out by user.
#ifndef ZENOTAR_SIM_SERVER_ASKER_H_
#define ZENOTAR_SIM_SERVER_ASKER_H_

#include <netinet/in.h>
#include <stdint.h>

#include <string>

/// The socket behind a request.
struct Asker {
  sockaddr_in address;  ///< its address and port
  uint64_t socket = 0;  ///< its cookie, which no other socket ever has; 0: not looked up
  uint64_t user = 0;    ///< its owner's uid; where not looked up, a key of its port alone
};

/// How the server asks the kernel about its peers' sockets.
struct OwnerLookup {
  int diag = -1;         ///< the netlink socket; -1: no look-ups (answers go to the port)
  sockaddr_in server{};  ///< the server's own address and port
  unsigned interface = 0;  ///< the loopback interface the datagrams go through
  uint32_t sequence = 0;
};

/// Opens look-ups for the server socket fd and tries one on fd itself; false
/// with *why where the kernel cannot answer (look-ups stay off then).
bool open_owner_lookup(int fd, OwnerLookup* lookup, std::string* why);

/// Closes the look-ups.
void close_owner_lookup(OwnerLookup* lookup);

/// Finds the socket that receives the server's datagrams to peer: 1 with
/// *asker, 0 when no socket holds that port, -1 with errno when the look-up
/// failed. Where look-ups are off, 1 with an asker known by its port alone.
int identify(OwnerLookup* lookup, const sockaddr_in& peer, Asker* asker);

/// True while the socket that asked still holds its port; where look-ups
/// are off, true.
bool still_holds_port(OwnerLookup* lookup, const Asker& asker);

/// True when the kernel has reported asker's port closed and asker is gone:
/// where look-ups are off, always (the port is all that is known of it).
bool gone_with_port(OwnerLookup* lookup, const Asker& asker);

#endif  // ZENOTAR_SIM_SERVER_ASKER_H_
