// Local ports of the session's exchanges: a new exchange avoids those of the
// recent ones, so that an answer still on its way to an earlier exchange
// can never reach a later one.
#ifndef ZENOTAR_LINK_SESSION_PORTS_H_
#define ZENOTAR_LINK_SESSION_PORTS_H_

/// Connects a socket to (host, "zenotar", "udp") as open_endpoint does, on a
/// local port none of the recent exchanges had, where one can be had at
/// all; else on the port whose exchange ended longest ago. -1 after
/// open_endpoint's diagnostic.
int open_exchange_socket(const char* host);

/// Closes the socket of an exchange and remembers its port as the one of
/// the exchange that ended last.
void close_exchange_socket(int fd);

#endif  // ZENOTAR_LINK_SESSION_PORTS_H_
