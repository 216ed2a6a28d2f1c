// The two command exchanges, each over a socket of its own.
#ifndef ZENOTAR_LINK_EXCHANGES_H_
#define ZENOTAR_LINK_EXCHANGES_H_

/// Sends one command and returns the text of its one answer, or nullptr when
/// no answer came in time; ends the process when the server is unreachable.
const char* exchange_single(const char* host, const char* command);

/// Sends one command and prints its streamed answer up to the end mark; ends
/// the process when the server is unreachable.
void exchange_stream(const char* host, const char* command);

#endif  // ZENOTAR_LINK_EXCHANGES_H_
