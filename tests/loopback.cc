#include "tests/loopback.h"

#include <arpa/inet.h>
#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/protocol.h"

namespace {

/// The queue of a connected test socket: a whole long stream.
constexpr int TEST_RECEIVE_BUFFER = 8 * 1024 * 1024;

/// A socket of type attached (bound or connected) to 127.0.0.1:port.
int loopback_socket(int type, int port, int (*attach)(int, const sockaddr*, socklen_t)) {
  // SOCK_CLOEXEC keeps this descriptor out of any program a test execs.
  int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address = loopback_address(port);
  if (attach(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    // close may overwrite errno, and callers read the bind or connect error from it after the -1.
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

}  // namespace

sockaddr_in loopback_address(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port and address go in network byte order.
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int loopback_bound(int type, int port) {
  return loopback_socket(type, port, bind);
}

int loopback_connected(int port) {
  int fd = loopback_socket(SOCK_DGRAM, port, connect);
  // The larger queue is asked for only when the socket opened, and a refused setsockopt is not
  // checked.
  int queue = TEST_RECEIVE_BUFFER;
  if (fd >= 0)
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &queue, sizeof queue);
  return fd;
}

int local_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // The result of getsockname is not checked: on failure address stays zeroed and the port read is
  // 0.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

int unused_port() {
  // Port 0 lets the kernel choose a free port, which is free again once fd is closed.
  int fd = loopback_bound(SOCK_DGRAM);
  int port = local_port(fd);
  close(fd);
  return port;
}

bool port_refuses(int port) {
  int fd = loopback_connected(port);
  // A socket that cannot be opened counts as not refused.
  if (fd < 0)
    return false;
  // On loopback the refusal comes back within the send.
  bool refused = send(fd, "", 0, 0) < 0 ? errno == ECONNREFUSED : false;
  char byte;
  // Where send did not report it, a non-blocking recv returns the error still queued on the
  // socket. Any other outcome, EAGAIN included, counts as not refused.
  if (!refused)
    refused = recv(fd, &byte, 1, MSG_DONTWAIT) < 0 && errno == ECONNREFUSED;
  close(fd);
  return refused;
}

bool receive_datagram(int fd, std::string* datagram, int wait_ms) {
  pollfd ready = {fd, POLLIN, 0};
  // Both a timeout (0) and a poll error (-1) give false.
  if (poll(&ready, 1, wait_ms) <= 0)
    return false;
  // One byte more than MAX_DATAGRAM, so an over-long datagram shows a length above MAX_DATAGRAM
  // instead of passing as a full one.
  datagram->resize(MAX_DATAGRAM + 1);  // the caller's own buffer: threads receive side by side
  ssize_t got = recv(fd, datagram->data(), datagram->size(), 0);
  // On a failed recv the string is left empty and the result is false. An empty datagram gives
  // true with an empty string.
  datagram->resize(got < 0 ? 0 : static_cast<size_t>(got));
  return got >= 0;
}

std::vector<std::string> ask_stream(int fd, const std::string& request, int wait_ms) {
  // The length includes the zero byte that ends c_str(). The result of send is not checked.
  send(fd, request.c_str(), request.size() + 1, 0);
  std::vector<std::string> datagrams;
  std::string datagram;
  while (receive_datagram(fd, &datagram, wait_ms)) {
    datagrams.push_back(datagram);
    // An empty datagram never ends the stream: only its first byte is compared with the end mark.
    if (!datagram.empty() && datagram[0] == STREAM_END_MARK)
      break;
  }
  return datagrams;
}
