// The client in tmux, under an interactive dash with job control: Ctrl-Z
// and fg with a half-typed line, and a window resized in the middle of one.
// What the pane shows is compared with what the server receives.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/loopback.h"
#include "tests/reference.h"
#include "tests/run_client.h"
#include "tests/script_server.h"
#include "tests/sim_process.h"
#include "tests/temporary.h"
#include "tests/terminal_session.h"
#include "tests/wait.h"

namespace {

#if ZENOTAR_EDITING

const std::string PROMPT = CLIENT_PROMPT;
/// The prompt as a row of the pane shows it, its last blank trimmed.
const std::string PROMPT_ROW = "Enter command, or QUIT to exit >>";

/// A tmux server of the test's own, with one pane running an interactive
/// dash; its socket, the shell's home and the files the shell writes are in
/// a folder of the test's own.
struct Pane {
  TemporaryFolder folder;
  std::string dir = folder.path;

  std::string tmux(std::vector<std::string> args) {
    args.insert(args.begin(), {"tmux", "-S", dir + "/tmux", "-f", "/dev/null"});
    int status;
    return program_output(args, &status);
  }
  void start(const std::string& locale = "", int height = 30) {
    ASSERT_FALSE(dir.empty());
    std::string lang = locale.empty() ? "" : "LANG=" + locale + " ";
    tmux({"-u", "new-session", "-d", "-s", "t", "-x", "100", "-y", std::to_string(height),
          "env -i PATH=/usr/bin:/bin TERM=xterm " + lang + "HOME=" + dir + " PS1='$ ' dash -i"});
  }
  void keys(const std::string& literal) { tmux({"send-keys", "-t", "t", "-l", literal}); }
  void key(const std::string& name) { tmux({"send-keys", "-t", "t", name}); }
  void line(const std::string& command) {
    keys(command);
    key("Enter");
  }
  /// The pane's rows, as shown.
  std::vector<std::string> rows() {
    std::istringstream text(tmux({"capture-pane", "-t", "t", "-p"}));
    std::vector<std::string> all;
    for (std::string row; std::getline(text, row);)
      all.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    while (!all.empty() && all.back().empty())
      all.pop_back();
    return all;
  }
  /// Waits until some row of the pane is row.
  bool wait_until_row(const std::string& row) {
    return wait_until([&] {
      std::vector<std::string> shown = rows();
      return std::find(shown.begin(), shown.end(), row) != shown.end();
    });
  }
  /// Waits until the pane's last non-empty row is last.
  bool wait_for_last_row(const std::string& last) {
    return wait_until([&] {
      std::vector<std::string> shown = rows();
      return !shown.empty() && shown.back() == last;
    });
  }
  /// Starts the client against port, with the services entry, in the pane.
  void start_client(int port) {
    std::string preload;
    for (const std::string& e : fake_services_env(port))
      preload += e + " ";
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = getenv(name))  // a sanitized build needs them in the pane too
        preload += std::string(name) + "=" + value + " ";
    }
    line("stty -a > " + dir + "/before; " + preload + client_path() + "; stty -a > " + dir + "/after");
  }
  std::string file(const std::string& name) { return read_text_file(dir + "/" + name); }
  ~Pane() { tmux({"kill-server"}); }
};

/// A scripted server that is stopped however the test ends.
struct Server : ScriptServer {
  ~Server() {
    if (thread.joinable())
      stop_script_server(this);
  }
};

/// text as rows of width columns.
std::vector<std::string> wrapped(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  for (size_t at = 0; at < text.size(); at += width)
    rows.push_back(text.substr(at, width));
  return rows;
}

std::string dump(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows)
    text += row + "\n";
  return text;
}

TEST(Tmux, CtrlZAndFgBringBackTheLineThatEnterThenSends) {
  Server server;
  start_script_server(&server, {answer("v1"), stream({"position\n"})}, answer("ok"));
  Pane pane;
  pane.start();
  ASSERT_TRUE(pane.wait_for_last_row("$"));
  pane.start_client(server.port);
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT_ROW)) << dump(pane.rows());
  pane.line("GET_SAT_POS ISS 1");  // in the history now
  pane.keys("GET_VERSIOM");
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT + "GET_VERSIOM")) << dump(pane.rows());
  pane.key("C-z");
  ASSERT_TRUE(pane.wait_for_last_row("$")) << dump(pane.rows());
  pane.line("stty -a > " + pane.dir + "/stopped; fg");
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT + "GET_VERSIOM")) << dump(pane.rows());
  pane.key("BSpace");
  pane.keys("N");
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT + "GET_VERSION")) << dump(pane.rows());
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT_ROW)) << dump(pane.rows());
  pane.line("quit");
  ASSERT_TRUE(pane.wait_for_last_row("$")) << dump(pane.rows());
  stop_script_server(&server);
  std::vector<std::string> requests = received_requests(&server);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1], std::string("GET_SAT_POS ISS 1") + '\0');
  EXPECT_EQ(requests[2], std::string("GET_VERSION") + '\0');
  // The terminal as it was, while the client was stopped and after it ended.
  EXPECT_FALSE(pane.file("before").empty());
  EXPECT_EQ(pane.file("stopped"), pane.file("before"));
  EXPECT_EQ(pane.file("after"), pane.file("before"));
}

