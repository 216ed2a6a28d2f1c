// The real zenotar-client against a server that is absent, goes away,
// stays silent or floods it, and against standard streams that fail: what
// it shows and how it ends, row by row.

#include <signal.h>
#include <stdlib.h>

#include <future>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_client.h"
#include "tests/script_server.h"
#include "tests/terminal_session.h"

namespace {

const std::string BANNER = "\nEnter the command you wish to send ZENOTAR.\n\n";
const std::string PROMPT = CLIENT_PROMPT;
const std::string REFUSED = "Connection refused - ZENOTAR server not running\n";
const std::string NO_ANSWER = "No answer from ZENOTAR server within 10 seconds\n";
const std::string STOPPED = "The answer from ZENOTAR server stopped: nothing for 10 seconds\n";

/// One way the server, the network or the standard streams can fail, and
/// what the client must then show and how it must end.
struct Fault {
  const char* name;
  std::vector<Reply> script = {};  ///< from the probe on; empty: no server at all
  std::string input = "";
  ClientOptions options = {};
  int status = 0;
  std::string out = "", err = "";
  size_t requests = 0;  ///< how many the server must have had; 0: not checked
  double at_least_seconds = 0;  ///< it must have waited out the answer's wait
  double at_most_seconds = 30;  ///< it must not have: it ends at once
};

struct FaultRun {
  ClientRun run;
  size_t requests;
};

FaultRun run_fault(const Fault& fault) {
  ScriptServer server;
  ClientOptions options = fault.options;
  if (fault.script.empty()) {
    options.port = unused_port();
    return {run_client(fault.input, options), 0};
  }
  start_script_server(&server, fault.script, answer("ok"));
  options.port = server.port;
  // The late input goes once the server's port is really gone: a child of
  // another row between fork and exec can hold it open a moment longer.
  options.later_when = [&server] { return server_gone(&server); };
  ClientRun run = run_client(fault.input, options);
  stop_script_server(&server);
  return {run, received_requests(&server).size()};
}

TEST(Faults, TableOfFaults) {
  const Reply probe = answer("v1");
  const std::string big(65507, 'x');
  std::vector<std::string> burst;
  std::string burst_shown;
  for (int i = 0; i < 5000; ++i) {
    burst.push_back("position " + std::to_string(i) + "\n");
    burst_shown += burst.back();
  }
  ClientOptions later_b, reader_gone, reader_gone_ignored, full, stdin_closed, stdin_directory,
      stderr_closed;
  later_b.later_input = "B\n";  // once the server has gone: run_fault says when
  reader_gone.stdout_reader_gone = true;
  reader_gone_ignored.stdout_reader_gone = true;
  reader_gone_ignored.ignore_sigpipe = true;
  full.stdout_path = "/dev/full";
  stdin_closed.close_stdin = true;
  stdin_directory.stdin_path = "/";
  stderr_closed.close_stderr = true;
  const std::string start = BANNER + PROMPT;
  const std::vector<Fault> faults = {
      {.name = "server absent at start", .input = "GET_VERSION\n", .status = 1, .err = REFUSED},
      {.name = "server gone after the probe",
       .script = {probe, {{ScriptStep::SEND, "a"}, {ScriptStep::CLOSE}}},
       .input = "A\n", .options = later_b, .status = 1, .out = start + "a\n" + PROMPT,
       .err = REFUSED},
      {.name = "server gone in the middle of a stream",
       .script = {probe, {{ScriptStep::SEND, "part\n"}, {ScriptStep::CLOSE}}},
       .input = "GET_SAT_POS ISS\nB\n", .status = 1, .out = start + "part\n\n" + PROMPT,
       .err = STOPPED + REFUSED, .at_least_seconds = 9.5},
      {.name = "silent at the probe", .script = {silence()}, .input = "GET_VERSION\n",
       .status = 1, .err = NO_ANSWER, .requests = 1, .at_least_seconds = 9.5},
      {.name = "silent after the probe",
       .script = {probe, silence(), {{ScriptStep::SEND, "part"}}, answer("b")},
       .input = "A\nGET_SAT_POS ISS\nB\n", .status = 0,
       .out = start + PROMPT + "part\n" + PROMPT + "b\n" + PROMPT, .err = NO_ANSWER + STOPPED,
       .requests = 4, .at_least_seconds = 19},
      {.name = "silent to a stream", .script = {probe, silence()}, .input = "GET_SAT_POS ISS\n",
       .status = 0, .out = start + "\n" + PROMPT, .err = NO_ANSWER, .requests = 2,
       .at_least_seconds = 9.5},
      {.name = "datagrams from another local port",
       .script = {probe,
                  {{ScriptStep::SEND_FROM_STRANGER, "intruder"}, {ScriptStep::SEND, "real"}},
                  {{ScriptStep::SEND_FROM_STRANGER, "x"}, {ScriptStep::SEND, "s\n"},
                   {ScriptStep::SEND_FROM_STRANGER, "\x1A"}, {ScriptStep::SEND, "\x1A"}}},
       .input = "A\nGET_SAT_POS ISS\n", .status = 0,
       .out = start + "real\n" + PROMPT + "s\n\n" + PROMPT},
      {.name = "a 65,507-byte answer", .script = {probe, answer(big)}, .input = "A\n",
       .status = 0, .out = start + big + "\n" + PROMPT},
      {.name = "a burst of answers",
       .script = {probe, stream(burst),
                  {{ScriptStep::SEND, "one"}, {ScriptStep::SEND, "two"}, {ScriptStep::SEND, "three"}},
                  answer("b")},
       .input = "GET_SAT_POS ISS 5000\nA\nB\n", .status = 0,
       .out = start + burst_shown + "\n" + PROMPT + "one\n" + PROMPT + "b\n" + PROMPT},
      {.name = "standard output: its reader gone", .script = {probe}, .input = "A\n",
       .options = reader_gone, .status = 128 + SIGPIPE, .at_most_seconds = 5},
      {.name = "standard output: its reader gone, SIGPIPE ignored", .script = {probe},
       .input = "A\n", .options = reader_gone_ignored, .status = 1,
       .err = "Can't write to standard output: Broken pipe\n", .at_most_seconds = 5},
      {.name = "standard output on /dev/full", .script = {probe}, .input = "GET_VERSION\n",
       .options = full, .status = 1, .err = "Can't write to standard output: No space left on device\n",
       .at_most_seconds = 5},
      {.name = "standard input closed", .script = {probe}, .options = stdin_closed, .status = 0,
       .out = start, .err = "Can't read standard input: Bad file descriptor\n", .requests = 1,
       .at_most_seconds = 5},
      {.name = "standard input a directory", .script = {probe}, .options = stdin_directory,
       .status = 0, .out = start, .err = "Can't read standard input: Is a directory\n",
       .requests = 1, .at_most_seconds = 5},
      // "No answer ..." goes nowhere: no socket can have taken descriptor 2.
      {.name = "standard error closed", .script = {probe, silence()}, .input = "A\nB\n",
       .options = stderr_closed, .status = 0, .out = start + PROMPT + "ok\n" + PROMPT,
       .requests = 3, .at_least_seconds = 9.5},
  };
  // The rows run side by side: most of them wait on the bounded wait. Under
  // a wrapper such as valgrind every start is slower.
  const bool wrapped = getenv("ZENOTAR_TEST_WRAPPER") != nullptr;
  const double slack = wrapped ? 4 : 1;
  std::vector<std::future<FaultRun>> runs;
  for (const Fault& fault : faults)
    runs.push_back(std::async(std::launch::async, run_fault, std::cref(fault)));
  for (size_t i = 0; i < faults.size(); ++i) {
    const Fault& f = faults[i];
    FaultRun r = runs[i].get();
    SCOPED_TRACE(f.name);
    // A wrapper such as valgrind needs standard error, and its own
    // descriptors change which numbers are free: the row is the bare client's.
    if (wrapped && f.options.close_stderr)
      continue;
    EXPECT_EQ(r.run.status, f.status);
    EXPECT_EQ(r.run.out, f.out);
    EXPECT_EQ(r.run.err, f.err);
    if (f.requests != 0) {
      EXPECT_EQ(r.requests, f.requests);  // nothing is ever sent twice
    }
    EXPECT_GE(r.run.seconds, f.at_least_seconds);
    EXPECT_LE(r.run.seconds, f.at_most_seconds * slack);
  }
}

}  // namespace
