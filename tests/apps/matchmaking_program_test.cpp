// Match-making between real processes on loopback: the service, a dedicated server with a
// private match and a host with a public one; players list them, are refused with a wrong
// password, join with the right one, and a match leaves the list when its host stops.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "../support/free_port.h"
#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"
#include "platform/matchmaking/matchmaking_client.h"

namespace norvo::testing {
namespace {

// The names the service lists, asked the way the game asks.
std::set<std::string> Listed(MatchmakingClient& service) {
  // One of the matches under test is private, so the request asks for private ones too.
  ListMatchesRequest request;
  request.includePrivate = true;
  std::optional<std::set<std::string>> names;
  service.ListMatches(request, [&](const MatchmakingAnswer<std::vector<MatchInfo>>& a) {
    // Set before the names are added, so an empty list also ends the wait below; the tests compare
    // against an empty set once both matches are gone.
    names.emplace();
    for (const MatchInfo& m : a.value) names->insert(m.name);
  });
  // The answer comes through the callback, so the client is polled until the callback has filled
  // the optional.
  while (!names) {
    service.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return *names;
}

// True once the service lists exactly `names`, false when it still does not after `seconds`.
bool ListsSoon(MatchmakingClient& service, const std::set<std::string>& names, double seconds) {
  // The limit is checked before each question, not during one, so the last answer may arrive a
  // little after it.
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < until) {
    // The whole sets are compared, so a match too many fails just as a missing one does.
    if (Listed(service) == names) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return false;
}

// Gives each test its own match-making service. Port 0 lets the system pick a free port, which
// SetUp reads back from the service's output and puts into the endpoint that the test's other
// programs are started with.
class MatchmakingProgram : public ::testing::Test {
 protected:
  // Declared before the service, whose output file lies under its path: members are built in this
  // order and destroyed in reverse, so the service goes first.
  TestData data;
  BackgroundProgram service{AppProgram("norvo-matchmaker"), "--listen 127.0.0.1:0", data.path("service.out"), 90};
  std::string endpoint;

  void SetUp() override {
    const std::string port = service.WaitFor("listening on 127\\.0\\.0\\.1:([0-9]+)", 15);
    // Without the port there is no endpoint to use, so the test stops here and shows what the
    // service printed.
    ASSERT_FALSE(port.empty()) << service.out();
    endpoint = "127.0.0.1:" + port;
  }

  ProgramRun Norvo(const std::string& name, const std::string& args) {
    // The name picks the preference store, so runs that overlap must be given different names.
    return RunNorvo("--headless --matchmaker " + endpoint + " --prefs " + data.path(name + ".db") + " " + args);
  }
};

TEST_F(MatchmakingProgram, ListRefuseJoinAndForgetTwoMatches) {
  ASSERT_TRUE(ChoosePracticeLevel(data.path("host.db")));
  BackgroundProgram server(AppProgram("norvo-server"),
                           "--listen 127.0.0.1:" + std::to_string(FreeLoopbackPort()) + " --online http://" + endpoint +
                               " --room locked --password sesame --prefs " + data.path("server.db"),
                           data.path("server.out"), 60);
  BackgroundProgram host(NorvoProgram(),
                         "--headless --host-online --matchmaker " + endpoint + " --room open --port " + std::to_string(FreeLoopbackPort()) + " --prefs " +
                             data.path("host.db"),
                         data.path("host.out"), 60);
  MatchmakingClient service({endpoint});
  ASSERT_TRUE(ListsSoon(service, {"locked", "open"}, 20)) << server.out() << host.out();

  const ProgramRun rooms = Norvo("rooms", "--seconds 2 --rooms");
  EXPECT_EQ(rooms.code, 0) << rooms.out;
  EXPECT_NE(rooms.out.find("Server lists "), std::string::npos) << rooms.out;
  // The host counts as a player from the start; the dedicated server has none of its own.
  EXPECT_NE(rooms.out.find("Game locked 0/16 (Private)True"), std::string::npos) << rooms.out;
  EXPECT_NE(rooms.out.find("Game open 1/4 (Private)False"), std::string::npos) << rooms.out;

  const ProgramRun refused = Norvo("refused", "--seconds 3 --trace screen --join-room locked --password guessed");
  EXPECT_EQ(refused.code, 0) << refused.out;
  ExpectInOrder(refused.out, {"Need password", "Access with Password", "Connecting success False", "Unable to connect",
                              "screen Unable to connect: wrong password for this room. [Retry] [Back]"});
  EXPECT_EQ(refused.out.find("Connected!"), std::string::npos) << refused.out;
  EXPECT_EQ(refused.out.find("scene wastefield"), std::string::npos) << refused.out;

  auto intoOpen = std::async(std::launch::async, [&] { return Norvo("open", "--seconds 6 --trace position --join-room open"); });
  const ProgramRun joined = Norvo("joined", "--seconds 6 --trace position --join-room locked --password sesame");
  const ProgramRun openJoined = intoOpen.get();
  EXPECT_EQ(joined.code, 0) << joined.out;
  ExpectInOrder(joined.out, {"Need password", "Access with Password", "Connecting success True", "Connected!",
                             "Received server info Client 127.0.0.1", "scene wastefield", "position "});
  EXPECT_EQ(openJoined.code, 0) << openJoined.out;
  ExpectInOrder(openJoined.out, {"Connecting to matchMaker", "Connecting success True", "Connected!",
                                 "scene wastefield", "position "});
  for (const ProgramRun* r : {&rooms, &refused, &joined})
    EXPECT_EQ(r->out.find("sesame"), std::string::npos) << "the password is never shown:\n" << r->out;
  EXPECT_EQ(refused.out.find("guessed"), std::string::npos) << refused.out;

  EXPECT_EQ(server.Stop(), 0);
  ASSERT_TRUE(ListsSoon(service, {"open"}, 5)) << "the stopped server's match stays listed";
  EXPECT_EQ(host.Stop(), 0);
  ASSERT_TRUE(ListsSoon(service, {}, 5)) << "the stopped host's match stays listed";
  const ProgramRun none = Norvo("none", "--seconds 2 --rooms");
  EXPECT_NE(none.out.find("No matches in requested room!"), std::string::npos) << none.out;

  ExpectInOrder(server.out(), {"Host game Max16", "On Match created!! True", "Spawn player Net ID"});
  ExpectInOrder(host.out(), {"Host Game Online", "Host game Max4", "On Match created!! True", "On Start Host",
                             "Game is begin..", "Spawn player Net ID"});
  EXPECT_EQ(server.out().find("sesame"), std::string::npos) << server.out();
}

// No match is registered with this test's service, so the name cannot be found.
TEST_F(MatchmakingProgram, AMissingRoomIsSaidAndNothingJoins) {
  const ProgramRun r = Norvo("nobody", "--seconds 2 --join-room nowhere");
  EXPECT_NE(r.out.find("No match named \"nowhere\" on the match-making service"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Connected!"), std::string::npos) << r.out;
}

// Each string is one command line to refuse: values that are missing, malformed or too long (a
// name of 65 characters), and flags that do not go together.
TEST(MatchmakingFlags, BadValuesAreRefused) {
  const std::string longName(65, 'n');
  for (const std::string& args : std::vector<std::string>{"--matchmaker", "--matchmaker nowhere", "--matchmaker 127.0.0.1:0", "--matchmaker ftp://127.0.0.1:80",
        "--join-room", "--join-room " + longName, "--rooms --host", "--join-room a --connect 127.0.0.1",
        "--host-online --room " + longName, "--room a --host", "--password p --rooms", "--host-online --password"}) {
    // The frame limit keeps a run short should its flags be accepted by mistake.
    const ProgramRun r = RunNorvo("--headless --frames 1 " + args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("norvo: "), std::string::npos) << args << "\n" << r.out;
  }
}

}  // namespace
}  // namespace norvo::testing
