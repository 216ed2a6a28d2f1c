// Server text made safe to show on a terminal: pure functions over buffers.
#ifndef ZENOTAR_TERM_ESCAPE_H_
#define ZENOTAR_TERM_ESCAPE_H_

#include <stddef.h>

/// The most bytes escape_for_terminal writes for one byte of input.
inline constexpr size_t ESCAPED_BYTE_MAX = 4;

/// Writes the terminal-safe form of data to out (room for ESCAPED_BYTE_MAX
/// bytes per input byte) and returns its length: C0 and C1 controls other
/// than newline, CR and tab, DEL and bytes that are not valid UTF-8 become
/// \xHH, and the bidirectional controls (U+202A to U+202E, U+2066 to U+2069)
/// \uHHHH.
size_t escape_for_terminal(const char* data, size_t size, char* out);

#endif  // ZENOTAR_TERM_ESCAPE_H_
