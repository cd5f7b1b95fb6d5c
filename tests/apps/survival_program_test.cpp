// Survival in the norvo program: the default level's survivor, left standing, starves and dies,
// and eats the food it picks up.
// The shipped levels last 16 minutes (water) and 25 (food), too long for a test run: the test
// plays a copy of the data in which the survivor holds at most a single point of each (a
// character without a saved record starts with full needs, so the maxima are what bound them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(SurvivalProgram, TheSurvivorLeftStandingStarvesAndItsDeathIsLogged) {
  TestData data;
  const std::filesystem::path copy = data.path("data");
  std::filesystem::copy(std::string(NORVO_SOURCE_DIR) + "/data", copy, std::filesystem::copy_options::recursive);
  const std::filesystem::path survivor = copy / "templates/characters/survivor.json";
  std::stringstream text;
  text << std::ifstream(survivor).rdbuf();
  std::string s = text.str();
  const std::string living = R"({"type": "CharacterLiving"})";
  ASSERT_NE(s.find(living), std::string::npos);
  s.replace(s.find(living), living.size(), R"({"type": "CharacterLiving", "HungryMax": 1, "WaterMax": 1})");
  std::ofstream(survivor) << s;

  // Both empty after a second: 3 HP a second takes the 100 in 34 s.
  const std::string out = RunNorvo("--headless --fixed-dt 0.02 --seconds 40 --scene wastefield --trace hp --data " +
                                   copy.string() + " --prefs " + data.path("p.db")).out;
  EXPECT_NE(out.find("hp Survivor 100 97"), std::string::npos) << out;
  EXPECT_NE(out.find("dead Survivor by "), std::string::npos) << out;
}

// A character that saved with little food eats the tin it walks onto: the shipped script steps
// onto it (a consumable picked up goes into the hand) and clicks, and the food's 40 are added.
TEST(SurvivalProgram, EatingTheFoodPickedUpRestoresFood) {
  TestData data;
  const std::string prefs = data.path("p.db");
  const std::string common = "--headless --fixed-dt 0.02 --scene wastefield --prefs " + prefs;
  ASSERT_EQ(RunNorvo(common + " --seconds 1").code, 0) << "the first run leaves a record";
  {
    PrefsFile store(prefs);
    ASSERT_TRUE(store.ok());
    ASSERT_EQ(store.one("SELECT value FROM prefs WHERE key LIKE 'LEVELNAME%'"), "wastefield");
  }
  ASSERT_TRUE(SetSavedFood(prefs, 30));
  const ProgramRun r = RunNorvo(common + " --seconds 4 --trace needs --input " + std::string(NORVO_SOURCE_DIR) +
                                "/data/input/eat-food.txt");
  ASSERT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("food Survivor 100 30"), std::string::npos) << "the saved food is loaded:\n" << r.out;
  EXPECT_NE(r.out.find("Use item"), std::string::npos) << r.out;
  int before = 0, after = 0;
  ASSERT_TRUE(LastFoodChange(r.out, before, after)) << r.out;
  EXPECT_LE(before, 30);
  EXPECT_EQ(after, before + 40) << r.out;
}

}  // namespace
}  // namespace norvo::testing
