// The flood of sim_bench: thousands of one-shot sockets of another user,
// each with one costly request, and what a quiet user sees meanwhile.
#ifndef ZENOTAR_BENCH_SIM_FLOOD_H_
#define ZENOTAR_BENCH_SIM_FLOOD_H_

/// What became of a flood's requests.
struct FloodResult {
  int answered = 0;  ///< answers whole, with their end mark
  int busy = 0;      ///< "server busy"
  int late = 0;      ///< answers whose end came more than 10 s after the request
  int none = 0;      ///< nothing, or no end mark, within 30 s
};

/// The flood, in a child (as nobody where it runs as root): 8,000 sockets
/// (as many as descriptors allow kept open to read their answer, the rest
/// closed at once) each send one costly request to port; it writes "sent" on
/// report, then the FloodResult, and ends.
[[noreturn]] void flood_child(int port, int report);

/// Waits until the server has read every datagram that has reached its
/// socket; the seconds that took.
double wait_until_read(int server_fd);

/// A GET_SAT_POS NOAA_19 10 from a socket of its own: seconds until its end mark.
double ten_lines(int port);

#endif  // ZENOTAR_BENCH_SIM_FLOOD_H_
