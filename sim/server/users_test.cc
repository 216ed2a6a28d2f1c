// The simulator's loop among two local users: root, the test itself, and
// nobody, played by a child process. Each case skips where it cannot play
// a second user or make a network of its own.

#include <netinet/in.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "protocol/protocol.h"
#include "sim/orbit/catalogue.h"
#include "sim/orbit/time_scales.h"
#include "sim/server/asker.h"
#include "sim/server/server.h"
#include "tests/loopback.h"
#include "tests/reference_elements.h"
#include "tests/two_users.h"
#include "tests/wait.h"

namespace {

const char CATALOGUE[] =
    "AKEBONO (EXOS-D)\n"
    "1 19822U 89016A   19331.07700297  .00016037  93960-6  28103-3 0  9992\n"
    "2 19822  75.0289 316.1359 1764871 261.4338  78.3806 12.01292738 15108\n";

const std::string END(1, STREAM_END_MARK);
const std::string COSTLY = std::string("ZENOTAR PASSES AKEBONO 168") + '\0';
const std::string TRACK = std::string("ZENOTAR TRACK AKEBONO 600") + '\0';
/// How long a test waits for one answer: as long as the client does, and more.
constexpr int ANSWER_MS = 10000;
constexpr int CHILD_MS = static_cast<int>(WAIT_SECONDS * 1000);

/// The server in a thread of the caller's network, at AKEBONO's epoch.
struct ServerThread {
  World world;
  SimClock clock;
  int fd = -1, port = 0;
  volatile sig_atomic_t stop = 0;
  std::thread thread;

