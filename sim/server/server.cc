// The simulator's UDP loop, in one thread. Requests are read as soon as they
// arrive, and each is traced to the socket that sent it and that socket's
// owner; short answers go out at once, long ones are queued by user and
// socket and made a slice at a time, in turn. Live tracks are sent from the
// same loop when their second comes. Nothing is sent to a port once the
// socket that asked no longer holds it.

#include "sim/server/server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <math.h>
#include <poll.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "protocol/protocol.h"
#include "sim/answers/commands.h"
#include "sim/server/asker.h"
#include "sim/server/queues.h"
#include "sim/server/send.h"
#include "sim/server/signals.h"
#include "sim/server/tracks.h"

namespace {

/// Bytes a command can have; a longer request is refused at once.
constexpr size_t MAX_REQUEST = 1024;
constexpr unsigned READ_BATCH = 64;
constexpr int READ_BATCHES_PER_TURN = 16;
/// How long one turn may work on one answer, and how many datagrams it
/// makes between two looks at the clock.
constexpr double SLICE_SECONDS = 0.002;
constexpr size_t SLICE_DATAGRAMS = 16;
/// How often a long answer asks again whether its socket still holds the port.
constexpr double CHECK_SECONDS = 1;
constexpr int RECEIVE_BUFFER = 8 * 1024 * 1024;

struct Server {
  int fd;
  std::shared_ptr<const World> world;
  const SimClock& clock;
  volatile sig_atomic_t* stop;
  const Reload& reload;
  OwnerLookup lookup;
  Queues queues;
  std::vector<Track> tracks;
};

/// Takes the signals that have come and reads the catalogue again where one
/// asks for it. Called once the requests have been read and before any is
/// answered: a signal sent before a request is pending by the time the
/// request is read, even one that came while an earlier reload was reading
/// its file, and so that request is answered from the catalogue it asks for.
void take_signals(Server* s) {
  take_pending_signals(s->stop, s->reload.requested);
  if (*s->stop || s->reload.requested == nullptr || !*s->reload.requested)
    return;
  *s->reload.requested = 0;
  std::shared_ptr<const World> fresh = s->reload.load();
  if (fresh != nullptr)
    s->world = std::move(fresh);
}

/// Answers a request with an error at once, framed as its command asks.
void refuse(Server* s, const sockaddr_in& peer, const std::string& request, const std::string& why) {
  send_error(s->fd, peer, why, is_streamed_command(request));
}

/// Sends the whole of a short answer.
void send_whole(Server* s, const sockaddr_in& peer, Job* job) {
  std::vector<std::string> out;
  while (!job->done)
    continue_job(*s->world, job, SLICE_DATAGRAMS, &out);
  for (const std::string& datagram : out)
    send_datagram(s->fd, peer, datagram);
}

/// Takes one request: it is dropped unless a socket holds its port; answered
/// at once where its answer is one datagram (or an error, or a live track)
/// and nothing of that socket waits; queued otherwise.
void take_request(Server* s, const sockaddr_in& from, const char* data, size_t size) {
  Asker asker;
  if (identify(&s->lookup, from, &asker) != 1)
    return;  // the socket is gone, or nobody can say which it was
  std::string request(data, strnlen(data, size));
  if (request.size() > MAX_REQUEST) {
    refuse(s, from, request, "request of " + std::to_string(request.size()) +
                                 " bytes is too long; a command has at most " +
                                 std::to_string(MAX_REQUEST));
    return;
  }
  double now = clock_now(s->clock);
  if (find_peer(&s->queues, asker) == nullptr) {
    Job job = start_job(*s->world, request.data(), request.size(), now);
    if (job.track) {
      start_track(s->fd, asker, *s->world, job, &s->tracks);
      return;
    }
    if (!job.streamed || job.command < 0) {
      send_whole(s, from, &job);
      return;
    }
  }
  if (!queue_request(&s->queues, asker, {request, now, monotonic()}))
    refuse(s, from, request, "server busy: too many requests waiting; try again later");
}

/// Reads the requests that have arrived, a bounded number of them.
void read_requests(Server* s) {
  static char buffers[READ_BATCH][MAX_DATAGRAM + 1];
  static sockaddr_in from[READ_BATCH];
  for (int batch = 0; batch < READ_BATCHES_PER_TURN; ++batch) {
    mmsghdr messages[READ_BATCH];
    iovec vectors[READ_BATCH];
    for (unsigned i = 0; i < READ_BATCH; ++i) {
      vectors[i] = {buffers[i], MAX_DATAGRAM};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &from[i];
      messages[i].msg_hdr.msg_namelen = sizeof from[i];
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    int got = recvmmsg(s->fd, messages, READ_BATCH, MSG_DONTWAIT, nullptr);
    if (got < 0 && errno == ECONNREFUSED)
      continue;  // an ICMP error reported here too; the error queue has its peer
    if (got <= 0)
      return;
    take_signals(s);
    if (*s->stop)
      return;
    for (int i = 0; i < got; ++i) {
      if (messages[i].msg_hdr.msg_namelen == sizeof(sockaddr_in))
        take_request(s, from[i], buffers[i], messages[i].msg_len);
    }
    if (got < static_cast<int>(READ_BATCH))
      return;
  }
}

/// Ends what was owed to ports the kernel reported closed, where the
/// socket that asked is gone.
void forget_closed(Server* s, const std::vector<sockaddr_in>& gone) {
  end_tracks_of(gone, &s->lookup, &s->tracks);
  for (const sockaddr_in& address : gone) {
    for (Peer* peer : peers_at(&s->queues, address)) {
      if (gone_with_port(&s->lookup, peer->asker))
        drop_work(&s->queues, peer);
    }
  }
}

/// True while the peer's socket holds its port: asked before an answer
/// begins, and once a second while it goes on. Drops its work otherwise.
bool still_there(Server* s, Peer* peer, double now, bool beginning) {
  if (!beginning && now - peer->checked < CHECK_SECONDS)
    return true;
  if (!still_holds_port(&s->lookup, peer->asker)) {
    drop_work(&s->queues, peer);
    return false;
  }
  peer->checked = now;
  return true;
}

/// Works on one slice of the answer the peer is owed; false when nothing
/// was sent (its requests had expired, or its socket is gone).
bool answer_slice(Server* s, Peer* peer) {
  double now = monotonic();
  if (!peer->answering) {
    Pending next;
    if (!next_request(&s->queues, peer, now, &next) || !still_there(s, peer, now, true))
      return false;
    peer->job_world = s->world;  // a reload between two slices leaves this answer whole
    peer->job = start_job(*peer->job_world, next.request.data(), next.request.size(), next.received);
    if (peer->job.track) {
      start_track(s->fd, peer->asker, *peer->job_world, peer->job, &s->tracks);
      peer->job = Job();
      peer->job_world.reset();
      return true;
    }
    peer->answering = true;
  } else if (!still_there(s, peer, now, false)) {
    return false;
  }
  double deadline = now + SLICE_SECONDS;
  std::vector<std::string> out;
  do {
    out.clear();
    continue_job(*peer->job_world, &peer->job, SLICE_DATAGRAMS, &out);
    for (const std::string& datagram : out)
      send_datagram(s->fd, peer->asker.address, datagram);
  } while (!peer->job.done && monotonic() < deadline);
  if (peer->job.done) {
    peer->answering = false;
    peer->job = Job();
    peer->job_world.reset();
  }
  return true;
}

/// Serves the socket whose turn it is, one slice; turns that find nothing
/// to send (expired requests, a socket gone) pass at once to the next.
void serve_turn(Server* s) {
  for (Peer* peer = current_peer(&s->queues); peer != nullptr; peer = current_peer(&s->queues)) {
    bool worked = answer_slice(s, peer);
    end_turn(&s->queues);
    if (worked)
      return;
  }
}

/// A queue that holds a burst until the loop reads it, and the errors of
/// ICMP messages (a peer's port closed) in the socket's error queue.
void prepare_socket(int fd) {
  int size = RECEIVE_BUFFER, on = 1;
  setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on);
}

}  // namespace

