// Line editing and history at a terminal: keys typed into a pseudo-terminal,
// the commands the server receives.

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/reference.h"
#include "tests/script_server.h"
#include "tests/temporary.h"
#include "tests/terminal_session.h"
#include "tests/wait.h"

namespace {

const std::string PROMPT = CLIENT_PROMPT;

#if ZENOTAR_EDITING

const std::string UP = "\x1b[A", LEFT = "\x1b[D", HOME = "\x1b[H", DELETE = "\x1b[3~";
const std::string BACKSPACE = "\x7f", CTRL_A = "\x01", CTRL_D = "\x04", CTRL_E = "\x05",
                  CTRL_K = "\x0b", CTRL_U = "\x15", CTRL_W = "\x17";

struct Typed {
  const char* what;
  std::string keys;
  std::string sent;  // the command the server receives
};

TEST(Editing, KeysEditAndRecallCommands) {
  const Typed lines[] = {
      {"a plain line", "GET_SAT_POS ISS 3", "GET_SAT_POS ISS 3"},
      {"up, backspace, Ctrl-A, Delete, Ctrl-E, Ctrl-W",
       UP + BACKSPACE + "7" + CTRL_A + DELETE + "G" + CTRL_E + " 60" + CTRL_W + "2",
       "GET_SAT_POS ISS 7 2"},
      {"Ctrl-U drops the line", "garbage" + CTRL_U + "GET_VERSION", "GET_VERSION"},
      {"left and Ctrl-K", "HELPxyz" + LEFT + LEFT + LEFT + CTRL_K, "HELP"},
      {"Home", "ET_TIME" + HOME + "G", "GET_TIME"},
      {"a repeat", "GET_TIME", "GET_TIME"},
      {"empty", "", ""},
      {"repeats and empty lines are not stored", UP + UP, "HELP"},
  };
  std::vector<std::string> expected;
  for (const Typed& t : lines) {
    if (!t.sent.empty())
      expected.push_back(t.sent + '\0');
  }
  ScriptServer server;
  // Every answer ends a stream at once and is an odd single answer.
  start_script_server(&server, {answer("v1")}, answer("\x1A"));
  TerminalSession s;
  s.start(server.port);
  for (const Typed& t : lines) {
    SCOPED_TRACE(t.what);
    s.type(t.keys + "\r", PROMPT);
  }
  size_t mark = s.screen.size();
  s.type(std::string(100, 'x') + "\r");  // too long: not sent
  ASSERT_TRUE(s.wait_for("Command too long (at most 79 characters); not sent", mark));
  ASSERT_TRUE(s.wait_for(PROMPT, mark));
  s.type(CTRL_D);  // on an empty line: the end of input
  int status = s.finish();
  stop_script_server(&server);
  EXPECT_EQ(status, 0);
  std::vector<std::string> requests = received_requests(&server);
  ASSERT_FALSE(requests.empty());
  requests.erase(requests.begin());  // the probe
  EXPECT_EQ(requests, expected);
}

/// Runs a session against a server whose answers end a stream at once, in
/// the locale given, types each line and returns the commands the server
/// received after the probe.
std::vector<std::string> sent_for(const std::vector<std::string>& lines, const char* locale,
                                  std::string* screen = nullptr) {
  ScriptServer server;
  start_script_server(&server, {answer("v1")}, answer("\x1A"));
  TerminalSession s;
  TerminalOptions options;
  options.extra_env = {locale};
  s.start(server.port, options);
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    s.type(line, PROMPT);
  }
  s.type(CTRL_D);
  EXPECT_EQ(s.finish(), 0);
  stop_script_server(&server);
  if (screen != nullptr)
    *screen = s.screen;
  std::vector<std::string> requests = received_requests(&server);
  if (!requests.empty())
    requests.erase(requests.begin());
  return requests;
}

