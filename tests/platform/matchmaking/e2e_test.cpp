// The real norvo-matchmaker program on a free loopback port, driven by the client.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "wait.h"

// POSIX leaves this declaration to the program. It is handed to the child so that it runs in the
// test's own environment.
extern char** environ;

namespace norvo {
namespace {

using testing::PollUntil;

// Runs the program with --listen 127.0.0.1:0 and `flags`, and reads the port it reports.
class MatchmakerProcess {
 public:
  // Any failure on the way leaves port() at 0, so tests check that before they connect.
  explicit MatchmakerProcess(std::vector<std::string> flags = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes its standard output into the pipe, and it has no use for the reading end.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // The array holds pointers into `flags`, which lives until the spawn is done, and has to end
    // with a null pointer.
    std::vector<const char*> argv = {NORVO_MATCHMAKER_PATH, "--listen", "127.0.0.1:0"};
    for (const std::string& f : flags) argv.push_back(f.c_str());
    argv.push_back(nullptr);
    // posix_spawn returns an error number rather than -1. The pid is set back to -1 so that the
    // destructor has nothing to kill.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the writing end has to go. While it is open, a child that quits without
    // printing would never show as end of file, and ReadPort() would sit out its ten seconds.
    close(out[1]);
    stdout_ = out[0];
    port_ = ReadPort();
  }
  ~MatchmakerProcess() {
    // Once waitpid has collected the child, its pid may belong to another process, so it must not
    // be signalled again. Otherwise the child is killed and collected, leaving no zombie.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) close(stdout_);
  }
  uint16_t port() const { return port_; }
  // Asks it to stop and returns its exit status (-1 when it did not exit within ten seconds).
  int Terminate() {
    kill(pid_, SIGTERM);
    return WaitForExit();
  }
  // Its exit status once it ends on its own (-1 when it has not within ten seconds).
  int WaitForExit() {
    // 1000 tries 10 ms apart make the ten seconds. With WNOHANG, waitpid returns 0 while the child
    // is still running.
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        // Death by a signal also gives -1, so a test that expects 0 proves that the program
        // handled SIGTERM and ended by itself.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

 private:
  // Reads one byte at a time up to the first newline, waiting at most ten seconds for each. Gives
  // 0 when the output ends early or the line is not the expected one. std::stoi stops at the
  // newline that is still on the end.
  uint16_t ReadPort() {
    const std::string prefix = "norvo-matchmaker listening on 127.0.0.1:";
    std::string line;
    char c;
    pollfd p{stdout_, POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0 && read(stdout_, &c, 1) == 1) line += c;
    if (line.rfind(prefix, 0) != 0) return 0;
    return static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
  }

  pid_t pid_ = -1;
  int stdout_ = -1;
  uint16_t port_ = 0;
  // Set once the exit status has been collected; the destructor then leaves the pid alone.
  bool exited_ = false;
};

TEST(MatchmakerProgram, ServesTheClientAndStopsOnSigterm) {
  MatchmakerProcess program;
  ASSERT_NE(program.port(), 0) << "the program did not report its port";
  // The endpoint is built from the reported port, since the program itself was told to take any
  // free one.
  MatchmakingClient client({"127.0.0.1:" + std::to_string(program.port()), 2.0, 5.0});

  std::optional<MatchmakingAnswer<CreatedMatch>> created;
  client.CreateMatch({"e2e", 4, true, "door", "", 7777}, [&](const auto& a) { created = a; });
  ASSERT_TRUE(PollUntil(client, [&] { return created.has_value(); }));
  ASSERT_TRUE(created->success) << created->error;

  std::optional<MatchmakingAnswer<std::vector<MatchInfo>>> listed;
  client.ListMatches({}, [&](const auto& a) { listed = a; });
  ASSERT_TRUE(PollUntil(client, [&] { return listed.has_value(); }));
  ASSERT_EQ(listed->value.size(), 1u);
  EXPECT_EQ(listed->value[0].name, "e2e");
  EXPECT_TRUE(listed->value[0].isPrivate);

  std::optional<MatchmakingAnswer<JoinInfo>> joined;
  client.JoinMatch(created->value.id, "door", [&](const auto& a) { joined = a; });
  ASSERT_TRUE(PollUntil(client, [&] { return joined.has_value(); }));
  ASSERT_TRUE(joined->success) << joined->error;
  EXPECT_EQ(joined->value.address, "127.0.0.1");  // asked from loopback with no address given
  EXPECT_EQ(joined->value.port, 7777);

  std::optional<MatchmakingAnswer<NoValue>> destroyed;
  client.DestroyMatch(created->value.id, created->value.token, [&](const auto& a) { destroyed = a; });
  ASSERT_TRUE(PollUntil(client, [&] { return destroyed.has_value(); }));
  EXPECT_TRUE(destroyed->success) << destroyed->error;

  // By now the client has its answers, so this checks an orderly stop: SIGTERM has to lead to exit
  // status 0.
  EXPECT_EQ(program.Terminate(), 0);
}

TEST(MatchmakerProgram, LimitsComeFromItsFlags) {
  MatchmakerProcess program({"--creates-per-address", "1", "--request-timeout", "2.5"});
  ASSERT_NE(program.port(), 0) << "the program did not report its port";
  MatchmakingClient client({"127.0.0.1:" + std::to_string(program.port()), 2.0, 5.0});
  std::vector<MatchmakingAnswer<CreatedMatch>> answers;
  // Both creates go out before either is answered. Which one reaches the service first is open, so
  // the check below accepts 201 and 429 in either order.
  for (int i = 0; i < 2; ++i) client.CreateMatch({"m", 2, true, "", "", 7777}, [&](const auto& a) { answers.push_back(a); });
  ASSERT_TRUE(PollUntil(client, [&] { return answers.size() == 2; }));
  const int statuses[] = {answers[0].status, answers[1].status};
  EXPECT_TRUE((statuses[0] == 201 && statuses[1] == 429) || (statuses[0] == 429 && statuses[1] == 201));
  EXPECT_EQ(program.Terminate(), 0);
}

TEST(MatchmakerProgram, RefusesBadFlags) {
  // In turn: not a number, zero, negative, trailing characters, a missing value and an unknown
  // flag.
  const std::vector<std::vector<std::string>> cases = {
      {"--request-timeout", "soon"}, {"--workers", "0"}, {"--max-body-bytes", "-1"},
      {"--guesses-per-match", "5x"}, {"--idle-timeout"},  {"--no-such-flag", "1"},
  };
  for (const auto& flags : cases) {
    SCOPED_TRACE(flags[0]);
    MatchmakerProcess program(flags);
    // Port 0 means that the program quit without announcing a port, so flags are checked before it
    // reports that it is listening.
    EXPECT_EQ(program.port(), 0);
    EXPECT_EQ(program.WaitForExit(), 2);
  }
}

}  // namespace
}  // namespace norvo