TEST(Tmux, AResizeRedrawsTheLineAtTheNewWidth) {
  Server server;
  start_script_server(&server, {answer("v1")}, stream({}));
  Pane pane;
  pane.start();
  ASSERT_TRUE(pane.wait_for_last_row("$"));
  pane.start_client(server.port);
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT_ROW));
  const std::string text = "GET_SAT_POS NOAA_19 3 60 " + std::string(40, 'x') + " end";
  std::string typed = text;
  pane.keys(typed);
  ASSERT_TRUE(pane.wait_for_last_row(wrapped(PROMPT + typed, 100).back())) << dump(pane.rows());
  for (int i = 0; i < 10; ++i)
    pane.key("Left");  // the cursor in the middle of the line
  size_t cursor = typed.size() - 10;
  for (size_t width : {40, 57, 120}) {
    SCOPED_TRACE(width);
    pane.tmux({"resize-window", "-t", "t", "-x", std::to_string(width), "-y", "30"});
    // A key typed after the resize: the line, wrapped at the new width, once,
    // with the key where the cursor was, and nothing of it elsewhere.
    pane.keys(std::string(1, static_cast<char>('0' + width % 10)));
    typed.insert(cursor++, 1, static_cast<char>('0' + width % 10));
    std::vector<std::string> expected = wrapped(PROMPT + typed, width);
    ASSERT_TRUE(pane.wait_for_last_row(expected.back())) << dump(pane.rows());
    std::vector<std::string> rows = pane.rows();
    ASSERT_GE(rows.size(), expected.size());
    std::vector<std::string> last(rows.end() - static_cast<long>(expected.size()), rows.end());
    EXPECT_EQ(last, expected) << dump(rows);
    size_t prompts = 0;
    for (const std::string& row : rows)
      prompts += row.find("QUIT to exit") != std::string::npos;
    EXPECT_EQ(prompts, 1u) << dump(rows);
  }
  pane.key("Enter");
  ASSERT_TRUE(pane.wait_for_last_row(PROMPT_ROW)) << dump(pane.rows());
  ASSERT_TRUE(wait_for_requests(&server, 2));
  pane.line("quit");
  stop_script_server(&server);
  EXPECT_EQ(received_requests(&server)[1], typed + '\0');
}

TEST(Tmux, APictureShowsAsTheServerDrawsIt) {
  const std::string tle =
      "NOAA 19\n1 33591U 09005A   24363.16300298  .00000451  00000-0  26450-3 0  9992\n"
      "2 33591  99.0226  60.7854 0014697 104.8667 255.4134 14.13241242819028\n";
  TemporaryFolder folder;
  std::string path = folder.path + "/noaa.tle";
  FILE* file = fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fputs(tle.c_str(), file);
  fclose(file);
  SimProcess sim;
  ASSERT_TRUE(start_sim(&sim, {"--tle", path, "--time", "2024-12-28T04:00:00Z"}));
  const std::string request = "ZENOTAR SKY 33591 at=2024-12-28T04:00:00Z";
  // The picture as the server sends it, each row without its trailing blank.
  int fd = loopback_connected(sim.port);
  std::vector<std::string> picture;
  for (const std::string& datagram : ask_stream(fd, request, 5000)) {
    std::string row = datagram.substr(0, datagram.find_last_not_of(" \n") + 1);
    if (row.find("\xE2\xA0") != std::string::npos || row.find_first_not_of(" NS") == std::string::npos)
      picture.push_back(row);
  }
  close(fd);
  ASSERT_EQ(picture.size(), 23u);
  for (const char* locale : {"C.UTF-8", "C"}) {
    SCOPED_TRACE(locale);
    Pane pane;
    pane.start(locale, 40);
    ASSERT_TRUE(pane.wait_for_last_row("$"));
    pane.start_client(sim.port);
    ASSERT_TRUE(pane.wait_for_last_row(PROMPT_ROW)) << dump(pane.rows());
    pane.line(request);
    ASSERT_TRUE(pane.wait_until_row(picture.back())) << dump(pane.rows());
    std::vector<std::string> rows = pane.rows();
    auto first = std::find(rows.begin(), rows.end(), picture.front());
    ASSERT_NE(first, rows.end()) << dump(rows);
    ASSERT_GE(rows.end() - first, 23);
    EXPECT_EQ(std::vector<std::string>(first, first + 23), picture) << dump(rows);
    pane.line("quit");
    ASSERT_TRUE(pane.wait_for_last_row("$")) << dump(pane.rows());
  }
  EXPECT_EQ(stop_sim(&sim, SIGTERM), 0);
}

#endif

}  // namespace
