// Live tracks. A track belongs to the socket that asked for it and ends when
// its seconds have run, when another socket holds its port at the next line
// (one look-up a second), or when the kernel says the port is closed (an
// ICMP port-unreachable, read from the server socket's error queue).

#include "sim/server/tracks.h"

#include <math.h>

#include "sim/answers/lines.h"
#include "sim/answers/makers.h"
#include "sim/orbit/time_scales.h"
#include "sim/server/send.h"

namespace {

const std::string END = end_mark();

/// Finds the track's satellite in world, which a reload may have changed;
/// false when it is no longer there.
bool find_again(const World& world, Track* t) {
  auto at = static_cast<size_t>(t->satellite);
  if (at < world.satellites.size() && world.satellites[at].catalog == t->catalog)
    return true;
  for (size_t i = 0; i < world.satellites.size(); ++i) {
    if (world.satellites[i].catalog == t->catalog) {
      t->satellite = static_cast<int>(i);
      return true;
    }
  }
  return false;
}

/// Sends the track's line for the present second (or the next one due) and
/// reckons the next; false when the track has ended.
bool send_track_line(int fd, const World& world, const SimClock& clock, Track* t) {
  long present = static_cast<long>(floor(clock_now(clock)) - t->first);
  long index = present > t->next ? present : t->next;  // after a stall: the present
  if (index >= t->count) {
    send_datagram(fd, t->asker.address, END);
    return false;
  }
  std::string line;
  double time = t->first + static_cast<double>(index);
  bool ok = find_again(world, t);
  if (!ok)
    line = gone_error_line(t->catalog);
  else
    ok = track_line(world, t->satellite, t->station, time, &line);
  send_datagram(fd, t->asker.address, line);
  t->next = index + 1;
  if (!ok || t->next >= t->count) {
    send_datagram(fd, t->asker.address, END);
    return false;
  }
  t->due = monotonic_at(clock, t->first + static_cast<double>(t->next));
  return true;
}

}  // namespace

void start_track(int fd, const Asker& asker, const World& world, const Job& job,
                 std::vector<Track>* tracks) {
  size_t users = 0;
  for (const Track& t : *tracks) {
    if (same_peer(t.asker.address, asker.address) && t.asker.socket == asker.socket) {
      send_error(fd, asker.address, "a live track already runs for this socket until " +
                                        format_time(t.first + static_cast<double>(t.count)) +
                                        "; this one is refused", true);
      return;
    }
    users += t.asker.user == asker.user;
  }
  if (users >= MAX_TRACKS_PER_USER) {
    send_error(fd, asker.address, "too many live tracks for this user (" +
                                      std::to_string(MAX_TRACKS_PER_USER) +
                                      " at most); try again when one ends", true);
    return;
  }
  if (tracks->size() >= MAX_TRACKS) {
    send_error(fd, asker.address, "too many live tracks (" + std::to_string(MAX_TRACKS) +
                                      "); try again later", true);
    return;
  }
  if (!job.warning.empty())
    send_datagram(fd, asker.address, job.warning);
  int catalog = world.satellites[static_cast<size_t>(job.satellite)].catalog;
  tracks->push_back(
      {asker, job.satellite, catalog, job.station, job.start, job.count, 0, monotonic()});
}

void send_due_tracks(int fd, const World& world, const SimClock& clock, OwnerLookup* lookup,
                     std::vector<Track>* tracks) {
  double now = monotonic();
  for (size_t i = 0; i < tracks->size();) {
    Track& t = (*tracks)[i];
    if (t.due > now ||
        (still_holds_port(lookup, t.asker) && send_track_line(fd, world, clock, &t)))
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

void end_tracks_of(const std::vector<sockaddr_in>& gone, OwnerLookup* lookup,
                   std::vector<Track>* tracks) {
  for (const sockaddr_in& peer : gone) {
    for (size_t i = 0; i < tracks->size();) {
      if (same_peer((*tracks)[i].asker.address, peer) && gone_with_port(lookup, (*tracks)[i].asker))
        tracks->erase(tracks->begin() + static_cast<long>(i));
      else
        ++i;
    }
  }
}
