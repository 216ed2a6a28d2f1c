// Sending answers to peers, and hearing from the kernel which peers' ports
// are closed.
#ifndef ZENOTAR_SIM_SERVER_SEND_H_
#define ZENOTAR_SIM_SERVER_SEND_H_

#include <netinet/in.h>

#include <string>
#include <vector>

/// Sends datagram to peer on fd.
void send_datagram(int fd, const sockaddr_in& peer, const std::string& datagram);

/// Sends "ERROR why" to peer, as a single answer or, where streamed, as a
/// stream's one line and its end mark.
void send_error(int fd, const sockaddr_in& peer, const std::string& why, bool streamed);

/// True when two addresses name the same peer (address and port).
bool same_peer(const sockaddr_in& a, const sockaddr_in& b);

/// The peers the kernel reports unreachable (their port closed), read from
/// the socket's error queue.
std::vector<sockaddr_in> unreachable_peers(int fd);

#endif  // ZENOTAR_SIM_SERVER_SEND_H_
