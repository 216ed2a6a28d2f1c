// The real zenotar-client, run with pipes against a scripted server.

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_client.h"
#include "tests/script_server.h"
#include "tests/terminal_session.h"

namespace {

const std::string BANNER = "\nEnter the command you wish to send ZENOTAR.\n\n";
const std::string PROMPT = CLIENT_PROMPT;
const std::string TOO_LONG = "Command too long (at most 79 characters); not sent\n";
// The explicit length 12 keeps the zero byte inside the string, matching the probe the client
// sends first.
const std::string PROBE = std::string("GET_VERSION\0", 12);

// One client run's output and status, with the requests the server received minus the probe.
struct Session {
  ClientRun run;
  std::vector<std::string> requests;  // after the probe
};

/// Runs the client on input against a server that answers the probe, then
/// plays script; every later request gets the answer "ok".
Session session(const std::string& input, std::vector<Reply> script = {},
                ClientOptions options = {}) {
  // The probe's answer goes first, so the caller's replies line up with the commands in input.
  script.insert(script.begin(), answer("ZENOTAR server 1.0"));
  ScriptServer server;
  start_script_server(&server, script, answer("ok"));
  options.port = server.port;
  Session result;
  result.run = run_client(input, options);
  stop_script_server(&server);
  result.requests = received_requests(&server);
  // The first request must be the probe; it is dropped so tests compare only the typed commands.
  EXPECT_FALSE(result.requests.empty());
  if (!result.requests.empty()) {
    EXPECT_EQ(result.requests[0], PROBE);
    result.requests.erase(result.requests.begin());
  }
  return result;
}

std::string request(const std::string& command) {
  // Each command goes on the wire with a zero byte after it.
  return command + '\0';
}

TEST(Console, ProbeBannerAndPromptThenEndOfInput) {
  Session s = session("");
  EXPECT_EQ(s.run.out, BANNER + PROMPT);
  EXPECT_EQ(s.run.err, "");
  EXPECT_EQ(s.run.status, 0);
  EXPECT_TRUE(s.requests.empty());
}

TEST(Console, SingleAnswerThenPrompt) {
  Session s = session("GET_VERSION\nWHERE ISS\n", {answer("v1"), answer("")});
  // An empty single answer shows as a bare newline before the next prompt.
  EXPECT_EQ(s.run.out, BANNER + PROMPT + "v1\n" + PROMPT + "\n" + PROMPT);
  EXPECT_EQ(s.requests, (std::vector<std::string>{request("GET_VERSION"), request("WHERE ISS")}));
}

TEST(Console, QuitWords) {
  const std::string quitting[] = {"quit\n", "QUIT\n", "EXIT\n",   "exit\n",
                                  "exit now\n", "QUITE\n", "quit", "quit" + std::string(96, 'x') + "\n"};
  for (const std::string& line : quitting) {
    SCOPED_TRACE(line);
    // A line that quits ends the session, so "AFTER" is never sent; lowercase and uppercase words
    // quit even with text after them or past 79 characters.
    Session s = session(line + (line.back() == '\n' ? "AFTER\n" : ""));
    EXPECT_EQ(s.run.out, BANNER + PROMPT);
    EXPECT_EQ(s.run.status, 0);
    EXPECT_TRUE(s.requests.empty());
  }
  // Mixed case, a leading space or a shorter word are ordinary commands, sent and answered.
  const char* sent[] = {"Quit", "eXit", " QUIT", "qui", "qUIT"};
  for (const char* command : sent) {
    SCOPED_TRACE(command);
    Session s = session(std::string(command) + "\nquit\n");
    EXPECT_EQ(s.run.out, BANNER + PROMPT + "ok\n" + PROMPT);
    EXPECT_EQ(s.requests, std::vector<std::string>{request(command)});
  }
}

TEST(Console, StreamOrSingleByPrefix) {
  struct Route {
    const char* command;
    bool streamed;
  } routes[] = {
      {"GET_SAT_POS", true},  {"GET_SAT_POS ISS 3", true}, {"GET_SAT_PO", false},
      {"ZENOTAR x", true},    {"zenotar x", false},        {"ZENOTA", false},
      {"GET_VERSION", false},
  };
  // An answer that begins with the end mark: a stream shows only its newline,
  // a single answer shows it as text.
  std::string input;
  std::string expected = BANNER + PROMPT;
  std::vector<Reply> script;
  std::vector<std::string> requests;
  for (const Route& r : routes) {
    input += std::string(r.command) + "\n";
    script.push_back(answer("\x1A" "x"));
    expected += (r.streamed ? "\n" : "\x1A" "x\n") + PROMPT;
    requests.push_back(request(r.command));
  }
  Session s = session(input, script);
  EXPECT_EQ(s.run.out, expected);
  EXPECT_EQ(s.requests, requests);
}

TEST(Console, StreamedAnswerThenPrompt) {
  Session s = session("GET_SAT_POS ISS\n", {stream({"ab\n", "cd", "ef\n"})});
  // Streamed datagrams are shown back to back, so "cd" and "ef\n" join into "cdef", and the end
  // mark adds one more newline.
  EXPECT_EQ(s.run.out, BANNER + PROMPT + "ab\ncdef\n\n" + PROMPT);
}

TEST(Console, EmptyLineSendsNothing) {
  Session s = session("\n\nGET_VERSION\n");
  // Each empty line only brings the prompt again.
  EXPECT_EQ(s.run.out, BANNER + PROMPT + PROMPT + PROMPT + "ok\n" + PROMPT);
  EXPECT_EQ(s.requests, std::vector<std::string>{request("GET_VERSION")});
}

TEST(Console, LineLengths) {
  std::string l79(79, 'a'), l80(80, 'b'), l100 = "GET_SAT_POS " + std::string(88, 'c');
  Session s = session(l79 + "\n" + l80 + "\n" + l100 + "\nNEXT\n");
  // 79 characters are sent; the 80- and 100-character lines are refused on standard error and then
  // prompted again.
  EXPECT_EQ(s.run.out, BANNER + PROMPT + "ok\n" + PROMPT + PROMPT + PROMPT + "ok\n" + PROMPT);
  EXPECT_EQ(s.run.err, TOO_LONG + TOO_LONG);
  EXPECT_EQ(s.requests, (std::vector<std::string>{request(l79), request("NEXT")}));
}

TEST(Console, CommandsGoAsTyped) {
  std::string odd = "  get_sat_pos\tIss  \r";
  Session s = session(odd + "\nlast line without newline");
  // Tabs, a carriage return, outer spaces and lower case go unchanged, and a last line with no
  // newline is still sent.
  EXPECT_EQ(s.requests, (std::vector<std::string>{request(odd), request("last line without newline")}));
  EXPECT_EQ(s.run.out, BANNER + PROMPT + "ok\n" + PROMPT + "ok\n" + PROMPT);
  EXPECT_EQ(s.run.status, 0);
}

TEST(Console, ZeroByteLineIsNotSent) {
  // The length 11 keeps the zero byte in the input; that line is refused, yet the next one still
  // goes.
  Session s = session(std::string("AB\0CD\nNEXT\n", 11));
  EXPECT_EQ(s.run.err, "Command holds a zero byte; not sent\n");
  EXPECT_EQ(s.requests, std::vector<std::string>{request("NEXT")});
}

TEST(Console, NoServicesEntry) {
  // Standard output as it always was, for scripts; what to do on standard error.
  ClientRun run = run_client("GET_VERSION\n", {});
  EXPECT_EQ(run.out, "Can't get services\n");
  EXPECT_EQ(run.err, "zenotar-client: no \"zenotar\" entry for udp in the services database; "
                     "add a line \"zenotar <port>/udp\" to /etc/services\n");
  EXPECT_EQ(run.status, 255);
}

TEST(Console, TerminalSeesControlBytesEscapedAndPipesExactBytes) {
  const std::string hostile =
      "\x1b]0;owned\x07\x1b[2J\x9b" "31mred\xc2\x9b\xe2\x86\x92 \xe2\x80\xae" "cba\xe2\x81\xa9";
  const std::string shown =
      "\\x1B]0;owned\\x07\\x1B[2J\\x9B31mred\\xC2\\x9B\xe2\x86\x92 \\u202Ecba\\u2069";
  ScriptServer server;
  // This server is started without session(), so its first reply "v1" answers the probe itself.
  start_script_server(&server, {answer("v1"), answer(hostile), stream({hostile, "\n"})});
  TerminalSession s;
  s.start(server.port);
  // Taking the screen length before each command makes the comparison cover only what that command
  // added.
  size_t mark = s.screen.size();
  s.type("A\r", PROMPT);
  // At the terminal, lines end in \r\n; escapes, C1 bytes and the bidirectional controls appear as
  // text, while the printable multibyte character passes through.
  EXPECT_EQ(s.screen.substr(mark), "A\r\n" + shown + "\r\n" + PROMPT);
  mark = s.screen.size();
  s.type("ZENOTAR TRACK X\r", PROMPT);
  EXPECT_EQ(s.screen.substr(mark), "ZENOTAR TRACK X\r\n" + shown + "\r\n\r\n" + PROMPT);
  s.type("quit\r");
  s.finish();
  stop_script_server(&server);
  // No escape byte reached the screen anywhere in the session.
  EXPECT_EQ(s.screen.find('\x1b'), std::string::npos);

  Session piped = session("A\nZENOTAR TRACK X\n", {answer(hostile), stream({hostile, "\n"})});
  // Through a pipe the same hostile bytes come out unchanged.
  EXPECT_EQ(piped.run.out, BANNER + PROMPT + hostile + "\n" + PROMPT + hostile + "\n\n" + PROMPT);
}

size_t open_descriptors(pid_t pid) {
  std::error_code error;
  auto entries = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
  // Where /proc can't be read, the iterator starts at its end and the count is 0, which the
  // caller's greater-than-zero check catches.
  return static_cast<size_t>(std::distance(begin(entries), end(entries)));
}

TEST(Faults, TenThousandCommandsKeepTheDescriptorCount) {
  const int count = 10000;
  // Atomics because the pid is set by on_start while the server's CALL steps read it and write the
  // counts.
  std::atomic<pid_t> client{0};
  std::atomic<size_t> first{0}, last{0};
  // Commands alternate between the two exchanges; streams end at once.
  std::string input;
  std::vector<Reply> script;
  for (int i = 0; i < count; ++i) {
    bool streamed = i % 2 == 0;
    input += streamed ? "GET_SAT_POS ISS 1\n" : "GET_VERSION\n";
    // A streamed command answered with only the end mark ends at once.
    script.push_back(answer(streamed ? "\x1A" : "ok"));
  }
  // These CALL steps run when the first and the last command arrive; equal counts mean ten
  // thousand exchanges left no descriptor open.
  script.front().insert(script.front().begin(),
                        {ScriptStep::CALL, "", 0, [&] { first = open_descriptors(client); }});
  script.back().insert(script.back().begin(),
                       {ScriptStep::CALL, "", 0, [&] { last = open_descriptors(client); }});
  ClientOptions options;
  options.on_start = [&](pid_t pid) { client = pid; };
  // A long limit, since ten thousand round trips run one after another.
  options.timeout_seconds = 300;
  Session s = session(input, script, options);
  EXPECT_EQ(s.run.status, 0);
  EXPECT_EQ(s.requests.size(), static_cast<size_t>(count));
  EXPECT_GT(first, 0u);
  EXPECT_EQ(last, first);
}

}  // namespace
