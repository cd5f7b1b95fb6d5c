// Network games between real processes over UDP on loopback: a host and two clients, and a
// dedicated server and two clients. Each process has its own store and the game its own port.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "../support/free_port.h"
#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

// Two clients that join `port` a moment after the server came up, and stay five seconds (a loaded machine takes a while to bring a client into the level).
std::vector<ProgramRun> TwoClients(const TestData& data, int port) {
  std::vector<std::future<ProgramRun>> clients;
  for (const char* name : {"a", "b"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    clients.push_back(std::async(std::launch::async, [&data, port, name] {
      return RunNorvo("--headless --seconds 5 --connect 127.0.0.1:" + std::to_string(port) + " --prefs " +
                                     data.path(std::string(name) + ".db"));
    }));
  }
  std::vector<ProgramRun> out;
  for (auto& c : clients) out.push_back(c.get());
  return out;
}

// The exit code shows that the client ended normally, the ordered lines that it got from the
// connection to the level.
void ExpectAClientsJoin(const ProgramRun& client) {
  EXPECT_EQ(client.code, 0) << client.out;
  ExpectInOrder(client.out, {"Connect Game", "Connecting to IP : 127.0.0.1", "Received server info Client 127.0.0.1",
                             "scene wastefield"});
}

TEST(NetworkProgram, AHostAndTwoClientsOverUdp) {
  TestData data;
  ASSERT_TRUE(ChoosePracticeLevel(data.path("host.db")));
  const int port = FreeLoopbackPort();
  auto host = std::async(std::launch::async, [&] {
    return RunNorvo("--headless --seconds 14 --host --port " + std::to_string(port) + " --prefs " + data.path("host.db"));
  });
  const std::vector<ProgramRun> clients = TwoClients(data, port);
  const ProgramRun served = host.get();
  EXPECT_EQ(served.code, 0) << served.out;
  ExpectInOrder(served.out, {"Host Game", "On Start Host", "Received server info Hosting localhost", "Host game Max4",
                             "On Lobby server create lobby player", "scene wastefield", "Game is begin..",
                             "has connect to the server", "Spawn player Net ID", "On server disconnect"});
  // The host's own player and the two clients, each told and spawned once; the clients leave.
  EXPECT_EQ(Count(served.out, "has connect to the server"), 3) << served.out;
  EXPECT_EQ(Count(served.out, "Spawn player Net ID"), 3);
  EXPECT_EQ(Count(served.out, "On server disconnect"), 2);
  for (const ProgramRun& c : clients) ExpectAClientsJoin(c);
}

TEST(NetworkProgram, ADedicatedServerAndTwoClientsOverUdp) {
  TestData data;
  const int port = FreeLoopbackPort();
  const std::string listen = "127.0.0.1:" + std::to_string(port);
  auto server = std::async(std::launch::async, [&] {
    return RunProgram(AppProgram("norvo-server"), "--seconds 14 --listen " + listen + " --prefs " + data.path("server.db"));
  });
  const std::vector<ProgramRun> clients = TwoClients(data, port);
  const ProgramRun served = server.get();
  EXPECT_EQ(served.code, 0) << served.out;
  ExpectInOrder(served.out, {"Host game Max16", "norvo-server listening on " + listen,
                             "has connect to the server", "Spawn player Net ID", "On server disconnect"});
  EXPECT_EQ(Count(served.out, "has connect to the server"), 2) << served.out;
  EXPECT_EQ(Count(served.out, "Spawn player Net ID"), 2);
  EXPECT_EQ(Count(served.out, "On server disconnect"), 2);
  EXPECT_EQ(served.out.find("On Start Host"), std::string::npos) << "no player of its own";
  for (const ProgramRun& c : clients) ExpectAClientsJoin(c);
}

// One bad address, one number out of range, one bad service address and one unknown flag; each
// must end with code 2 and a message that starts with the program's name.
TEST(NetworkProgram, TheServersBadFlagsAreRefused) {
  for (const char* args : {"--listen nowhere", "--max-players 0", "--online x", "--frobnicate"}) {
    const ProgramRun r = RunProgram(AppProgram("norvo-server"), args);
    EXPECT_EQ(r.code, 2) << args << "\n" << r.out;
    EXPECT_NE(r.out.find("norvo-server: "), std::string::npos) << r.out;
  }
}

}  // namespace
}  // namespace norvo::testing
