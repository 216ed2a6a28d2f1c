/*
 * Lets a test running as root act as a second local user and in a network of its own.
 * start_other_user forks a child that gives up its supplementary groups, its group and its user
 * for NOBODY before running body; each side keeps one end of each of two pipes. write_line and
 * read_line carry newline-ended messages over them, and finish_other_user closes the parent's ends
 * before reaping the child. enter_own_network moves the caller into a new network namespace,
 * brings lo up and narrows its local port range.
 */
#include "tests/two_users.h"

#include <errno.h>
#include <fcntl.h>
#include <grp.h>
#include <net/if.h>
#include <poll.h>
#include <sched.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

std::string why_no_second_user() {
  if (geteuid() != 0)
    return "playing a second user (nobody) needs root";
  return "";
}

bool start_other_user(OtherUser* other, const std::function<int(int, int)>& body) {
  int down[2], up[2];
  if (pipe2(down, O_CLOEXEC) < 0)
    return false;
  if (pipe2(up, O_CLOEXEC) < 0) {
    close(down[0]);
    close(down[1]);
    return false;
  }
  other->pid = fork();
  if (other->pid == 0) {
    close(down[1]);
    close(up[0]);
    // The order matters: groups first and the user last, since once the uid is NOBODY the process
    // can no longer change its groups or gid.
    if (setgroups(0, nullptr) < 0 || setgid(NOBODY) < 0 || setuid(NOBODY) < 0)
      _exit(99);
    _exit(body(down[0], up[1]));
  }
  close(down[0]);
  close(up[1]);
  other->to_child = down[1];
  other->from_child = up[0];
  return other->pid > 0;
}

int finish_other_user(OtherUser* other) {
  close(other->to_child);
  close(other->from_child);
  int status = 0;
  while (waitpid(other->pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool write_line(int fd, const std::string& line) {
  std::string text = line + "\n";
  return write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

bool read_line(int fd, std::string* line, int wait_ms) {
  line->clear();
  char c;
  for (;;) {
    pollfd ready = {fd, POLLIN, 0};
    // The wait applies to each byte, not the whole line. Reading one byte at a time takes nothing
    // past the newline.
    if (poll(&ready, 1, wait_ms) <= 0 || read(fd, &c, 1) != 1)
      return false;
    if (c == '\n')
      return true;
    *line += c;
  }
}

bool enter_own_network(int first_port, int last_port, std::string* why) {
  if (unshare(CLONE_NEWNET) < 0) {
    *why = std::string("can't make a network namespace: ") + strerror(errno);
    return false;
  }
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  ifreq request{};
  strncpy(request.ifr_name, "lo", sizeof request.ifr_name - 1);
  bool up = fd >= 0 && ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  // The flags are read first and IFF_UP is added to them, so the write keeps lo's other flags.
  request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  if (fd >= 0)
    close(fd);
  if (!up) {
    *why = std::string("can't bring up lo in a network namespace: ") + strerror(errno);
    return false;
  }
  int range = open("/proc/sys/net/ipv4/ip_local_port_range", O_WRONLY | O_CLOEXEC);
  std::string ports = std::to_string(first_port) + " " + std::to_string(last_port) + "\n";
  // With arguments 40000 and 40010 it writes "40000 40010\n", limiting the ports the kernel picks
  // within this namespace.
  bool cut = range >= 0 && write(range, ports.data(), ports.size()) == static_cast<ssize_t>(ports.size());
  if (range >= 0)
    close(range);
  if (!cut)
    *why = std::string("can't set the local port range in a network namespace: ") + strerror(errno);
  return cut;
}
