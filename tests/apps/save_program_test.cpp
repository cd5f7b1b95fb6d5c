// The player's save through the norvo program: what one run leaves in its store, the next run
// with the same store starts from; a run killed outright leaves the store whole, missing at most
// its last few seconds.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct Position {
  float x, y, z;
};

std::vector<Position> TracedPositions(const std::string& out) {
  std::vector<Position> all;
  static const std::regex line(R"(position (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+))");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    all.push_back({std::stof((*it)[1]), std::stof((*it)[2]), std::stof((*it)[3])});
  return all;
}

Position ReadPosition(const std::string& text) {
  Position p{};
  EXPECT_EQ(std::sscanf(text.c_str(), "%f,%f,%f", &p.x, &p.y, &p.z), 3) << text;
  return p;
}

std::string UidOf(const std::string& out, const std::string& said) {
  std::smatch m;
  return std::regex_search(out, m, std::regex(said + "([0-9A-F]+-[0-9A-F]+-[0-9A-F]+)")) ? m[1].str() : "";
}

// The record keys of the level's character: its key and the user name are empty here.
struct Record {
  std::string items, worn, held, health, position;
  static Record In(const PrefsFile& store, const std::string& uid) {
    const std::string s = uid + "_wastefield__";
    return {store.value("ITEM_" + s), store.value("EQUIP_" + s), store.value("FPSINDEX" + s),
            store.value("HEALTH" + s), store.value("POS" + s)};
  }
};

TEST(SaveProgram, AStartWithTheSameStoreRestoresWhereTheLastRunLeftThePlayer) {
  TestData data;
  // Back over the armour, forward again, then right over the rifle (taken in hand).
  data.write("walk.txt", "0 axis Vertical -1\n1.2 axis Vertical 1\n2.4 axis Vertical 0\n"
                         "2.4 axis Horizontal 1\n4.4 axis Horizontal 0\n");
  const std::string common = "--headless --fixed-dt 0.02 --scene wastefield --trace position --prefs " +
                             data.path("p.db");
  const ProgramRun first = RunNorvo(common + " --seconds 6 --input " + data.path("walk.txt"));
  ASSERT_EQ(first.code, 0) << first.out;
  const std::string uid = UidOf(first.out, "UID is generated ");
  ASSERT_FALSE(uid.empty()) << first.out;
  Record saved;
  {
    PrefsFile store(data.path("p.db"));
    saved = Record::In(store, uid);
  }
  EXPECT_NE(saved.items.find("NV15,"), std::string::npos) << saved.items;
  EXPECT_NE(saved.items.find("NV0,"), std::string::npos) << saved.items;
  EXPECT_NE(saved.worn.find(",15,"), std::string::npos) << "the armour is worn: " << saved.worn;
  EXPECT_EQ(saved.health, "100");
  const Position left = ReadPosition(saved.position);
  EXPECT_GT(left.x, 5) << "the walk is in the record";

  const ProgramRun second = RunNorvo(common + " --seconds 2");
  ASSERT_EQ(second.code, 0) << second.out;
  EXPECT_NE(second.out.find("UID is " + uid + "\n"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("UID is generated"), std::string::npos);
  const std::vector<Position> traced = TracedPositions(second.out);
  ASSERT_FALSE(traced.empty()) << second.out;
  EXPECT_NEAR(traced.back().x, left.x, 0.05) << "it starts where it was saved";
  EXPECT_NEAR(traced.back().z, left.z, 0.05);
  // The second run saved again at quit, from the restored character: the same record.
  PrefsFile store(data.path("p.db"));
  const Record again = Record::In(store, uid);
  EXPECT_EQ(again.items, saved.items);
  EXPECT_EQ(again.worn, saved.worn);
  EXPECT_EQ(again.held, saved.held) << "the same stack in hand";
  EXPECT_EQ(again.health, saved.health);
}

TEST(SaveProgram, AGameKilledDuringPlayLeavesItsStoreWholeAndLosesAtMostOneSaveInterval) {
  TestData data;
  data.write("walk.txt", "0 axis Vertical 1\n20 axis Vertical 0\n");
  const std::string program = NorvoProgram();
  const std::string script = data.path("walk.txt"), prefs = data.path("p.db");
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    // In real time, so that the kill lands in the middle of play.
    execl(program.c_str(), program.c_str(), "--headless", "--seconds", "60", "--scene", "wastefield", "--trace",
          "position", "--input", script.c_str(), "--prefs", prefs.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  FILE* out = fdopen(fds[0], "r");
  std::string seen;
  char line[512];
  while (std::fgets(line, sizeof line, out)) {
    seen += line;
    if (TracedPositions(seen).size() >= 8) break;  // seven seconds of walking
  }
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  std::fclose(out);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << seen;
  const std::vector<Position> traced = TracedPositions(seen);
  ASSERT_GE(traced.size(), 8u) << seen;

  PrefsFile store(prefs);
  ASSERT_TRUE(store.ok());
  EXPECT_EQ(store.one("PRAGMA integrity_check"), "ok");
  const std::string uid = store.value("UID");
  ASSERT_FALSE(uid.empty());
  const Position saved = ReadPosition(Record::In(store, uid).position);
  constexpr float kSpeed = 5, kInterval = 5, kSlack = 1;  // metres a second, seconds, seconds
  EXPECT_GT(saved.z, 10) << "a save of the walk, made while playing";
  EXPECT_GE(saved.z, traced.back().z - kSpeed * (kInterval + kSlack))
      << "no older than one save interval before the last traced second";
}

}  // namespace
}  // namespace norvo::testing
