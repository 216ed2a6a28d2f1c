// Round robin over users, then over a user's sockets. A socket leaves the
// line when it has no work left, and a user when none of its sockets has.

#include "sim/server/queues.h"

namespace {

// Puts the 32-bit address above the 16-bit port, both in network byte order, so each address and
// port pair has its own key.
uint64_t port_of(const sockaddr_in& a) {
  return (static_cast<uint64_t>(a.sin_addr.s_addr) << 16) | a.sin_port;
}

// Ordered by port key first, so that all the sockets seen at one address and port sit together for
// peers_at.
PeerKey key_of(const Asker& asker) {
  return {port_of(asker.address), asker.socket};
}

bool has_work(const Peer& peer) {
  return peer.answering || !peer.requests.empty();
}

/// Forgets a socket that has no work left.
void forget(Queues* q, std::map<PeerKey, Peer>::iterator it) {
  // Only the user's count of sockets falls; dropping an empty user is left to the callers.
  auto user = q->users.find(it->second.asker.user);
  if (user != q->users.end())
    --user->second.sockets;
  q->peers.erase(it);
}

}  // namespace

Peer* find_peer(Queues* q, const Asker& asker) {
  auto it = q->peers.find(key_of(asker));
  // A peer still in the map but with no work left counts as absent.
  return it != q->peers.end() && has_work(it->second) ? &it->second : nullptr;
}

// Every limit is checked before anything is inserted, so a refusal changes nothing. A peer with
// work is already in its user's line; one without work joins it at the back.
bool queue_request(Queues* q, const Asker& asker, Pending pending) {
  PeerKey key = key_of(asker);
  auto known = q->peers.find(key);
  auto user = q->users.find(asker.user);
  size_t user_waiting = user == q->users.end() ? 0 : user->second.waiting;
  size_t user_sockets = user == q->users.end() ? 0 : user->second.sockets;
  if (q->waiting >= MAX_WAITING || user_waiting >= MAX_WAITING_PER_USER)
    return false;
  if (known == q->peers.end() &&
      (q->peers.size() >= MAX_SOCKETS || user_sockets >= MAX_SOCKETS_PER_USER))
    return false;
  if (known != q->peers.end() && known->second.requests.size() >= MAX_WAITING_PER_SOCKET)
    return false;
  if (user == q->users.end()) {
    user = q->users.emplace(asker.user, User()).first;
    q->turns.push_back(asker.user);
  }
  if (known == q->peers.end()) {
    known = q->peers.emplace(key, Peer()).first;
    known->second.asker = asker;
    // checked starts at the first request's arrival.
    known->second.checked = pending.arrived;
    ++user->second.sockets;
  }
  Peer& peer = known->second;
  if (!has_work(peer))
    user->second.turns.push_back(key);
  peer.requests.push_back(std::move(pending));
  ++user->second.waiting;
  ++q->waiting;
  return true;
}

// Skips and forgets, as it meets them, users no longer known and sockets with no work, then
// returns the front socket of the front user without moving either; end_turn does the rotating.
Peer* current_peer(Queues* q) {
  while (!q->turns.empty()) {
    auto user = q->users.find(q->turns.front());
    if (user != q->users.end()) {
      std::deque<PeerKey>& turns = user->second.turns;
      while (!turns.empty()) {
        auto peer = q->peers.find(turns.front());
        if (peer != q->peers.end() && has_work(peer->second))
          return &peer->second;
        if (peer != q->peers.end())
          forget(q, peer);
        turns.pop_front();
      }
      q->users.erase(user);
    }
    q->turns.pop_front();
  }
  return nullptr;
}

// Moves the front user to the back, and within it the front socket to the back. With users A (a1,
// a2) and B (b1), the order A, B becomes B, A with A's line a2, a1, so the next turn is b1's.
void end_turn(Queues* q) {
  if (q->turns.empty())
    return;
  uint64_t id = q->turns.front();
  q->turns.pop_front();
  // operator[] would insert an empty user were id missing; current_peer, called first, leaves the
  // front user present.
  User& user = q->users[id];
  if (!user.turns.empty()) {
    PeerKey key = user.turns.front();
    user.turns.pop_front();
    auto peer = q->peers.find(key);
    if (peer != q->peers.end() && has_work(peer->second))
      user.turns.push_back(key);
    else if (peer != q->peers.end())
      forget(q, peer);
  }
  if (user.turns.empty())
    q->users.erase(id);
  else
    q->turns.push_back(id);
}

// Takes requests from the front, counting each off the user's and the queue's totals; one that has
// waited longer than MAX_WAIT_SECONDS is dropped unanswered. False when all that remained were
// stale.
bool next_request(Queues* q, Peer* peer, double now, Pending* out) {
  User& user = q->users[peer->asker.user];
  while (!peer->requests.empty()) {
    *out = std::move(peer->requests.front());
    peer->requests.pop_front();
    --user.waiting;
    --q->waiting;
    if (now - out->arrived <= MAX_WAIT_SECONDS)
      return true;
  }
  return false;
}

// Subtracts the requests from both totals before clearing them; the peer stays in the map and is
// forgotten when its turn comes with no work.
void drop_work(Queues* q, Peer* peer) {
  auto user = q->users.find(peer->asker.user);
  if (user != q->users.end())
    user->second.waiting -= peer->requests.size();
  q->waiting -= peer->requests.size();
  peer->requests.clear();
  peer->answering = false;
  peer->job = Job();
  peer->job_world.reset();
}

std::deque<Peer*> peers_at(Queues* q, const sockaddr_in& address) {
  std::deque<Peer*> found;
  uint64_t port = port_of(address);
  // Starts at cookie 0, the lowest, so that every socket at that address and port, looked up or
  // not, is collected; the pointers stay valid until those entries are erased.
  for (auto it = q->peers.lower_bound({port, 0}); it != q->peers.end() && it->first.first == port;
       ++it)
    found.push_back(&it->second);
  return found;
}
