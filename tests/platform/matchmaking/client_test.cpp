// The client against the real service in-process, and against services that cannot answer.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>

#include "platform/matchmaking/matchmaking_server.h"
#include "wait.h"

namespace norvo {
namespace {

using testing::PollUntil;

// Keeps one answer and the thread that delivered it. The callback from Take() holds a pointer to
// the slot, so the slot must stay where it is until its answer has arrived. A second answer would
// overwrite the first.
template <typename T>
struct Slot {
  std::optional<MatchmakingAnswer<T>> answer;
  std::thread::id thread;
  MatchmakingClient::Callback<T> Take() {
    return [this](const MatchmakingAnswer<T>& a) {
      answer = a;
      thread = std::this_thread::get_id();
    };
  }
};

// Waits for one answer and returns it.
template <typename T>
MatchmakingAnswer<T> Await(MatchmakingClient& client, Slot<T>& slot) {
  // Answers are delivered only while the client is polled, so simply sleeping here would never
  // fill the slot.
  EXPECT_TRUE(PollUntil(client, [&] { return slot.answer.has_value(); }));
  // After a timeout the expectation above has failed, and a default answer lets the test go on
  // without reading an empty optional.
  return slot.answer.value_or(MatchmakingAnswer<T>{});
}

// A real service on a port the system picks (port 0), with a client pointed at the port it got.
// The client is declared after the server and so is destroyed before it.
class ClientAgainstService : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.Start("127.0.0.1", 0));
    client = std::make_unique<MatchmakingClient>(
        MatchmakingClientSettings{"127.0.0.1:" + std::to_string(server.port()), 2.0, 5.0});
  }
  MatchmakingServer server;
  std::unique_ptr<MatchmakingClient> client;
};

TEST_F(ClientAgainstService, HostsListsJoinsBeatsAndDestroys) {
  Slot<CreatedMatch> created;
  client->CreateMatch({"Desert run", 6, true, "pw", "192.168.1.20", 7777}, created.Take());
  EXPECT_EQ(client->pending(), 1);
  // Long enough for a local service to have answered, so an empty slot shows that the answer is
  // being held back.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(created.answer) << "answers wait for Poll()";
  const auto c = Await(*client, created);
  ASSERT_TRUE(c.success) << c.error;
  EXPECT_EQ(c.status, 201);
  // The callback ran inside Poll() on the test's thread and not on a thread of the client, so
  // callers need no locks of their own.
  EXPECT_EQ(created.thread, std::this_thread::get_id());
  EXPECT_EQ(client->pending(), 0);

  Slot<NoValue> beat;
  // Reports 2 players; the listing further down must show that number as `current`.
  client->SendHeartbeat(c.value.id, c.value.token, 2, beat.Take());
  ASSERT_TRUE(Await(*client, beat).success);

  Slot<std::vector<MatchInfo>> list;
  // The filter is in lower case and the match is called "Desert run": letter case must not matter.
  client->ListMatches({0, 50, "desert", true}, list.Take());
  const auto l = Await(*client, list);
  ASSERT_TRUE(l.success) << l.error;
  ASSERT_EQ(l.value.size(), 1u);
  EXPECT_EQ(l.value[0].id, c.value.id);
  EXPECT_EQ(l.value[0].name, "Desert run");
  EXPECT_EQ(l.value[0].current, 2);
  EXPECT_EQ(l.value[0].max, 6);
  EXPECT_TRUE(l.value[0].isPrivate);

  Slot<JoinInfo> wrong, right;
  // Both joins are under way at once. Waiting for the first may also deliver the second, which is
  // why they have separate slots.
  client->JoinMatch(c.value.id, "nope", wrong.Take());
  client->JoinMatch(c.value.id, "pw", right.Take());
  const auto w = Await(*client, wrong);
  EXPECT_FALSE(w.success);
  EXPECT_EQ(w.status, 403);
  EXPECT_EQ(w.error, "forbidden");
  const auto r = Await(*client, right);
  ASSERT_TRUE(r.success) << r.error;
  EXPECT_EQ(r.value.address, "192.168.1.20");
  EXPECT_EQ(r.value.port, 7777);

  Slot<NoValue> badDestroy, destroy;
  // A refused destroy must leave the match in place; the one after it, with the real token, can
  // succeed only if it did.
  client->DestroyMatch(c.value.id, "not-the-token", badDestroy.Take());
  EXPECT_EQ(Await(*client, badDestroy).status, 403);
  client->DestroyMatch(c.value.id, c.value.token, destroy.Take());
  EXPECT_TRUE(Await(*client, destroy).success);

  Slot<std::vector<MatchInfo>> after;
  client->ListMatches({}, after.Take());
  EXPECT_TRUE(Await(*client, after).value.empty());
}

