// The client's exit statuses, all of them. (Ctrl-C on an empty line at a
// terminal ends it by SIGINT, which the shell shows as 130.)
#ifndef ZENOTAR_TERM_EXIT_STATUS_H_
#define ZENOTAR_TERM_EXIT_STATUS_H_

enum ExitStatus {
  /// A quit word, the end of standard input, or a failed read of it.
  EXIT_DONE = 0,
  /// The server is not running, gave no answer to the start-up probe, or
  /// standard output could not be written.
  EXIT_FAILED = 1,
  /// No socket to the server could be set up.
  EXIT_NO_SOCKET = 255,
};

#endif  // ZENOTAR_TERM_EXIT_STATUS_H_
