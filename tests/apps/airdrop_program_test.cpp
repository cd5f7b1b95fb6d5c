// The drop airplane between real processes over UDP on loopback: a host and a client on the
// default level, whose match sends the airplane a few seconds in. Both players ride, jump, fall,
// open their parachutes and land, and the airplane is gone on both machines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../support/free_port.h"
#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

namespace fs = std::filesystem;

// The shipped data with the match's airplane sent `countdown` seconds after the level began.
std::string DataWithTheAirplane(const TestData& data, int countdown) {
  const fs::path dir = data.path("game");
  fs::copy(NORVO_SOURCE_DIR "/data", dir, fs::copy_options::recursive);
  const fs::path match = dir / "templates/network/match_manager.json";
  std::stringstream text;
  text << std::ifstream(match).rdbuf();
  const std::string before = text.str(), from = R"("CountdownToPlane": 10,)";
  const size_t at = before.find(from);
  EXPECT_NE(at, std::string::npos) << before;
  EXPECT_NE(before.find("templates/vehicles/airplane"), std::string::npos) << "the match sends the airplane";
  std::string after = before;
  if (at != std::string::npos) after.replace(at, from.size(), R"("CountdownToPlane": )" + std::to_string(countdown) + ",");
  std::ofstream(match) << after;
  return dir.string();
}

struct Jump {
  std::string id;
  float parachuteAfter = -1, landedAfter = -1, landedY = 1e9f;
};

// Each player's jump as one machine's drop trace tells it.
std::map<std::string, Jump> Jumps(const std::string& out) {
  std::map<std::string, Jump> jumps;
  std::istringstream lines(out);
  std::smatch m;
  static const std::regex jump(R"(^jump (\S+) )"), chute(R"(^parachute (\S+) ([0-9.]+) )"),
      landed(R"(^landed (\S+) ([0-9.]+) \S+ (-?[0-9.]+) )");
  for (std::string line; std::getline(lines, line);) {
    if (std::regex_search(line, m, jump)) jumps[m[1]].id = m[1];
    if (std::regex_search(line, m, chute)) jumps[m[1]].parachuteAfter = std::stof(m[2]);
    if (std::regex_search(line, m, landed)) {
      jumps[m[1]].landedAfter = std::stof(m[2]);
      jumps[m[1]].landedY = std::stof(m[3]);
    }
  }
  return jumps;
}

// The heights a run's position trace gives from the jump to the landing.
std::vector<float> FallHeights(const std::string& out) {
  std::vector<float> heights;
  std::istringstream lines(out);
  std::smatch m;
  static const std::regex position(R"(^position \S+ (-?[0-9.]+) )");
  bool falling = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("jump ", 0) == 0) falling = true;
    if (line.rfind("landed ", 0) == 0) break;
    if (falling && std::regex_search(line, m, position)) heights.push_back(std::stof(m[1]));
  }
  return heights;
}

TEST(AirdropProgram, OnePlayersFallIsFreeThenSlowUnderTheCanopyThenOnTheGround) {
  TestData data;
  // A match from the menu (a level opened on its own with --scene is played on foot).
  ASSERT_TRUE(ChoosePracticeLevel(data.path("p.db")));
  const ProgramRun r = RunNorvo("--headless --single --data " + DataWithTheAirplane(data, 3) +
                                " --fixed-dt 0.02 --seconds 35 --trace drop --trace position --prefs " +
                                data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  const std::map<std::string, Jump> jumps = Jumps(r.out);
  ASSERT_EQ(jumps.size(), 1u) << r.out;
  const std::string id = jumps.begin()->first;
  ExpectInOrder(r.out, {"Spawn plane", "airplane up", "jump " + id + " ", "airplane gone", "parachute " + id + " 5.0",
                        "landed " + id + " "});
  const std::vector<float> y = FallHeights(r.out);
  ASSERT_GE(y.size(), 10u) << r.out;
  // A line a second: the first second in free fall reaches 20 m/s, then 20 m a second until the
  // canopy opens 5 s after the jump, then 5 m a second down to the ground.
  for (size_t k = 1; k + 1 < 5; ++k) EXPECT_NEAR(y[k] - y[k + 1], 20, 0.01f) << k << ": " << r.out;
  for (size_t k = 6; k + 1 < y.size(); ++k) EXPECT_NEAR(y[k] - y[k + 1], 5, 0.01f) << k << ": " << r.out;
  EXPECT_LT(jumps.at(id).landedY, 0.5f) << "on the flat middle ground";
}

TEST(AirdropProgram, AHostAndAClientRideJumpOpenTheirParachutesLandAndTheAirplaneGoes) {
  TestData data;
  const std::string game = DataWithTheAirplane(data, 8);
  const std::string port = std::to_string(FreeLoopbackPort());
  // One seed for the airplane's heading, so that both land on open ground rather than on a roof by chance.
  const std::string common = " --headless --seed 1 --data " + game + " --trace drop --trace position";
  ASSERT_TRUE(ChoosePracticeLevel(data.path("host.db")));
  auto host = std::async(std::launch::async, [&] {
    return RunNorvo("--seconds 55 --host --port " + port + common + " --prefs " + data.path("host.db"));
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const ProgramRun client =
      RunNorvo("--seconds 52 --connect 127.0.0.1:" + port + common + " --prefs " + data.path("client.db"));
  const ProgramRun served = host.get();

  ASSERT_EQ(served.code, 0) << served.out;
  ASSERT_EQ(client.code, 0) << client.out;
  EXPECT_EQ(Count(served.out, "Spawn plane"), 1) << served.out;
  EXPECT_EQ(Count(served.out, "Get out this 飞机 "), 2) << "both players put out: " << served.out;
  for (const ProgramRun* run : {&served, &client}) {
    ExpectInOrder(run->out, {"airplane up", "jump", "airplane gone", "parachute"});
    const std::map<std::string, Jump> jumps = Jumps(run->out);
    EXPECT_EQ(jumps.size(), 2u) << run->out;
    for (const auto& [id, j] : jumps) {
      EXPECT_GT(j.parachuteAfter, 0) << id << ": " << run->out;
      EXPECT_LE(j.parachuteAfter, 5.2f) << id << " opened within the parachute's delay";
      // The landing is the server's to decide; a client may hear of a remote one only as the jump's end.
      if (run != &served) continue;
      EXPECT_GT(j.landedAfter, j.parachuteAfter) << id << ": " << run->out;
      EXPECT_LT(j.landedY, 9) << id << " landed on the ground";
    }
  }
}

}  // namespace
}  // namespace norvo::testing
