// Setting up a socket to a named endpoint: a host, a service of the
// services database (or a port number) and a protocol.
#ifndef ZENOTAR_LINK_ENDPOINT_H_
#define ZENOTAR_LINK_ENDPOINT_H_

/// Connects a new socket to (host, service, protocol); returns it, or -1 after
/// printing the reason, where there is one, on standard output.
int open_endpoint(const char* host, const char* service, const char* protocol);

#endif  // ZENOTAR_LINK_ENDPOINT_H_