  bool start(int at_port) {
    world.station = GREENWICH;
    std::string error;
    double start;
    if (!parse_catalogue(CATALOGUE, "test", &world.satellites, &error) ||
        !parse_time("2019-11-27T02:00:00Z", &start))
      return false;
    fd = open_server_socket(at_port);
    if (fd < 0)
      return false;
    port = bound_port(fd);
    clock = start_clock(start);
    thread = std::thread([this] { serve(fd, world, clock, &stop); });
    return true;
  }
  ~ServerThread() {
    if (fd < 0)
      return;
    stop = 1;
    int waker = loopback_connected(port);
    send(waker, "", 0, 0);  // wakes the loop to see the stop
    thread.join();
    close(waker);
    close(fd);
  }
};

/// Why the server cannot tell sockets apart here; empty where it can.
std::string why_no_lookups() {
  int fd = loopback_bound(SOCK_DGRAM);
  OwnerLookup lookup;
  std::string why;
  if (open_owner_lookup(fd, &lookup, &why))
    close_owner_lookup(&lookup);
  close(fd);
  return why;
}

/// In the other user: the server's port, which the test sends once its
/// server runs (the other user is started before any thread: see two_users.h).
int server_port(int from_test) {
  std::string line;
  return read_line(from_test, &line, CHILD_MS) ? atoi(line.c_str()) : 0;
}

/// Waits until fd has had an end mark for each of count requests; the
/// number of "server busy" lines into *busy.
bool wait_for_ends(int fd, int count, int* busy) {
  std::string datagram;
  while (count > 0 && receive_datagram(fd, &datagram, CHILD_MS)) {
    count -= datagram == END;
    *busy += datagram.find("server busy") != std::string::npos;
  }
  return count == 0;
}

TEST(TwoUsers, AStrangerOnThePortOfAClosedAskerGetsNothing) {
  std::string why = why_no_second_user();
  if (!why.empty())
    GTEST_SKIP() << why;
  // One local port: a socket that connects gets the port of the one closed before.
  constexpr int ONLY_PORT = 40000;
  std::thread network([&] {
    if (!enter_own_network(ONLY_PORT, ONLY_PORT, &why) || !(why = why_no_lookups()).empty())
      return;
    OtherUser attacker;
    ASSERT_TRUE(start_other_user(&attacker, [&](int from_test, int to_test) {
      int port = server_port(from_test);
      if (port <= 0)
        return 5;
      // Sixty sockets of its own keep the server busy; they take ports of
      // their own choosing, out of the range.
      std::vector<int> flood;
      for (int i = 0; i < 60; ++i) {
        int fd = loopback_bound(SOCK_DGRAM, 41000 + i);
        sockaddr_in to = loopback_address(port);
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        send(fd, COSTLY.data(), COSTLY.size(), 0);
        send(fd, COSTLY.data(), COSTLY.size(), 0);
        flood.push_back(fd);
      }
      int asker = loopback_connected(port);
      send(asker, COSTLY.data(), COSTLY.size(), 0);
      const std::string text = "Attacker text, not your answer";
      send(asker, text.data(), text.size(), 0);
      // Its probe is answered once the server has read all of the above.
      int probe = loopback_bound(SOCK_DGRAM, 42000);
      sockaddr_in to = loopback_address(port);
      sendto(probe, "GET_VERSION", 11, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
      std::string datagram;
      if (!receive_datagram(probe, &datagram, ANSWER_MS))
        return 2;
      if (receive_datagram(asker, &datagram, 0))
        return 3;  // served before it closed: the flood was too short to keep it waiting
      int asker_port = local_port(asker);
      close(asker);
      write_line(to_test, "closed " + std::to_string(asker_port));
      int busy = 0;
      for (int fd : flood) {
        if (!wait_for_ends(fd, 2, &busy))
          return 4;
      }
      write_line(to_test, "flood answered");
      std::string line;
      read_line(from_test, &line, CHILD_MS);
      return 0;
    }));
    ServerThread server;
    ASSERT_TRUE(server.start(4800));
    write_line(attacker.to_child, std::to_string(server.port));
    std::string line;
    ASSERT_TRUE(read_line(attacker.from_child, &line, CHILD_MS));
    ASSERT_EQ(line, "closed " + std::to_string(ONLY_PORT));
    int stranger = loopback_connected(server.port);
    EXPECT_EQ(local_port(stranger), ONLY_PORT);
    send(stranger, "GET_TIME", 8, 0);
    std::string datagram;
    ASSERT_TRUE(receive_datagram(stranger, &datagram, ANSWER_MS));
    EXPECT_EQ(datagram.substr(0, 4), "2019") << datagram;
    // Every request of the flood is answered, so the closed asker's turn
    // has come and gone: nothing of its answer may be waiting here.
    EXPECT_TRUE(read_line(attacker.from_child, &line, CHILD_MS));
    EXPECT_EQ(line, "flood answered");
    EXPECT_FALSE(receive_datagram(stranger, &datagram, 0)) << datagram;
    write_line(attacker.to_child, "bye");
    EXPECT_EQ(finish_other_user(&attacker), 0);
    close(stranger);
  });
  network.join();
  if (!why.empty())
    GTEST_SKIP() << why;
}

TEST(TwoUsers, AFloodFromThousandsOfSocketsLeavesAnotherUserServedInItsTurn) {
  std::string why = why_no_second_user();
  if (!why.empty())
    GTEST_SKIP() << why;
  if (!(why = why_no_lookups()).empty())
    GTEST_SKIP() << why;
  OtherUser flooder;
  ASSERT_TRUE(start_other_user(&flooder, [&](int from_test, int to_test) {
    int port = server_port(from_test);
    if (port <= 0)
      return 5;
    // Thousands of one-shot sockets, closed at once, and as many of them
    // as descriptors allow left open to read their answer.
    rlimit files;
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    size_t open_count = files.rlim_cur > 2100 ? 2000 : files.rlim_cur - 100;
    std::vector<int> open;
    for (size_t i = 0; i < 2000 + open_count; ++i) {
      int fd = loopback_connected(port);
      send(fd, COSTLY.data(), COSTLY.size(), 0);
      if (i % 2 == 0 || open.size() >= open_count)
        close(fd);
      else
        open.push_back(fd);
    }
    write_line(to_test, "sent");
    int busy = 0;
    for (int fd : open) {
      if (!wait_for_ends(fd, 1, &busy))
        return 2;
    }
    write_line(to_test, std::to_string(open.size()) + " answered, " + std::to_string(busy) +
                            " busy, last at " + std::to_string(monotonic_seconds()));
    return 0;
  }));
  ServerThread server;
  ASSERT_TRUE(server.start(0));
  write_line(flooder.to_child, std::to_string(server.port));
  std::string line;
  ASSERT_TRUE(read_line(flooder.from_child, &line, CHILD_MS));
  ASSERT_EQ(line, "sent");
  int probe = loopback_connected(server.port);
  send(probe, "GET_VERSION", 11, 0);
  std::string datagram;
  EXPECT_TRUE(receive_datagram(probe, &datagram, ANSWER_MS));
  EXPECT_EQ(datagram, "ZENOTAR simulator zenotar-sim " ZENOTAR_VERSION);
  int asker = loopback_connected(server.port);
  const std::string ten = std::string("GET_SAT_POS AKEBONO 10") + '\0';
  send(asker, ten.data(), ten.size(), 0);
  std::vector<std::string> lines;
  while (receive_datagram(asker, &datagram, ANSWER_MS) && datagram != END)
    lines.push_back(datagram);
  double complete = monotonic_seconds();
  EXPECT_EQ(lines.size(), 10u);
  EXPECT_EQ(datagram, END);
  ASSERT_TRUE(read_line(flooder.from_child, &line, CHILD_MS + ANSWER_MS));
  EXPECT_EQ(finish_other_user(&flooder), 0) << line;
  // Every open socket of the flood got its answer or "server busy" at once,
  // and the quiet user's stream was complete before the flood's last answer.
  size_t answered = 0, busy = 0;
  double last = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%zu answered, %zu busy, last at %lf", &answered, &busy, &last), 3)
      << line;
  EXPECT_GT(busy, 0u);
  EXPECT_LT(complete, last);
  close(probe);
  close(asker);
}

TEST(TwoUsers, AUsersSixtyFourTracksLeaveAnotherUsersTrackServed) {
  std::string why = why_no_second_user();
  if (!why.empty())
    GTEST_SKIP() << why;
  if (!(why = why_no_lookups()).empty())
    GTEST_SKIP() << why;
  OtherUser hoarder;
  ASSERT_TRUE(start_other_user(&hoarder, [&](int from_test, int to_test) {
    int port = server_port(from_test);
    if (port <= 0)
      return 5;
    std::vector<int> sockets;
    int tracked = 0, refused = 0;
    for (int i = 0; i < 64; ++i) {
      int fd = loopback_connected(port);
      send(fd, TRACK.data(), TRACK.size(), 0);
      std::string datagram;
      if (!receive_datagram(fd, &datagram, ANSWER_MS))
        return 2;
      tracked += datagram.substr(0, 5) == "time=";
      refused += datagram ==
                 "ERROR too many live tracks for this user (8 at most); try again when one ends\n";
      sockets.push_back(fd);
    }
    write_line(to_test, std::to_string(tracked) + " tracked, " + std::to_string(refused) + " refused");
    std::string line;
    read_line(from_test, &line, CHILD_MS);
    return 0;
  }));
  ServerThread server;
  ASSERT_TRUE(server.start(0));
  write_line(hoarder.to_child, std::to_string(server.port));
  std::string line;
  ASSERT_TRUE(read_line(hoarder.from_child, &line, CHILD_MS));
  EXPECT_EQ(line, "8 tracked, 56 refused");
  int mine = loopback_connected(server.port);
  send(mine, TRACK.data(), TRACK.size(), 0);
  std::string datagram;
  ASSERT_TRUE(receive_datagram(mine, &datagram, ANSWER_MS));
  EXPECT_EQ(datagram.substr(0, 5), "time=") << datagram;
  write_line(hoarder.to_child, "bye");
  EXPECT_EQ(finish_other_user(&hoarder), 0);
  close(mine);
}

}  // namespace
