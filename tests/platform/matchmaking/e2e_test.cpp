// The real norvo-matchmaker program on a free loopback port, driven by the client; several of
// them on one redis-server the test starts.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "../../support/redis_process.h"
#include "raw_http.h"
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
  explicit MatchmakerProcess(std::vector<std::string> flags = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<const char*> argv = {NORVO_MATCHMAKER_PATH, "--listen", "127.0.0.1:0"};
    for (const std::string& f : flags) argv.push_back(f.c_str());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    stdout_ = out[0];
    port_ = ReadPort();
  }
  ~MatchmakerProcess() {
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
  // Ends it at once, as a crash or a lost machine would.
  void Kill() {
    kill(pid_, SIGKILL);
    WaitForExit();
  }
  // Its exit status once it ends on its own (-1 when it has not within ten seconds).
  int WaitForExit() {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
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

// The ids of every match `port` lists, all pages.
std::set<uint64_t> ListedIds(uint16_t port) {
  std::set<uint64_t> ids;
  for (int page = 0;; ++page) {
    const testing::RawReply r = testing::Ask(port, "127.0.0.1", "GET", "/v1/matches?size=100&page=" + std::to_string(page));
    const nlohmann::json body = nlohmann::json::parse(r.body, nullptr, false);
    if (r.status != 200 || !body.contains("matches") || body["matches"].empty()) return ids;
    for (const auto& m : body["matches"]) ids.insert(m["id"].get<uint64_t>());
  }
}

TEST(MatchmakerProgram, ThreeInstancesOnOneRedisServeTheSameMatches) {
  testing::RedisProcess redis;
  ASSERT_TRUE(redis.running()) << "redis-server did not start";
  std::vector<std::unique_ptr<MatchmakerProcess>> instances;
  std::vector<uint16_t> ports;
  for (int i = 0; i < 3; ++i) {
    instances.push_back(std::make_unique<MatchmakerProcess>(std::vector<std::string>{
        "--store", redis.url(), "--creates-per-address", "100000", "--matches-per-address", "100000"}));
    ASSERT_NE(instances.back()->port(), 0) << "instance " << i << " did not report its port";
    ports.push_back(instances.back()->port());
  }
  using testing::Ask;
  using nlohmann::json;

  // Created on one, listed and joined on the others, also where a listing was read before.
  EXPECT_TRUE(ListedIds(ports[1]).empty());
  const testing::RawReply created = Ask(ports[0], "127.0.0.1", "POST", "/v1/matches",
                                        R"({"name":"shared","size":4,"password":"door","address":"10.0.0.9","port":7777})");
  ASSERT_EQ(created.status, 201) << created.body;
  const uint64_t id = json::parse(created.body)["id"];
  const std::string token = json::parse(created.body)["token"];
  EXPECT_EQ(ListedIds(ports[1]), std::set<uint64_t>{id});
  EXPECT_EQ(Ask(ports[2], "127.0.0.1", "POST", "/v1/matches/" + std::to_string(id) + "/join", R"({"password":"door"})").body,
            R"({"address":"10.0.0.9","port":7777})");
  EXPECT_EQ(Ask(ports[1], "127.0.0.1", "POST", "/v1/matches/" + std::to_string(id) + "/join", R"({"password":"dour"})").status,
            403);
  EXPECT_EQ(Ask(ports[2], "127.0.0.1", "POST", "/v1/matches/" + std::to_string(id) + "/heartbeat",
                json{{"token", token}, {"current", 3}}.dump())
                .status,
            204);
  EXPECT_EQ(json::parse(Ask(ports[1], "127.0.0.1", "GET", "/v1/matches").body)["matches"][0]["current"], 3);

  // Hosts create matches on all three while the first is killed: every match an instance
  // answered for is still there. A create cut off by the kill may or may not have been stored.
  std::atomic<bool> stop{false};
  std::atomic<size_t> unanswered{0};
  std::vector<std::vector<uint64_t>> made(4);
  std::vector<std::thread> hosts;
  for (size_t h = 0; h < made.size(); ++h) {
    hosts.emplace_back([&, h] {
      for (size_t n = 0; !stop && made[h].size() < 40; ++n) {
        const testing::RawReply r =
            Ask(ports[n % ports.size()], "127.0.0.1", "POST", "/v1/matches", R"({"name":"load","size":2,"port":7000})");
        if (r.status == 201) made[h].push_back(json::parse(r.body)["id"]);
        else if (r.status == 0) ++unanswered;
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  instances[0]->Kill();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  for (std::thread& t : hosts) t.join();
  std::set<uint64_t> expected{id};
  for (const auto& ids : made) expected.insert(ids.begin(), ids.end());
  EXPECT_GT(expected.size(), 10u) << "the load made too few matches to prove anything";
  const std::set<uint64_t> listed = ListedIds(ports[1]);
  EXPECT_TRUE(std::includes(listed.begin(), listed.end(), expected.begin(), expected.end()));
  EXPECT_LE(listed.size(), expected.size() + unanswered);
  EXPECT_EQ(ListedIds(ports[2]), listed);

  // Redis away: the error body with 503. Back (with its append-only file): service again.
  redis.Stop();
  const testing::RawReply down = Ask(ports[1], "127.0.0.1", "GET", "/v1/matches");
  EXPECT_EQ(down.status, 503);
  EXPECT_TRUE(json::parse(down.body, nullptr, false)["error"].is_string()) << down.body;
  ASSERT_TRUE(redis.Start());
  // Each instance tries Redis again at most every 100 ms, so each comes back on its own time.
  for (uint16_t port : {ports[1], ports[2]}) {
    EXPECT_TRUE(testing::PollUntilTrue([&] { return Ask(port, "127.0.0.1", "GET", "/v1/matches").status == 200; }));
  }
  EXPECT_EQ(ListedIds(ports[1]), listed);
  EXPECT_EQ(instances[1]->Terminate(), 0);
  EXPECT_EQ(instances[2]->Terminate(), 0);
}

TEST(MatchmakerProgram, RefusesBadFlags) {
  const std::vector<std::vector<std::string>> cases = {
      {"--request-timeout", "soon"}, {"--workers", "0"}, {"--max-body-bytes", "-1"},
      {"--guesses-per-match", "5x"}, {"--idle-timeout"},  {"--no-such-flag", "1"},
      {"--store", "redis://nowhere"}, {"--store", "disk"},
  };
  for (const auto& flags : cases) {
    SCOPED_TRACE(flags[0]);
    MatchmakerProcess program(flags);
    EXPECT_EQ(program.port(), 0);
    EXPECT_EQ(program.WaitForExit(), 2);
  }
}

}  // namespace
}  // namespace norvo
