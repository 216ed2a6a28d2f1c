// The command console: probe, banner, prompt, and one exchange per line.
#ifndef ZENOTAR_CONSOLE_CONSOLE_H_
#define ZENOTAR_CONSOLE_CONSOLE_H_

#include "term/exit_status.h"

/// Probes the server, shows the banner and runs the command loop; never returns.
[[noreturn]] void run_console();

/// Reads command lines from input_fd and hands each to its exchange until a
/// quit word or the end of input; returns the exit status, EXIT_DONE.
ExitStatus console_loop(int input_fd);

#endif  // ZENOTAR_CONSOLE_CONSOLE_H_
