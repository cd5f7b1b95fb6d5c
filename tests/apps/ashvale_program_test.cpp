// The battle map played by the real program: the level comes up headless and the player's
// character lands at the first spawn point, in the practice yard, and stays standing there.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(AshvaleProgram, TheCharacterStandsOnTheGroundAtTheFirstSpawnPoint) {
  TestData data;
  const ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 4 --scene ashvale --trace position --prefs " +
                                data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  ExpectInOrder(r.out, {"scene ashvale", "Spawn player", "position "});
  // PlayerSpawner 1 stands at (-60, 16.49, 190) on the yard's level ground.
  const std::regex line("position (-?[0-9.]+) (-?[0-9.]+) (-?[0-9.]+)");
  int lines = 0;
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it, ++lines) {
    const float x = std::stof((*it)[1]), y = std::stof((*it)[2]), z = std::stof((*it)[3]);
    EXPECT_NEAR(x, -60, 0.2) << it->str();
    EXPECT_NEAR(z, 190, 0.2) << it->str();
    EXPECT_NEAR(y, 16.5, 0.15) << it->str() << ": neither above the ground nor under it";
  }
  EXPECT_GE(lines, 3);
}

}  // namespace
}  // namespace norvo::testing
