// Live tracks. A track belongs to the peer that asked for it and ends when
// its seconds have run or when the kernel says the peer's port is closed
// (an ICMP port-unreachable, read from the socket's error queue).

#include "sim/server/tracks.h"

#include <math.h>

#include "sim/answers/lines.h"
#include "sim/answers/makers.h"
#include "sim/orbit/time_scales.h"
#include "sim/server/send.h"

namespace {

const std::string END = end_mark();

/// Sends the track's line for the present second (or the next one due) and
/// reckons the next; false when the track has ended.
bool send_track_line(int fd, const World& world, const SimClock& clock, Track* t) {
  long present = static_cast<long>(floor(clock_now(clock)) - t->first);
  long index = present > t->next ? present : t->next;  // after a stall: the present
  if (index >= t->count) {
    send_datagram(fd, t->peer, END);
    return false;
  }
  std::string line;
  double time = t->first + static_cast<double>(index);
  bool ok = track_line(world, t->satellite, t->station, time, &line);
  send_datagram(fd, t->peer, line);
  t->next = index + 1;
  if (!ok || t->next >= t->count) {
    send_datagram(fd, t->peer, END);
    return false;
  }
  t->due = monotonic_at(clock, t->first + static_cast<double>(t->next));
  return true;
}

}  // namespace

void start_track(int fd, const sockaddr_in& peer, const Job& job, std::vector<Track>* tracks) {
  for (const Track& t : *tracks) {
    if (same_peer(t.peer, peer)) {
      send_error(fd, peer, "a live track already runs for this port until " +
                               format_time(t.first + static_cast<double>(t.count)) +
                               "; this one is refused", true);
      return;
    }
  }
  if (tracks->size() >= MAX_TRACKS) {
    send_error(fd, peer, "too many live tracks (" + std::to_string(MAX_TRACKS) +
                             "); try again later", true);
    return;
  }
  tracks->push_back({peer, job.satellite, job.station, job.start, job.count, 0, monotonic()});
}

void send_due_tracks(int fd, const World& world, const SimClock& clock,
                     std::vector<Track>* tracks) {
  double now = monotonic();
  for (size_t i = 0; i < tracks->size();) {
    Track& t = (*tracks)[i];
    if (t.due > now || send_track_line(fd, world, clock, &t))
      ++i;
    else
      tracks->erase(tracks->begin() + static_cast<long>(i));
  }
}

int next_track_wait_ms(const std::vector<Track>& tracks) {
  if (tracks.empty())
    return -1;
  double due = tracks[0].due;
  for (const Track& t : tracks)
    due = fmin(due, t.due);
  double wait = (due - monotonic()) * 1000;
  return wait <= 0 ? 0 : static_cast<int>(ceil(wait));
}

void end_tracks_of(const std::vector<sockaddr_in>& gone, std::vector<Track>* tracks) {
  for (const sockaddr_in& peer : gone) {
    for (size_t i = 0; i < tracks->size();) {
      if (same_peer((*tracks)[i].peer, peer))
        tracks->erase(tracks->begin() + static_cast<long>(i));
      else
        ++i;
    }
  }
}
