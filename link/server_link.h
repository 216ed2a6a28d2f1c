// The client's side of the ZENOTAR command protocol: endpoint set-up, the
// two command exchanges, and the three fixed names every exchange uses.
#ifndef ZENOTAR_LINK_SERVER_LINK_H_
#define ZENOTAR_LINK_SERVER_LINK_H_

#include "link/endpoint.h"
#include "link/exchanges.h"
#include "protocol/protocol.h"  // SERVICE_NAME, SERVICE_PROTOCOL

/// The host every exchange talks to.
inline constexpr char SERVER_HOST[] = "localhost";

#endif  // ZENOTAR_LINK_SERVER_LINK_H_
