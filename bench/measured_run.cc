// A child's ru_maxrss is not its own: at exec, Linux folds the high-water
// mark of the memory the process had before into it, and that memory is a
// copy of the benchmark's after fork, and the benchmark's own after vfork or
// posix_spawn (which share it). So the peak is read from the program's own
// memory instead (VmHWM in /proc/PID/status), at the moment it exits: the
// program runs traced, and stops once at exec and once as it exits. The
// same figure as `/usr/bin/time -v` gives, whose own memory is small.

#include "bench/measured_run.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/wait.h"

extern char** environ;

namespace {

/// The peak resident set of pid's memory as it is now, in KiB; -1 if unknown.
long peak_of(pid_t pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
  FILE* status = fopen(path, "r");
  if (status == nullptr)
    return -1;
  long kb = -1;
  char line[256];
  while (kb < 0 && fgets(line, sizeof line, status) != nullptr) {
    if (sscanf(line, "VmHWM: %ld kB", &kb) != 1)
      kb = -1;
  }
  fclose(status);
  return kb;
}

/// The zero-ended array of pointers execve takes, into words.
std::vector<char*> pointers(const std::vector<std::string>& words) {
  std::vector<char*> array;
  for (const std::string& word : words)
    array.push_back(const_cast<char*>(word.c_str()));
  array.push_back(nullptr);
  return array;
}

/// In the child: standard input and output in place, traced from the exec on.
[[noreturn]] void exec_traced(char* const argv[], char* const envp[], const char* in_path,
                              const char* out_path) {
  int in = open(in_path, O_RDONLY);
  int out = open(out_path, O_WRONLY | O_TRUNC);
  if (in < 0 || out < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0)
    _exit(127);
  ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);  // stops at the exec
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

MeasuredRun run_measured(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& in_path, const std::string& out_path) {
  std::vector<std::string> environment(env);
  for (char** e = environ; *e != nullptr; ++e) {
    bool replaced = false;
    for (const std::string& given : env)
      replaced = replaced || strncmp(*e, given.c_str(), given.find('=') + 1) == 0;
    if (!replaced)
      environment.emplace_back(*e);
  }
  std::vector<char*> args = pointers(argv), envp = pointers(environment);
  MeasuredRun run = {0, -1, -1};
  double started = monotonic_seconds();
  pid_t pid = fork();
  if (pid == 0)
    exec_traced(args.data(), envp.data(), in_path.c_str(), out_path.c_str());
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) < 0)
    return run;
  // Without the exit stop no peak is read; the run goes on all the same.
  static bool said = false;
  if (ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL) != 0 &&
      !said) {
    perror("zenotar_bench: can't trace the program, so its peak memory is unknown");
    said = true;
  }
  while (WIFSTOPPED(status)) {
    long pass_on = 0;  // a signal the program was sent goes on to it
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
      run.peak_kb = peak_of(pid);
    else if (WSTOPSIG(status) != SIGTRAP)
      pass_on = WSTOPSIG(status);
    ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(pass_on));
    if (waitpid(pid, &status, 0) < 0)
      return run;
  }
  run.seconds = monotonic_seconds() - started;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}
