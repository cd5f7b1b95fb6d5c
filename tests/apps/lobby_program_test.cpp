// The lobby between real processes over UDP on loopback: a host waiting in its lobby and a client
// that joins and clicks Ready print the same rows, each time they change.
#include <gtest/gtest.h>

#include <string>

#include "../support/free_port.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(LobbyProgram, AHostsLobbyAndAClientsShowTheSameRows) {
  TestData data;
  const std::string port = std::to_string(FreeLoopbackPort());
  // The client's Ready button in a 1280x720 window, clicked once it is in the lobby.
  data.write("ready.txt", "2.5 click 900 550\n");
  BackgroundProgram host(NorvoProgram(),
                         "--headless --seconds 30 --host --lobby --port " + port + " --trace lobby --prefs " +
                             data.path("host.db"),
                         data.path("host.txt"), 60);
  ASSERT_NE(host.WaitFor("lobby 1 Ready\n", 20), "") << host.out();
  const ProgramRun client = RunNorvo("--headless --size 1280x720 --seconds 5 --connect 127.0.0.1:" + port +
                                     " --trace lobby --input " + data.path("ready.txt") + " --prefs " + data.path("client.db"));
  EXPECT_EQ(client.code, 0) << client.out;
  ExpectInOrder(client.out, {"Received server info Client 127.0.0.1", "lobby 1 Ready | 2 Waiting",
                             "lobby 1 Ready | 2 Ready"});
  ASSERT_NE(host.WaitFor("lobby 1 Ready\n(.|\n)*lobby 1 Ready\n", 10), "") << "the client's row goes when it quits";
  host.Stop();
  const std::string served = host.out();
  ExpectInOrder(served, {"On Start Host", "lobby 1 Ready", "lobby 1 Ready | 2 Waiting", "lobby 1 Ready | 2 Ready",
                         "On server disconnect", "lobby 1 Ready"});
  EXPECT_EQ(served.find("scene ashvale"), std::string::npos) << "--lobby waits for the Start button";
}

}  // namespace
}  // namespace norvo::testing
