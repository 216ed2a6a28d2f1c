// The client's output buffer.

#include "term/output.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "term/escape.h"
#include "term/exit_status.h"
#include "term/write.h"
#include "text/utf8.h"

namespace {

constexpr size_t OUTPUT_BUFFER_SIZE = 64 * 1024;
/// Server text is escaped in slices small enough that the worst case fits.
constexpr size_t ESCAPE_SLICE = 1024;

// The first output_used bytes are pending and are written out only by output_flush.
char output_buffer[OUTPUT_BUFFER_SIZE];
size_t output_used = 0;
// Until output_init runs, output goes to descriptor 1 without escaping.
int output_fd = 1;
bool output_terminal = false;

}  // namespace

void output_start(bool standard_output_open) {
  output_init(standard_output_open ? 1 : -1, standard_output_open && isatty(1) == 1);
}

void output_init(int fd, bool terminal) {
  output_fd = fd;
  output_terminal = terminal;
}

bool output_is_terminal() {
  return output_terminal;
}

void output_flush() {
  if (output_used == 0)
    return;
  size_t pending = output_used;
  // The count is cleared before the write; on failure the client exits without returning here.
  output_used = 0;
  if (write_all(output_fd, output_buffer, pending) < 0) {
    write_error_reason("Can't write to standard output", strerror(errno));
    exit(EXIT_FAILED);
  }
}

void output_own(const char* data, size_t size) {
  while (size > 0) {
    // The buffer is flushed only when full, so long text goes out in 64 KiB parts.
    if (output_used == OUTPUT_BUFFER_SIZE)
      output_flush();
    size_t room = OUTPUT_BUFFER_SIZE - output_used;
    size_t part = size < room ? size : room;
    memcpy(output_buffer + output_used, data, part);
    output_used += part;
    data += part;
    size -= part;
  }
}

void output_own_string(const char* text) {
  output_own(text, strlen(text));
}

void output_server_text(const char* data, size_t size) {
  if (!output_terminal) {
    output_own(data, size);
    return;
  }
  while (size > 0) {
    // A flush happens unless there is room for the worst case of ESCAPED_BYTE_MAX × (ESCAPE_SLICE
    // + 1) = 4 × 1025 = 4100 bytes, so an escape never writes past the buffer.
    if (OUTPUT_BUFFER_SIZE - output_used < ESCAPED_BYTE_MAX * (ESCAPE_SLICE + 1))
      output_flush();
    // Text over ESCAPE_SLICE bytes is taken in parts that utf8_cut measures. A UTF-8 sequence
    // split between two parts would be escaped byte by byte as \xHH.
    size_t part = size <= ESCAPE_SLICE ? size : utf8_cut(data, ESCAPE_SLICE);
    output_used += escape_for_terminal(data, part, output_buffer + output_used);
    data += part;
    size -= part;
  }
}
