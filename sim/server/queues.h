// The requests waiting, by user and then by socket, and whose turn it is:
// users with work are served in turn, and within a user its sockets in turn,
// so that one user's flood, from however many sockets, costs another user
// at most one slice a round.
#ifndef ZENOTAR_SIM_SERVER_QUEUES_H_
#define ZENOTAR_SIM_SERVER_QUEUES_H_

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "sim/answers/job.h"
#include "sim/server/asker.h"

/// Requests one socket may have waiting.
inline constexpr size_t MAX_WAITING_PER_SOCKET = 256;
/// Requests one user may have waiting, from all its sockets.
inline constexpr size_t MAX_WAITING_PER_USER = 256;
/// Sockets with work one user may have.
inline constexpr size_t MAX_SOCKETS_PER_USER = 64;
/// Requests waiting, and sockets with work, in all.
inline constexpr size_t MAX_WAITING = 8192;
inline constexpr size_t MAX_SOCKETS = 8192;
/// A request that waited longer is dropped: its client has stopped waiting.
inline constexpr double MAX_WAIT_SECONDS = 10;

/// A request waiting for its turn.
struct Pending {
  std::string request;
  double received;  ///< simulated Unix time it arrived
  double arrived;   ///< monotonic time it arrived
};

/// A socket with work: its requests waiting and the answer being made.
struct Peer {
  Asker asker;
  std::deque<Pending> requests;
  Job job;
  std::shared_ptr<const World> job_world;  ///< the catalogue the job began with
  bool answering = false;
  double checked = 0;  ///< monotonic time it was last seen holding its port
};

/// A socket's place: its address and port, then its cookie.
using PeerKey = std::pair<uint64_t, uint64_t>;

/// A user with work: its sockets in the order they are served.
struct User {
  std::deque<PeerKey> turns;
  size_t sockets = 0;
  size_t waiting = 0;
};

struct Queues {
  std::map<PeerKey, Peer> peers;
  std::map<uint64_t, User> users;
  std::deque<uint64_t> turns;  ///< users with work, in the order they are served
  size_t waiting = 0;
};

/// The socket's entry with work, or nullptr where it has none.
Peer* find_peer(Queues* q, const Asker& asker);

/// Queues a request of asker's; false (and nothing queued) where the socket,
/// its user or the server has as much waiting as it may.
bool queue_request(Queues* q, const Asker& asker, Pending pending);

/// The socket whose turn it is: the first of the first user in line;
/// nullptr when nobody has work.
Peer* current_peer(Queues* q);

/// Ends the turn of the current socket: it goes to the back of its user's
/// line while it has work, and the user to the back of the users'.
void end_turn(Queues* q);

/// Takes the peer's next request into *out, dropping those that have waited
/// longer than MAX_WAIT_SECONDS at now (monotonic); false when none is left.
bool next_request(Queues* q, Peer* peer, double now, Pending* out);

/// Forgets what the peer asked: its requests waiting and the answer being made.
void drop_work(Queues* q, Peer* peer);

/// The peers of sockets that had the port of address.
std::deque<Peer*> peers_at(Queues* q, const sockaddr_in& address);

#endif  // ZENOTAR_SIM_SERVER_QUEUES_H_
