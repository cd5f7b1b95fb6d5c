// What a player reads when a game cannot be had, between real processes on loopback: each failure
// is put on the screen with the way on (read back from the interface by --trace screen) and has
// its log line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "../support/free_port.h"
#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct FailuresProgram : ::testing::Test {
  TestData data;
  const std::string port = std::to_string(FreeLoopbackPort());

  void SetUp() override { ASSERT_TRUE(ChoosePracticeLevel(data.path("host.db"))); }

  ProgramRun Norvo(const std::string& name, const std::string& args) {
    return RunNorvo("--headless --trace screen --prefs " + data.path(name + ".db") + " " + args);
  }
  // A game running in the background, its output in <name>.out.
  std::unique_ptr<BackgroundProgram> Background(const std::string& name, const std::string& args, int seconds = 40,
                                                const std::string& program = NorvoProgram()) {
    return std::make_unique<BackgroundProgram>(program, args + " --prefs " + data.path(name + ".db"),
                                               data.path(name + ".out"), seconds);
  }
};

TEST_F(FailuresProgram, NothingAnsweringTheAddressIsSaidWithIt) {
  const ProgramRun r = Norvo("alone", "--seconds 8 --connect 127.0.0.1:" + port);
  ExpectInOrder(r.out, {"Cient error : 2", "warning: Could not connect to 127.0.0.1:" + port,
                        "screen Could not connect to 127.0.0.1:" + port + ": nothing answered there. Check the "
                        "address and port, and that the game is being hosted. [Retry] [Back]"});
}

TEST_F(FailuresProgram, APortInUseIsSaidAndNothingIsHosted) {
  const int held = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  const ProgramRun r = Norvo("host", "--fixed-dt 0.02 --seconds 2 --host --port " + port);
  close(held);
  ExpectInOrder(r.out, {"warning: Could not host: port " + port + " is in use",
                        "screen Could not host the game: port " + port + " is already in use on this computer "
                        "(another game may be hosting there). Choose another port. [OK]"});
  EXPECT_EQ(r.out.find("On Start Host"), std::string::npos) << r.out;
}

TEST_F(FailuresProgram, AnUnreachableServiceIsSaidWithItsAddress) {
  const std::string service = "127.0.0.1:" + std::to_string(FreeLoopbackPort(SOCK_STREAM));
  const ProgramRun r = Norvo("rooms", "--seconds 3 --rooms --matchmaker " + service);
  ExpectInOrder(r.out, {"Couldn't connect to match maker",
                        "warning: The match-making service at " + service + " cannot be reached",
                        "screen Could not list the rooms: the match-making service at " + service +
                            " cannot be reached. Check its address in Settings. [OK]"});
}

TEST_F(FailuresProgram, AFullGameSaysSoAndLoadsNothing) {
  auto server = Background("server", "--listen 127.0.0.1:" + port + " --max-players 1", 40, AppProgram("norvo-server"));
  auto first = Background("first", "--headless --seconds 20 --connect 127.0.0.1:" + port);
  ASSERT_FALSE(server->WaitFor("(Spawn player Net ID)", 20).empty()) << server->out() << first->out();
  const ProgramRun late = Norvo("late", "--seconds 4 --connect 127.0.0.1:" + port);
  ExpectInOrder(late.out, {"warning: The game is full",
                           "screen The game is full. Try again later or join another game. [Retry] [Back]"});
  EXPECT_EQ(late.out.find("scene wastefield"), std::string::npos) << late.out;
  EXPECT_NE(server->out().find("refused: the game is full"), std::string::npos) << server->out();
}

// In the lobby the menu says it; in a level the display's pop-up says it, over the level, with the
// way back to the menu.
TEST_F(FailuresProgram, TheHostLeavingIsToldFromTheLobbyAndFromTheLevel) {
  for (const char* where : {"--lobby", ""}) {
    SCOPED_TRACE(*where ? "in the lobby" : "in the level");
    auto host = Background("host", "--headless --host --port " + port + " " + where);
    ASSERT_FALSE(host->WaitFor("(On Start Host)", 20).empty()) << host->out();
    auto client = Background("client", "--headless --trace screen --seconds 30 --connect 127.0.0.1:" + port);
    const char* arrived = *where ? "(Received server info Client)" : "(position|Spawn player)";
    ASSERT_FALSE(client->WaitFor(*where ? arrived : "(scene wastefield)", 20).empty()) << client->out();
    host->Stop();
    const char* told = *where ? "(screen The host left the game\\. \\[OK\\])"
                              : "(screen The host left the game\\. \\[Back to menu\\])";
    ASSERT_FALSE(client->WaitFor(told, 10).empty()) << client->out();
    ExpectInOrder(client->out(), {"warning: The host left the game"});
    if (!*where) {
      EXPECT_EQ(client->out().find("scene mainmenu", client->out().find("scene wastefield")), std::string::npos)
          << "the player stays in the level until the pop-up's button:\n" << client->out();
    }
  }
}

// A host that vanishes without a word: the link times out.
TEST_F(FailuresProgram, AHostThatVanishesIsALostConnection) {
  auto host = Background("host", "-s KILL 8 " + NorvoProgram() + " --headless --host --lobby --port " + port, 40,
                         "timeout");
  ASSERT_FALSE(host->WaitFor("(On Start Host)", 20).empty()) << host->out();
  auto client = Background("client", "--headless --trace screen --seconds 40 --connect 127.0.0.1:" + port);
  ASSERT_FALSE(client->WaitFor("(Received server info Client)", 20).empty()) << client->out();
  ASSERT_FALSE(client->WaitFor("(screen The connection to the host was lost\\. \\[OK\\])", 30).empty())
      << client->out();
}

}  // namespace
}  // namespace norvo::testing
