/*
 * Starts the client, or another program, as a child with pipes on its standard streams and gathers
 * what it writes. run_client builds the argument and environment arrays before fork with
 * prepare_exec, so the child only sets SIGPIPE, arranges descriptors 0 to 2 and calls execvpe. The
 * parent then runs one poll loop until output and error both close, or kills the child at the
 * deadline. In that loop it feeds the input, adds later_input once later_when allows, holds output
 * back while hold_output is set, and reads both streams. program_output is the simpler form for
 * reference programs and captures standard output only.
 */
#include "tests/run_client.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include "tests/wait.h"

extern char** environ;

namespace {

/// The zero-ended array of pointers execve takes, into words.
std::vector<char*> pointers(std::vector<std::string>& words) {
  // The pointers point into words' own buffers, so they stay valid only while words lives
  // unchanged.
  std::vector<char*> array;
  for (std::string& word : words)
    array.push_back(word.data());
  array.push_back(nullptr);
  return array;
}

/// In the child: the standard streams as options say, then the client.
[[noreturn]] void exec_client(int in, int out, int err, const ClientOptions& options,
                              const PreparedExec& client) {
  // The tests ignore SIGPIPE; the client must not inherit that unless asked.
  struct sigaction action = {};
  action.sa_handler = options.ignore_sigpipe ? SIG_IGN : SIG_DFL;
  sigaction(SIGPIPE, &action, nullptr);
  // Descriptor 0 stays free in the client rather than being a pipe.
  if (options.close_stdin)
    close(0);
  else
    dup2(in, 0);
  // The pipes are close-on-exec and dup2 clears that flag on its copy, so only descriptors 0 to 2
  // reach the client.
  dup2(out, 1);
  // Descriptor 2 stays free in the client. The parent still closes its write end, so run.err gets
  // nothing.
  if (options.close_stderr)
    close(2);
  else
    dup2(err, 2);
  exec_prepared(client);
}

/// What the process is doing, from /proc: its state, where it waits and
/// what it runs; said where a run is killed at its deadline.
std::string process_condition(pid_t pid) {
  // Each file is read whole and cut to 200 characters. An unreadable file shows as "?".
  std::string proc = "/proc/" + std::to_string(pid) + "/";
  std::string said;
  for (const char* name : {"stat", "wchan"}) {
    int fd = open((proc + name).c_str(), O_RDONLY | O_CLOEXEC);
    std::string text = fd >= 0 ? read_to_end(fd) : "?";
    if (fd >= 0)
      close(fd);
    said += std::string(" ") + name + "=" + text.substr(0, 200);
  }
  char exe[512];
  // readlink adds no ending zero, and a failure (-1) leaves exe empty.
  ssize_t length = readlink((proc + "exe").c_str(), exe, sizeof exe - 1);
  said += " exe=" + std::string(exe, length > 0 ? static_cast<size_t>(length) : 0);
  return said;
}

}  // namespace

const char* client_path() {
  return ZENOTAR_CLIENT_PATH;
}

std::vector<std::string> wrapped_command(const std::string& program) {
  std::vector<std::string> command;
  // The wrapper is split on single spaces and empty words are dropped, so "valgrind  --quiet"
  // gives valgrind, --quiet, then the program.
  if (const char* wrapper = getenv("ZENOTAR_TEST_WRAPPER")) {
    std::string words = wrapper;
    for (size_t at = 0; at < words.size();) {
      size_t end = words.find(' ', at);
      if (end == std::string::npos)
        end = words.size();
      if (end > at)
        command.push_back(words.substr(at, end - at));
      at = end + 1;
    }
  }
  command.push_back(program);
  return command;
}

std::vector<std::string> client_command() {
  return wrapped_command(client_path());
}

std::vector<std::string> fake_services_env(int port) {
  return {std::string("LD_PRELOAD=") + FAKE_SERVICES_PATH,
          "ZENOTAR_FAKE_PORT=" + std::to_string(port)};
}

std::vector<std::string> client_environment(int port) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    // Any values the test process has are dropped, so the child gets the fake services only when
    // port is not 0, and never twice.
    if (strncmp(*e, "LD_PRELOAD=", 11) != 0 && strncmp(*e, "ZENOTAR_FAKE_PORT=", 18) != 0)
      env.emplace_back(*e);
  }
  if (port != 0) {
    for (const std::string& e : fake_services_env(port))
      env.push_back(e);
  }
  return env;
}

void prepare_exec(PreparedExec* prepared, std::vector<std::string> command,
                  std::vector<std::string> env) {
  // The words are moved in first, so the pointers are taken into prepared's own strings.
  prepared->words = std::move(command);
  prepared->env = std::move(env);
  prepared->argv = pointers(prepared->words);
  prepared->envp = pointers(prepared->env);
}

void exec_prepared(const PreparedExec& prepared) {
  // execvpe searches PATH for argv[0]. Exit 127 on failure is the status a shell gives for a
  // command it cannot find.
  execvpe(prepared.argv[0], prepared.argv.data(), prepared.envp.data());
  _exit(127);
}

