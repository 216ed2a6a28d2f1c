// The two command exchanges: each sends one command over a socket of its
// own and receives its answer, one datagram or a stream.

#include "link/exchanges.h"

#include <string.h>
#include <sys/socket.h>

#include "link/receiving.h"
#include "link/session_ports.h"
#include "term/report.h"

namespace {

/// Opens the socket of one exchange, made ready for a stream where asked,
/// and sends command on it; ends the client with EXIT_NO_SOCKET when no
/// socket can be set up.
int open_and_send(const char* host, const char* command, bool stream) {
  int fd = open_exchange_socket(host);
  if (fd < 0)
    exit_client(EXIT_NO_SOCKET);
  if (stream)
    prepare_stream_socket(fd);
  // The outcome of the send is not examined: a lost request shows as no answer.
  ssize_t sent = send(fd, command, strlen(command) + 1, 0);
  (void)sent;
  return fd;
}

}  // namespace

const char* exchange_single(const char* host, const char* command) {
  int fd = open_and_send(host, command, false);
  const char* text = receive_single(fd, REPLY_WAIT_SECONDS * 1000);
  close_exchange_socket(fd);
  return text;
}

void exchange_stream(const char* host, const char* command) {
  int fd = open_and_send(host, command, true);
  receive_stream(fd, REPLY_WAIT_SECONDS * 1000);
  close_exchange_socket(fd);
}
