// Ctrl-C belongs to the command from Enter until the next prompt is drawn:
// pressed while the client waits, at the instant its answer arrives, or
// while the answer is still being shown to a terminal that reads it slowly,
// it ends that command and never the session.

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_client.h"
#include "tests/script_server.h"
#include "tests/terminal_session.h"
#include "tests/wait.h"

namespace {

#if ZENOTAR_EDITING

const std::string PROMPT = CLIENT_PROMPT;

size_t count_of(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

/// A scripted server that is stopped however the test ends.
struct Server : ScriptServer {
  ~Server() {
    if (thread.joinable())
      stop_script_server(this);
  }
};

struct Moment {
  const char* name;
  std::string command;
  Reply before, after;  ///< the server's steps before and after the Ctrl-C
};

TEST(Terminal, CtrlCBeforeThePromptEndsTheCommandNotTheSession) {
  TerminalSession s;
  // Ctrl-C is pressed from the server's side of each exchange, as the
  // terminal sends it for the key (TIOCSIG: at once, where a key written to
  // the terminal would be seen whenever its line discipline gets to it).
  // The test reads nothing of the screen until then: a slow reader, which
  // the client's output waits for.
  std::atomic<bool> pressed{false};
  const ScriptStep ctrl_c = {ScriptStep::CALL, "", 0, [&] {
                               ioctl(s.terminal, TIOCSIG, SIGINT);
                               pressed = true;
                             }};
  Reply stream_at_once;
  for (int i = 0; i < 40; ++i)
    stream_at_once.push_back({ScriptStep::SEND, std::string(999, 'a' + i % 26) + "\n"});
  stream_at_once.push_back({ScriptStep::SEND, "\x1A"});
  const Moment moments[] = {
      {"Ctrl-C, then the answer", "A\r", {}, answer("ok")},
      {"the answer, then Ctrl-C", "A\r", answer("ok"), {}},
      {"a whole stream, then Ctrl-C", "GET_SAT_POS X\r", stream_at_once, {}},
      {"an answer shown four times its size, then Ctrl-C", "A\r",
       answer(std::string(65507, '\x01')), {}},
  };
  const int rounds = 10;
  std::vector<Reply> script = {answer("v1")};
  for (int round = 0; round < rounds; ++round) {
    for (const Moment& m : moments) {
      Reply reply = m.before;
      reply.push_back(ctrl_c);
      reply.insert(reply.end(), m.after.begin(), m.after.end());
      script.push_back(reply);
    }
  }
  Server server;
  start_script_server(&server, script, answer("ok"));
  s.start(server.port);
  for (int round = 0; round < rounds; ++round) {
    for (const Moment& m : moments) {
      SCOPED_TRACE(std::string(m.name) + ", round " + std::to_string(round));
      size_t mark = s.screen.size();
      pressed = false;
      s.type(m.command);
      ASSERT_TRUE(wait_until([&] { return pressed.load(); }));
      ASSERT_TRUE(s.wait_for("Interrupted\r\n", mark)) << s.screen.substr(mark, 2000);
      ASSERT_TRUE(s.wait_for(PROMPT, s.screen.find("Interrupted\r\n", mark)));
    }
  }
  s.type("quit\r");
  EXPECT_EQ(s.finish(), 0) << "the session went on to its quit word";
  stop_script_server(&server);
  EXPECT_EQ(count_of(s.screen, "Interrupted"), static_cast<size_t>(rounds) * std::size(moments))
      << "each Ctrl-C said once";
  std::vector<std::string> requests = received_requests(&server);
  ASSERT_EQ(requests.size(), 1 + static_cast<size_t>(rounds) * std::size(moments));
  for (size_t i = 1; i < requests.size(); ++i) {
    const std::string& command = moments[(i - 1) % std::size(moments)].command;
    EXPECT_EQ(requests[i], command.substr(0, command.size() - 1) + '\0');
  }
}

#endif

}  // namespace