ClientRun run_client(const std::string& input, const ClientOptions& options) {
  int in[2], out[2], err[2];
  // A failed pipe gives a default ClientRun without starting anything.
  if (pipe2(in, O_CLOEXEC) < 0 || pipe2(out, O_CLOEXEC) < 0 || pipe2(err, O_CLOEXEC) < 0)
    return {};
  int stdin_fd = in[0];
  if (!options.stdin_path.empty())
    stdin_fd = open(options.stdin_path.c_str(), O_RDONLY | O_CLOEXEC);
  int stdout_fd = out[1];
  if (!options.stdout_path.empty())
    stdout_fd = open(options.stdout_path.c_str(), O_WRONLY | O_CLOEXEC);
  if (options.stdout_reader_gone) {
    close(out[0]);  // nobody will read what the client writes
    // Reading /dev/null ends at once, so the loop closes this stream as if the client had closed
    // it.
    out[0] = open("/dev/null", O_RDONLY | O_CLOEXEC);
  }
  signal(SIGPIPE, SIG_IGN);  // a client that quits early closes its input
  PreparedExec client;
  std::vector<std::string> env = client_environment(options.port);
  env.insert(env.end(), options.extra_env.begin(), options.extra_env.end());
  // Everything exec needs is built before fork, so the child, forked from a process with other
  // threads, needs no memory allocation.
  prepare_exec(&client, client_command(), std::move(env));
  // The clock starts before fork, so seconds include the client's start-up.
  double started = monotonic_seconds();
  pid_t child = fork();
  if (child == 0)
    exec_client(stdin_fd, stdout_fd, err[1], options, client);
  if (options.on_start)
    options.on_start(child);
  // The parent closes the child's ends, so end-of-file comes once the client and anything it
  // started have closed them.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (stdin_fd != in[0])
    close(stdin_fd);
  if (stdout_fd != out[1])
    close(stdout_fd);

  ClientRun run;
  size_t written = 0;
  int to_child = in[1];
  std::string pending = input;
  bool later_pending = !options.later_input.empty();
  // With no input at all, standard input closes at once and the client reads end-of-file.
  if (pending.empty() && !later_pending) {
    close(to_child);
    to_child = -1;
  } else {
    // Non-blocking, so a full pipe never stops the loop from draining the client's output.
    fcntl(to_child, F_SETFL, O_NONBLOCK);
  }
  int from_out = out[0], from_err = err[0];
  double deadline = started + options.timeout_seconds;
  char buffer[65536];
  while (from_out >= 0 || from_err >= 0) {
    // Checked on every pass: the late input is added once later_when returns true, or at once
    // where no later_when is given.
    if (later_pending && (!options.later_when || options.later_when())) {
      pending += options.later_input;
      later_pending = false;
    }
    bool writing = to_child >= 0 && written < pending.size();
    // While held, standard output is not polled, so the client's writes wait as they would for a
    // slow reader.
    bool holding = options.hold_output != nullptr && options.hold_output->load();
    pollfd fds[3] = {{holding ? -1 : from_out, POLLIN, 0}, {from_err, POLLIN, 0},
                     {writing ? to_child : -1, POLLOUT, 0}};
    int left_ms = static_cast<int>((deadline - monotonic_seconds()) * 1000);
    // Waking at least every 20 ms lets later_when and hold_output be looked at again.
    if (later_pending || holding)
      left_ms = std::min(left_ms, 20);
    int woke = left_ms <= 0 ? 0 : poll(fds, 3, left_ms);
    // Only a timeout past the deadline kills the child. A poll error such as EINTR goes round the
    // loop again.
    if (woke == 0 && monotonic_seconds() >= deadline) {
      run.err += "[killed at the test's deadline:" + process_condition(child) + "]\n";
      kill(child, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      int* fd = i == 0 ? &from_out : &from_err;
      if (*fd < 0 || fds[i].revents == 0)
        continue;
      // End-of-file or a read error closes that stream for good.
      ssize_t got = read(*fd, buffer, sizeof buffer);
      if (got <= 0) {
        close(*fd);
        *fd = -1;
      } else {
        (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(got));
      }
    }
    if (writing && fds[2].revents != 0) {
      ssize_t done = write(to_child, pending.data() + written, pending.size() - written);
      if (done > 0)
        written += static_cast<size_t>(done);
      // The pipe stays open while late input is still to come, even when everything pending has
      // been written. A failed write closes it.
      if (done < 0 || (written == pending.size() && !later_pending)) {
        close(to_child);
        to_child = -1;
      }
    }
  }
  // Streams left open after a kill at the deadline are closed here.
  for (int fd : {from_out, from_err, to_child}) {
    if (fd >= 0)
      close(fd);
  }
  int status = 0;
  waitpid(child, &status, 0);
  run.seconds = monotonic_seconds() - started;
  // A signal gives 128 plus its number, as a shell reports it: SIGPIPE gives 141.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<size_t>(got));
  return text;
}

std::string program_output(const std::vector<std::string>& argv, int* status) {
  int out[2];
  *status = -1;
  if (pipe2(out, O_CLOEXEC) < 0)
    return "";
  std::vector<std::string> words = argv;
  std::vector<char*> args = pointers(words);
  pid_t pid = fork();
  if (pid == 0) {
    // dup2 clears close-on-exec on descriptor 1 only. Standard input and error are the test's own.
    dup2(out[1], 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  // The parent's write end must close first, or read_to_end would never see end-of-file.
  close(out[1]);
  std::string text = read_to_end(out[0]);
  close(out[0]);
  int raw = 0;
  waitpid(pid, &raw, 0);
  if (WIFEXITED(raw))
    *status = WEXITSTATUS(raw);
  return text;
}