int open_server_socket(int port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
    int saved = errno;
    close(fd);
    errno = saved;
    return -1;
  }
  prepare_socket(fd);
  return fd;
}

int bound_port(int fd) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  return ntohs(address.sin_port);
}

void serve(int fd, const World& world, const SimClock& clock, volatile sig_atomic_t* stop) {
  // The caller's world outlives the loop: it is shared without being owned.
  serve(fd, std::shared_ptr<const World>(&world, [](const World*) {}), clock, stop, {});
}

void serve(int fd, std::shared_ptr<const World> world, const SimClock& clock,
           volatile sig_atomic_t* stop, const Reload& reload) {
  // SIGINT, SIGTERM and SIGHUP are blocked by the caller and let in only
  // inside ppoll, which runs between every two slices of work, so a stop is
  // seen within a slice and never falls between the test and the wait, and
  // a reload takes place between two slices.
  sigset_t waiting;
  sigprocmask(SIG_SETMASK, nullptr, &waiting);
  sigdelset(&waiting, SIGINT);
  sigdelset(&waiting, SIGTERM);
  sigdelset(&waiting, SIGHUP);
  Server s = {fd, std::move(world), clock, stop, reload, {}, {}, {}};
  std::string why;
  if (!open_owner_lookup(fd, &s.lookup, &why))
    fprintf(stderr, "zenotar-sim: %s; answers go to whichever socket holds the port that asked, "
            "and work is shared out by port, not by user\n", why.c_str());
  while (!*stop) {
    int wait = current_peer(&s.queues) == nullptr ? next_track_wait_ms(s.tracks) : 0;
    timespec timeout = {wait / 1000, (wait % 1000) * 1000000L};
    pollfd ready = {fd, POLLIN, 0};
    if (ppoll(&ready, 1, wait < 0 ? nullptr : &timeout, &waiting) < 0 && errno != EINTR)
      break;
    take_signals(&s);
    if (*stop)
      break;
    forget_closed(&s, unreachable_peers(fd));
    read_requests(&s);
    if (*stop)
      break;
    send_due_tracks(fd, *s.world, clock, &s.lookup, &s.tracks);
    serve_turn(&s);
  }
  close_owner_lookup(&s.lookup);
}