TEST(Editing, KeysTheConsoleDoesNotUseInsertNothing) {
  // Each typed between "HE" and "LP": the server must get "HELP".
  const Typed keys[] = {
      {"PageUp, PageDown, Insert", "\x1b[5~\x1b[6~\x1b[2~", ""},
      {"F1, F5, F12, F13, Shift-Tab", "\x1bOP\x1b[15~\x1b[24~\x1b[25~\x1b[1;2P\x1b[Z", ""},
      {"Ctrl-PageUp, Shift-F5", "\x1b[5;5~\x1b[15;2~", ""},
      {"Shift-Up, Ctrl-Shift-Left, Alt-Right", "\x1b[1;2A\x1b[1;6D\x1b[1;3C", ""},
      {"Linux console F1, keypad 5", "\x1b[[A\x1bOu\x1b[E", ""},
      {"bracketed-paste markers around nothing", "\x1b[200~\x1b[201~", ""},
  };
  std::vector<std::string> lines, expected;
  for (const Typed& k : keys) {
    lines.push_back("HE" + k.keys + "LP\r");
    expected.push_back(std::string("HELP") + '\0');
  }
  lines.push_back("GET_SAT_POS \x1b[200~ISS 3\x1b[201~\r");  // pasted text is kept
  expected.push_back(std::string("GET_SAT_POS ISS 3") + '\0');
  EXPECT_EQ(sent_for(lines, "LC_ALL=C.UTF-8"), expected);
}

TEST(Editing, BytesNotValidInTheLocaleAreSentAsTyped) {
  // Latin-1 typed where the client reads UTF-8: each byte is kept, and the
  // character after it too.
  const std::vector<std::string> lines = {
      "caf\xe9" "12\r", "\x80" "x\xff\r", "\xe2\x82" "A\r", UP + "\r", "ok \xc3\xa9\r"};
  const std::vector<std::string> expected = {
      std::string("caf\xe9" "12") + '\0', std::string("\x80" "x\xff") + '\0',
      std::string("\xe2\x82" "A") + '\0', std::string("\xe2\x82" "A") + '\0',
      std::string("ok \xc3\xa9") + '\0'};
  for (const char* locale : {"LC_ALL=C.UTF-8", "LC_ALL=C"}) {
    SCOPED_TRACE(locale);
    std::string screen;
    EXPECT_EQ(sent_for(lines, locale, &screen), expected);
    // Shown escaped, never as a raw byte the terminal would take for something else.
    EXPECT_NE(screen.find("caf\\U+DCE912"), std::string::npos) << screen;
    EXPECT_EQ(screen.find('\xe9'), std::string::npos) << screen;
  }
}

TEST(Editing, QuitWordStillQuits) {
  ScriptServer server;
  start_script_server(&server, {answer("v1")});
  TerminalSession s;
  s.start(server.port);
  s.type("exit now\r");
  int status = s.finish();
  stop_script_server(&server);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(received_requests(&server).size(), 1u);
}

#endif

TEST(Editing, OutputToAFileKeepsTheTerminalOutOfIt) {
  // Typing at a terminal with standard output to a file: the file gets the
  // exact bytes a pipe would, with no line-editing codes in it.
  ScriptServer server;
  start_script_server(&server, {answer("v1"), answer("ok")});
  TemporaryFolder dir;
  ASSERT_FALSE(dir.path.empty());
  std::string path = dir.file("out");
  TerminalOptions options;
  options.stdout_path = path;
  options.await_prompt = false;  // the banner and prompt go to the file, not the terminal
  TerminalSession s;
  s.start(server.port, options);
  ASSERT_TRUE(wait_until([&] { return read_text_file(path).ends_with(PROMPT); }));
  s.press("GET_VERSION\rquit\r");
  int status = s.finish();
  stop_script_server(&server);
  EXPECT_EQ(status, 0);
  std::string written = read_text_file(path);
  EXPECT_EQ(written, "\nEnter the command you wish to send ZENOTAR.\n\n" + PROMPT + "ok\n" + PROMPT);
}

}  // namespace
