// The client's promises at their edges, against the real binary: loss said
// when the end mark itself was lost, no answer of an earlier command shown
// for a later one in a small port range, run after run.

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <stdio.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_client.h"
#include "tests/script_server.h"

namespace {

const std::string BANNER = "\nEnter the command you wish to send ZENOTAR.\n\n";
const std::string PROMPT = "Enter command, or QUIT to exit >> ";

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

TEST(Edges, ALostEndMarkIsSaidWithTheCountOfWhatWasLost) {
  // The reader of standard output pauses while a big stream arrives: the
  // client cannot read its socket, the kernel drops the tail and the end
  // mark with it, and no later datagram brings the count.
  const int lines = 20000;
  const std::string line = std::string(999, 'p') + "\n";
  std::atomic<bool> hold{true};
  Reply big;
  for (int i = 0; i < lines; ++i)
    big.push_back({ScriptStep::SEND, line});
  // An end mark as big as the lines, so that it finds no more room than they do.
  big.push_back({ScriptStep::SEND, "\x1A" + line});
  big.push_back({ScriptStep::CALL, "", 0, [&] { hold = false; }});
  ScriptServer server;
  start_script_server(&server, {answer("v1"), big});
  ClientOptions options;
  options.port = server.port;
  options.hold_output = &hold;
  ClientRun run = run_client("GET_SAT_POS BIG\n", options);
  stop_script_server(&server);
  size_t shown = count_of(run.out, line);
  ASSERT_LT(shown, static_cast<size_t>(lines));
  size_t lost = static_cast<size_t>(lines) + 1 - shown;  // the end mark among them
  EXPECT_EQ(run.err, "The answer from ZENOTAR server stopped: nothing for 10 seconds\n" +
                         std::to_string(lost) + " datagrams of this answer were lost\n");
  EXPECT_EQ(run.status, 0);
}

/// Sets the ports the kernel picks from to first..last; false if it can't.
bool port_range(int first, int last) {
  FILE* range = fopen("/proc/sys/net/ipv4/ip_local_port_range", "w");
  if (range == nullptr)
    return false;
  fprintf(range, "%d %d\n", first, last);
  return fclose(range) == 0;
}

/// Moves this process into a network namespace of its own with only a
/// loopback, and ports ports from 40000 up for the kernel to pick from; false
/// where that is not permitted.
bool private_network(int ports) {
  if (unshare(CLONE_NEWNET) != 0)
    return false;
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ifreq loopback{};
  strcpy(loopback.ifr_name, "lo");
  bool up = ioctl(fd, SIOCGIFFLAGS, &loopback) == 0;
  loopback.ifr_flags |= IFF_UP;
  up = up && ioctl(fd, SIOCSIFFLAGS, &loopback) == 0;
  close(fd);
  return port_range(40000, 40000 + ports - 1) && up;
}

/// In the child: a server that, once it has answered the first command,
/// keeps sending to that command's port while the next commands run; what
/// the client showed for them, on the pipe to the parent.
[[noreturn]] void run_stale_scenario(int report) {
  if (!private_network(8)) {
    ssize_t ignored = write(report, "no namespace", 12);
    (void)ignored;
    _exit(2);
  }
  ScriptServer server;
  std::atomic<bool> stale_done{false};
  std::thread stale;
  Reply first = {{ScriptStep::SEND, "first\n"},
                 {ScriptStep::SEND, "\x1A"},
                 {ScriptStep::CALL, "", 0, [&] {
                    sockaddr_in old = server.last_peer;
                    stale = std::thread([&, old] {
                      for (int i = 0; i < 300; ++i) {
                        sendto(server.fd, "STALE", 5, 0, reinterpret_cast<const sockaddr*>(&old),
                               sizeof old);
                        usleep(5 * 1000);
                      }
                      stale_done = true;
                    });
                  }}};
  Reply slow_ok = {{ScriptStep::PAUSE, "", 60}, {ScriptStep::SEND, "ok"}};
  start_script_server(&server, {answer("v1"), first}, slow_ok);
  ClientOptions options;
  options.port = server.port;
  ClientRun run = run_client("ZENOTAR TRACK OLD\nA\nB\nC\nD\nE\n", options);
  if (stale.joinable())
    stale.join();
  stop_script_server(&server);
  ssize_t ignored = write(report, run.out.data(), run.out.size());
  (void)ignored;
  _exit(0);
}

/// Runs scenario in a child process and returns what it wrote to the pipe
/// it is given; *skipped when the child could not have a namespace.
std::string in_child(void (*scenario)(int), bool* skipped) {
  int report[2];
  if (pipe(report) != 0)
    return "";
  pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    scenario(report[1]);
  }
  close(report[1]);
  std::string out = read_to_end(report[0]);
  close(report[0]);
  int status = 0;
  waitpid(child, &status, 0);
  *skipped = WIFEXITED(status) && WEXITSTATUS(status) == 2;
  return out;
}

