// Three processes over real UDP on loopback — a host and two clients — hit one target and agree
// on its HP. Each process bounds itself to 20 s.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Process {
  FILE* out = nullptr;
  std::string text;
  int status = -1;
  void finish() {
    char buf[256];
    while (std::fgets(buf, sizeof buf, out)) text += buf;
    status = pclose(out);
  }
};

TEST(NetPeerEndToEnd, AHostAndTwoClientsAgreeOnTheHPOfADamagedThing) {
  const std::string program = std::string(NORVO_BINARY_DIR) + "/tests/characters/norvo_net_peer";
  Process host;
  host.out = popen((program + " --host --clients 2").c_str(), "r");
  ASSERT_TRUE(host.out);
  char line[64] = {};
  ASSERT_TRUE(std::fgets(line, sizeof line, host.out));
  int port = 0;
  ASSERT_EQ(std::sscanf(line, "PORT %d", &port), 1) << line;
  ASSERT_GT(port, 0);
  std::vector<Process> clients(2);
  for (Process& c : clients) {
    c.out = popen((program + " --client " + std::to_string(port) + " --clients 2").c_str(), "r");
    ASSERT_TRUE(c.out);
  }
  for (Process& c : clients) c.finish();
  host.finish();
  EXPECT_EQ(host.status, 0);
  EXPECT_EQ(host.text, "HP 70\n");
  for (const Process& c : clients) {
    EXPECT_EQ(c.status, 0);
    EXPECT_EQ(c.text, "HP 70\n");
  }
}

}  // namespace
