// A client whose host goes away in the middle of the level is told so and keeps running until
// the player leaves; it never falls back to the menu by itself or stops answering.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "../support/free_port.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(HostLeft, TheClientIsToldOverTheLevelAndRunsOn) {
  TestData data;
  const std::string port = std::to_string(FreeLoopbackPort());
  auto host = std::async(std::launch::async, [&] {
    return RunNorvo("--headless --seconds 5 --host --port " + port + " --prefs " + data.path("host.db"));
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const ProgramRun client =
      RunNorvo("--headless --seconds 9 --connect 127.0.0.1:" + port + " --prefs " + data.path("client.db"));
  const ProgramRun served = host.get();
  EXPECT_EQ(served.code, 0) << served.out;
  EXPECT_EQ(client.code, 0) << client.out;
  ExpectInOrder(client.out, {"Received server info Client 127.0.0.1", "scene wastefield", "Lost the connection to the host"});
  EXPECT_EQ(client.out.find("scene mainmenu", client.out.find("Lost the connection")), std::string::npos)
      << "the player goes back to the menu from the page, not before:\n" << client.out;
}

}  // namespace
}  // namespace norvo::testing
