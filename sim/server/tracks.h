// Live tracks: one position a second to a peer, for as long as it listens.
#ifndef ZENOTAR_SIM_SERVER_TRACKS_H_
#define ZENOTAR_SIM_SERVER_TRACKS_H_

#include <netinet/in.h>

#include <string>
#include <vector>

#include "sim/answers/job.h"
#include "sim/server/clock.h"

/// At most this many live tracks run at once, and one per peer.
inline constexpr size_t MAX_TRACKS = 64;

struct Track {
  sockaddr_in peer;
  int satellite;
  Geodetic station;  ///< where the track is seen from
  double first;  ///< simulated second of the first line
  long count;    ///< lines in all
  long next;     ///< index of the next line
  double due;    ///< monotonic time of the next line
};

/// Starts the live track job asks for, or answers why not (the peer
/// already has one, or all are taken).
void start_track(int fd, const sockaddr_in& peer, const Job& job, std::vector<Track>* tracks);

/// Sends every line that is due: each line carries the second it stands for;
/// after a stall the track goes on from the present, never repeating a time.
void send_due_tracks(int fd, const World& world, const SimClock& clock,
                     std::vector<Track>* tracks);

/// Milliseconds until the next line of a track is due; -1 when none runs.
int next_track_wait_ms(const std::vector<Track>& tracks);

/// Ends the tracks of peers whose port is closed.
void end_tracks_of(const std::vector<sockaddr_in>& gone, std::vector<Track>* tracks);

#endif  // ZENOTAR_SIM_SERVER_TRACKS_H_
