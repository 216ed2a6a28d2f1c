// Live tracks: one position a second to the socket that asked, for as long
// as it listens.
#ifndef ZENOTAR_SIM_SERVER_TRACKS_H_
#define ZENOTAR_SIM_SERVER_TRACKS_H_

#include <netinet/in.h>

#include <string>
#include <vector>

#include "sim/answers/job.h"
#include "sim/server/asker.h"
#include "sim/server/clock.h"

/// At most this many live tracks run at once, this many for one user, and
/// one for a socket.
inline constexpr size_t MAX_TRACKS = 512;
inline constexpr size_t MAX_TRACKS_PER_USER = 8;

struct Track {
  Asker asker;
  int satellite;  ///< where it stood in the catalogue last time
  int catalog;    ///< what it is: found again after a reload
  Geodetic station;  ///< where the track is seen from
  double first;  ///< simulated second of the first line
  long count;    ///< lines in all
  long next;     ///< index of the next line
  double due;    ///< monotonic time of the next line
};

/// Starts the live track job asks for, or answers why not (the socket
/// already has one, its user has as many as a user may, or all are taken).
void start_track(int fd, const Asker& asker, const World& world, const Job& job,
                 std::vector<Track>* tracks);

/// Sends every line that is due, while the socket that asked still holds
/// its port (a track whose socket is gone ends silently): each line carries
/// the second it stands for; after a stall the track goes on from the
/// present, never repeating a time.
void send_due_tracks(int fd, const World& world, const SimClock& clock, OwnerLookup* lookup,
                     std::vector<Track>* tracks);

/// Milliseconds until the next line of a track is due; -1 when none runs.
int next_track_wait_ms(const std::vector<Track>& tracks);

/// Ends the tracks on ports the kernel reported closed whose socket is gone.
void end_tracks_of(const std::vector<sockaddr_in>& gone, OwnerLookup* lookup,
                   std::vector<Track>* tracks);

#endif  // ZENOTAR_SIM_SERVER_TRACKS_H_
