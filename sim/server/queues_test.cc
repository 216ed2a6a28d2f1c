// The order sockets are served in, the limits on what waits, and the
// kernel's word on which socket holds a port.

#include "sim/server/queues.h"

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sim/server/asker.h"
#include "tests/loopback.h"

namespace {

// Each socket number gets its own loopback port, 20000 plus the number, so peers_at can find a
// peer by address; socket 2, for example, is at port 20002.
Asker asker(uint64_t user, uint64_t socket) {
  Asker a;
  a.address = loopback_address(static_cast<int>(20000 + socket));
  a.socket = socket;
  a.user = user;
  return a;
}

// Only arrived varies: it is the monotonic time that next_request measures against
// MAX_WAIT_SECONDS.
Pending pending(double arrived = 0) {
  return {"ZENOTAR LIST", 0, arrived};
}

/// Serves count turns, each taking one request, and names the sockets served.
std::vector<uint64_t> serve_turns(Queues* q, int count) {
  std::vector<uint64_t> served;
  // The loop stops at the first nullptr, so count is only an upper bound on turns. Each turn takes
  // one request at time 0, which expires none, before end_turn rotates the lines.
  for (int i = 0; i < count; ++i) {
    Peer* peer = current_peer(q);
    if (peer == nullptr)
      break;
    served.push_back(peer->asker.socket);
    Pending next;
    next_request(q, peer, 0, &next);
    end_turn(q);
  }
  return served;
}

TEST(Queues, UsersTakeTurnsAndThenTheirSockets) {
  Queues q;
  // User 1 has three sockets with two requests each; user 2 one socket with three.
  for (uint64_t socket : {11, 12, 13}) {
    ASSERT_TRUE(queue_request(&q, asker(1, socket), pending()));
    ASSERT_TRUE(queue_request(&q, asker(1, socket), pending()));
  }
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(queue_request(&q, asker(2, 21), pending()));
  // Users alternate 1, 2, 1, 2 while user 1's sockets rotate 11, 12, 13. After three rounds socket
  // 21 has nothing left and its user leaves the line. User 1's second requests then run 11, 12, 13
  // uninterrupted: nine turns out of twenty.
  EXPECT_EQ(serve_turns(&q, 20),
            (std::vector<uint64_t>{11, 21, 12, 21, 13, 21, 11, 12, 13}));
  EXPECT_EQ(current_peer(&q), nullptr);
  // Once drained, sockets and users are removed from the maps, not only from the lines.
  EXPECT_TRUE(q.peers.empty());
  EXPECT_TRUE(q.users.empty());
  EXPECT_EQ(q.waiting, 0u);
}

// Each limit is tested on a fresh Queues, so no other limit is reached first.
TEST(Queues, WhatWaitsIsBoundedBySocketUserAndServer) {
  Queues q;
  for (size_t i = 0; i < MAX_WAITING_PER_SOCKET; ++i)
    ASSERT_TRUE(queue_request(&q, asker(1, 1), pending()));
  EXPECT_FALSE(queue_request(&q, asker(1, 1), pending())) << "one socket's";
  Queues sockets;
  for (uint64_t i = 0; i < MAX_SOCKETS_PER_USER; ++i)
    ASSERT_TRUE(queue_request(&sockets, asker(1, 100 + i), pending()));
  EXPECT_FALSE(queue_request(&sockets, asker(1, 1), pending())) << "one user's sockets";
  // The socket limit counts per user: a socket of user 2 is still accepted.
  EXPECT_TRUE(queue_request(&sockets, asker(2, 1), pending())) << "another user's";
  Queues user;
  for (size_t i = 0; i < MAX_WAITING_PER_USER; ++i)
    ASSERT_TRUE(queue_request(&user, asker(1, 1 + i % 2), pending()));
  EXPECT_FALSE(queue_request(&user, asker(1, 3), pending())) << "one user's requests";
  Queues all;
  // Each user u has one socket and up to 256 requests, so 8192 / 256 = 32 users fill the server.
  // The newcomer below is then refused only for the total.
  for (uint64_t u = 0; all.waiting < MAX_WAITING; ++u) {
    for (size_t i = 0; i < MAX_WAITING_PER_USER && all.waiting < MAX_WAITING; ++i)
      ASSERT_TRUE(queue_request(&all, asker(u, u), pending()));
  }
  EXPECT_FALSE(queue_request(&all, asker(100000, 5000), pending())) << "the server's";
  // A request taken off the queue makes room again.
  Pending next;
  ASSERT_TRUE(next_request(&all, current_peer(&all), 0, &next));
  EXPECT_TRUE(queue_request(&all, asker(100000, 5000), pending()));
}

TEST(Queues, RequestsThatWaitedTooLongAreDroppedAndWorkOfAGoneSocketForgotten) {
  Queues q;
  ASSERT_TRUE(queue_request(&q, asker(1, 1), pending(0)));
  ASSERT_TRUE(queue_request(&q, asker(1, 1), pending(5)));
  Pending next;
  // At now 15 the request that arrived at 0 has waited 15 and is dropped. The one from 5 has
  // waited exactly 10, which is not longer, so it is taken.
  ASSERT_TRUE(next_request(&q, current_peer(&q), 5 + MAX_WAIT_SECONDS, &next));
  EXPECT_EQ(next.arrived, 5);
  EXPECT_EQ(q.waiting, 0u);
  ASSERT_TRUE(queue_request(&q, asker(1, 1), pending(0)));
  // The request's only socket is then emptied and forgotten. That is why peers_at finds just one
  // peer afterwards.
  EXPECT_FALSE(next_request(&q, current_peer(&q), MAX_WAIT_SECONDS + 1, &next));
  ASSERT_TRUE(queue_request(&q, asker(1, 2), pending()));
  ASSERT_TRUE(queue_request(&q, asker(1, 2), pending()));
  std::deque<Peer*> at = peers_at(&q, asker(1, 2).address);
  ASSERT_EQ(at.size(), 1u);
  drop_work(&q, at[0]);
  EXPECT_EQ(q.waiting, 0u);
  EXPECT_EQ(current_peer(&q), nullptr);
  EXPECT_TRUE(q.peers.empty());
}

TEST(Asker, TheKernelNamesTheSocketThatHoldsAPortUntilItCloses) {
  int server = loopback_bound(SOCK_DGRAM);
  OwnerLookup lookup;
  std::string why;
  // The test is skipped where the kernel's owner lookup cannot be opened.
  if (!open_owner_lookup(server, &lookup, &why)) {
    close(server);
    GTEST_SKIP() << why;
  }
  int first = loopback_connected(local_port(server));
  sockaddr_in address = loopback_address(local_port(first));
  Asker asker;
  ASSERT_EQ(identify(&lookup, address, &asker), 1);
  EXPECT_EQ(asker.user, geteuid());
  EXPECT_NE(asker.socket, 0u);
  EXPECT_TRUE(still_holds_port(&lookup, asker));
  close(first);
  Asker none;
  EXPECT_EQ(identify(&lookup, address, &none), 0);
  EXPECT_FALSE(still_holds_port(&lookup, asker));
  // A new socket on the same port is named as a different socket. The old asker then neither holds
  // the port nor is anything but gone.
  int second = loopback_bound(SOCK_DGRAM, ntohs(address.sin_port));
  ASSERT_GE(second, 0);
  Asker again;
  ASSERT_EQ(identify(&lookup, address, &again), 1);
  EXPECT_NE(again.socket, asker.socket);
  EXPECT_FALSE(still_holds_port(&lookup, asker));
  EXPECT_TRUE(gone_with_port(&lookup, asker));
  close(second);
  close_owner_lookup(&lookup);
  close(server);
}

TEST(Asker, WithoutLookUpsAPortIsAllThatIsKnown) {
  OwnerLookup off;
  Asker a, b;
  // With a lookup never opened, each port becomes its own user with socket 0, and both checks
  // always pass.
  ASSERT_EQ(identify(&off, loopback_address(20001), &a), 1);
  ASSERT_EQ(identify(&off, loopback_address(20002), &b), 1);
  EXPECT_EQ(a.socket, 0u);
  EXPECT_NE(a.user, b.user);
  EXPECT_TRUE(still_holds_port(&off, a));
  EXPECT_TRUE(gone_with_port(&off, a));
}

}  // namespace