TEST(Edges, NoAnswerOfAnEarlierCommandIsShownForALaterOne) {
  bool skipped;
  std::string out = in_child(run_stale_scenario, &skipped);
  if (skipped)
    GTEST_SKIP() << "a network namespace of its own needs CAP_SYS_ADMIN";
  std::string expected = BANNER + PROMPT + "first\n\n" + PROMPT;
  for (int i = 0; i < 5; ++i)
    expected += "ok\n" + PROMPT;
  EXPECT_EQ(out, expected);
}

/// In the child, 20 times over: in a range of 8 ports, all of them the
/// client's, a command answered once whose port the server then keeps
/// sending to, and 7 more commands answered after 60 ms. Each run's output
/// on the pipe to the parent, then a line of its own.
[[noreturn]] void run_late_sender_scenario(int report) {
  if (!private_network(8)) {
    ssize_t ignored = write(report, "no namespace", 12);
    (void)ignored;
    _exit(2);
  }
  for (int run = 0; run < 20; ++run) {
    ScriptServer server;
    std::atomic<bool> run_over{false};
    std::thread late;
    Reply answered_once = {{ScriptStep::SEND, "late"}, {ScriptStep::CALL, "", 0, [&] {
                              sockaddr_in old = server.last_peer;
                              late = std::thread([&, old] {
                                while (!run_over) {
                                  sendto(server.fd, "STALE", 5, 0,
                                         reinterpret_cast<const sockaddr*>(&old), sizeof old);
                                  usleep(2 * 1000);
                                }
                              });
                            }}};
    Reply slow_ok = {{ScriptStep::PAUSE, "", 60}, {ScriptStep::SEND, "ok"}};
    // The server's port outside the eight the client's come from.
    port_range(50000, 50000);
    start_script_server(&server, {answer("v1"), answered_once}, slow_ok);
    port_range(40000, 40007);
    ClientOptions options;
    options.port = server.port;
    ClientRun client = run_client("LATE\nA\nB\nC\nD\nE\nF\nG\n", options);
    run_over = true;
    if (late.joinable())
      late.join();
    stop_script_server(&server);
    std::string said = client.out + "\n";
    ssize_t ignored = write(report, said.data(), said.size());
    (void)ignored;
  }
  _exit(0);
}

TEST(Edges, InAnEightPortRangeALaterCommandNeverGetsALateSendersPort) {
  bool skipped;
  std::string out = in_child(run_late_sender_scenario, &skipped);
  if (skipped)
    GTEST_SKIP() << "a network namespace of its own needs CAP_SYS_ADMIN";
  std::string expected = BANNER + PROMPT + "late\n" + PROMPT;
  for (int i = 0; i < 7; ++i)
    expected += "ok\n" + PROMPT;
  int good = 0;
  for (size_t at = 0, end; (end = out.find(PROMPT + "\n", at)) != std::string::npos; at = end) {
    end += PROMPT.size() + 1;
    std::string run = out.substr(at, end - at - 1);
    good += run == expected;
    EXPECT_EQ(run, expected);
  }
  EXPECT_EQ(good, 20) << "runs of 20 that showed no stale answer";
}

}  // namespace
