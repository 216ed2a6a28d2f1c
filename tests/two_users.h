// Playing a second local user and a network of one's own, for tests that
// run as root: a child process that has become nobody, and a thread in a
// network namespace of its own whose ports can be cut short.
#ifndef ZENOTAR_TESTS_TWO_USERS_H_
#define ZENOTAR_TESTS_TWO_USERS_H_

#include <sys/types.h>

#include <functional>
#include <string>

/// The user the second user is played by.
inline constexpr uid_t NOBODY = 65534;

/// Why a second user cannot be played here; empty where it can.
std::string why_no_second_user();

/// A child process that runs body as nobody and ends with what it returns
/// (status 99 where it could not become nobody).
struct OtherUser {
  pid_t pid = -1;
  int to_child = -1;    ///< the child reads lines from the test here
  int from_child = -1;  ///< and writes lines for the test here
};

/// Starts body in a child as nobody; body gets the ends of the two pipes.
/// Call it before the test starts any thread, and send the child what it
/// needs to know later through the pipe: a child forked beside a running
/// thread can find a lock of the allocator held for ever.
bool start_other_user(OtherUser* other, const std::function<int(int from_test, int to_test)>& body);

/// Waits for the child and returns its exit status (-1 where it was killed).
int finish_other_user(OtherUser* other);

/// Writes line and a newline to fd; false where it could not.
bool write_line(int fd, const std::string& line);

/// Reads one line from fd into *line, waiting at most wait_ms; false at its end.
bool read_line(int fd, std::string* line, int wait_ms);

/// Moves the calling thread into a network namespace of its own, with the
/// loopback interface up and local ports first..last; false with *why where
/// that is not possible. Threads and children it starts later share it.
bool enter_own_network(int first_port, int last_port, std::string* why);

#endif  // ZENOTAR_TESTS_TWO_USERS_H_