TEST_F(ClientAgainstService, ServiceRefusalCarriesItsReason) {
  Slot<CreatedMatch> created;
  client->CreateMatch({"", 4, true, "", "", 7777}, created.Take());
  const auto c = Await(*client, created);
  EXPECT_FALSE(c.success);
  EXPECT_EQ(c.status, 400);
  // The service's own text has to come through, naming the field it objected to, and not just the
  // status.
  EXPECT_NE(c.error.find("name"), std::string::npos);
}

// A port with a listening socket that never accepts: connections land in the backlog and no
// answer ever comes.
class SilentService {
 public:
  // Binds to port 0 and asks the system which port it chose. `port_` stays 0 when any step fails,
  // which a test can check before using it.
  SilentService() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), len) == 0 && listen(fd_, 16) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
      port_ = ntohs(a.sin_port);
    }
  }
  ~SilentService() { close(fd_); }
  uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// Returns a port that was free a moment ago and has no listener once the probe is destroyed, so
// connecting to it is refused at once and does not have to time out.
uint16_t ClosedPort() {
  MatchmakingServer probe;
  EXPECT_TRUE(probe.Start("127.0.0.1", 0));
  return probe.port();  // closed again when `probe` goes
}

TEST(ClientWithoutService, UnreachableEndpointAnswersWithFailure) {
  MatchmakingClient client({"127.0.0.1:" + std::to_string(ClosedPort()), 1.0, 1.0});
  Slot<std::vector<MatchInfo>> list;
  Slot<CreatedMatch> created;
  Slot<JoinInfo> join;
  client.ListMatches({}, list.Take());
  client.CreateMatch({"x", 4, true, "", "", 7777}, created.Take());
  client.JoinMatch(1, "", join.Take());
  // Status 0 stands for no HTTP answer at all, unlike a refusal by the service, which carries its
  // own status such as 403.
  for (int status : {Await(client, list).status, Await(client, created).status, Await(client, join).status}) {
    EXPECT_EQ(status, 0);
  }
  EXPECT_FALSE(list.answer->success);
  EXPECT_NE(list.answer->error.find("unreachable"), std::string::npos) << list.answer->error;
}

TEST(ClientWithoutService, SilentServiceTimesOutWithoutBlockingTheCaller) {
  SilentService silent;
  ASSERT_NE(silent.port(), 0);
  MatchmakingClient client({"127.0.0.1:" + std::to_string(silent.port()), 0.3, 0.3});
  Slot<std::vector<MatchInfo>> list;
  client.ListMatches({}, list.Take());
  // The call came back while the request is still outstanding.
  EXPECT_EQ(client.Poll(), 0);
  EXPECT_EQ(client.pending(), 1);
  const auto a = Await(client, list);
  EXPECT_FALSE(a.success);
  EXPECT_EQ(a.status, 0);
  EXPECT_EQ(client.pending(), 0);
}

TEST(ClientWithoutService, MalformedEndpointAnswersWithFailure) {
  MatchmakingClient client({"no-port-here", 0.3, 0.3});
  Slot<NoValue> beat;
  // An endpoint without a port is reported through the callback like any other failure, not thrown
  // from the constructor or the call.
  client.SendHeartbeat(1, "t", 1, beat.Take());
  const auto a = Await(client, beat);
  EXPECT_FALSE(a.success);
  EXPECT_NE(a.error.find("endpoint"), std::string::npos);
}

TEST(ClientWithoutService, DestroyedClientDropsAnswersStillOnTheirWay) {
  SilentService silent;
  // Declared outside the block so that it outlives the client: a callback run during or after
  // destruction would still have a valid flag to set.
  bool called = false;
  {
    MatchmakingClient client({"127.0.0.1:" + std::to_string(silent.port()), 0.3, 0.3});
    client.JoinMatch(1, "", [&](const MatchmakingAnswer<JoinInfo>&) { called = true; });
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace norvo
