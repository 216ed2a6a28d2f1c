#include "tests/sim_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/reference_elements.h"
#include "tests/run_client.h"

// The wrapper's words, if any, come first, so args always follow the program path.
std::vector<std::string> sim_command(const std::vector<std::string>& args) {
  std::vector<std::string> all = wrapped_command(ZENOTAR_SIM_PATH);
  all.insert(all.end(), args.begin(), args.end());
  return all;
}

// If execvp fails, the child ends with status 127 instead of carrying on as a copy of the test.
void exec_sim(const std::vector<std::string>& args) {
  std::vector<std::string> all = sim_command(args);
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

bool start_sim(SimProcess* sim, const std::vector<std::string>& args) {
  int out[2];
  // O_CLOEXEC keeps both ends out of the exec'd program; the dup2 copy on fd 1 does not carry the
  // flag, so only standard output stays open in the child.
  if (pipe2(out, O_CLOEXEC) < 0)
    return false;
  // --port 0 goes before args, and the port actually used is then read from what the server
  // prints.
  std::vector<std::string> all = {"--port", "0"};
  all.insert(all.end(), args.begin(), args.end());
  PreparedExec prepared;
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e)
    env.emplace_back(*e);
  // argv and env are built before fork, so the child makes only system calls before exec (see
  // PreparedExec).
  prepare_exec(&prepared, sim_command(all), std::move(env));
  sim->pid = fork();
  if (sim->pid == 0) {
    dup2(out[1], 1);
    exec_prepared(prepared);
  }
  // Once the parent's write end is closed, read sees end of file when the child exits instead of
  // blocking.
  close(out[1]);
  sim->output = out[0];
  char buffer[512];
  // Each poll waits up to 10 s; a timeout, end of file or read error gives false.
  while (sim->said.find('\n') == std::string::npos) {
    pollfd ready = {sim->output, POLLIN, 0};
    if (poll(&ready, 1, 10000) <= 0)
      return false;
    ssize_t got = read(sim->output, buffer, sizeof buffer);
    if (got <= 0)
      return false;
    sim->said.append(buffer, static_cast<size_t>(got));
  }
  size_t at = sim->said.find("127.0.0.1:");
  if (at == std::string::npos)
    return false;
  sim->port = atoi(sim->said.c_str() + at + 10);
  return sim->port > 0;
}

int stop_sim(SimProcess* sim, int signal_number) {
  kill(sim->pid, signal_number);
  int status = 0;
  waitpid(sim->pid, &status, 0);
  char buffer[512];
  ssize_t got;
  // The child has been reaped, so this loop ends at end of file, with everything it printed on the
  // way out, such as its stopped line.
  while ((got = read(sim->output, buffer, sizeof buffer)) > 0)
    sim->said.append(buffer, static_cast<size_t>(got));
  close(sim->output);
  // A child killed by signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Digits count their value, each '-' counts 1 and everything else 0; the sum modulo 10 is appended
// as a digit, so "1-23" gives 7 and becomes "1-237".
std::string with_checksum(const std::string& line) {
  int sum = 0;
  for (char c : line)
    sum += c == '-' ? 1 : (c >= '0' && c <= '9' ? c - '0' : 0);
  return line + static_cast<char>('0' + sum % 10);
}

std::string iss_copies(const std::string& prefix, int count, int skip) {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    if (n == skip)
      continue;
    char number[16];
    snprintf(number, sizeof number, "%05d", n);
    // Index 2, length 5, is the catalogue number field; both lines take the five-digit number (n =
    // 12 gives "00012") before their checksums are redone.
    std::string one = std::string(ISS_2008_LINE1).substr(0, 68).replace(2, 5, number);
    std::string two = std::string(ISS_2008_LINE2).substr(0, 68).replace(2, 5, number);
    text += prefix + "-" + std::to_string(n) + "\n" + with_checksum(one) + "\n" + with_checksum(two) + "\n";
  }
  return text;
}

std::string temporary_file(const std::string& text) {
  char path[] = "/tmp/zenotar-test-XXXXXX";
  int fd = mkstemp(path);
  // A short write returns an empty path.
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
    path[0] = '\0';
  close(fd);
  return path;
}
