// Writing to the standard descriptors, the bottom of what the client
// writes: whole buffers, and its one-line messages on standard error.
#ifndef ZENOTAR_TERM_WRITE_H_
#define ZENOTAR_TERM_WRITE_H_

#include <stddef.h>

/// Writes all of data to fd, waiting out EINTR and a non-blocking
/// descriptor; returns 0, or -1 with errno set.
int write_all(int fd, const char* data, size_t size);

/// Writes one line (at most 511 bytes of it) and its newline to standard error.
void write_error_line(const char* line);

/// Writes "what: reason" as write_error_line does.
void write_error_reason(const char* what, const char* reason);

#endif  // ZENOTAR_TERM_WRITE_H_
