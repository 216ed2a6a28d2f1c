// The client's writes: every message of its own on standard error is
// written by write_error_line, whoever says it.

#include "term/write.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

// The loop moves past each partial write; EINTR retries at once, and EAGAIN waits for room first,
// so only other errors reach the -1 return.
int write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t done = write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd ready = {fd, POLLOUT, 0};
        // With a timeout of -1, poll blocks until the descriptor takes output; its result is not
        // checked, and the write is retried either way.
        poll(&ready, 1, -1);
        continue;
      }
      return -1;
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return 0;
}

void write_error_line(const char* line) {
  char text[512];
  size_t length = strlen(line);
  // A 600-byte line is cut to 511 bytes, leaving the last byte of text for the newline, so text
  // and newline go to write_all as one buffer.
  if (length > sizeof text - 1)
    length = sizeof text - 1;
  memcpy(text, line, length);
  text[length] = '\n';
  write_all(2, text, length + 1);
}

void write_error_reason(const char* what, const char* reason) {
  char line[256];
  // snprintf cuts "what: reason" to 255 bytes plus its zero.
  snprintf(line, sizeof line, "%s: %s", what, reason);
  write_error_line(line);
}
