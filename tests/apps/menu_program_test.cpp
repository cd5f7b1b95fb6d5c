// The menu played with the mouse through the norvo program: from a first start with an empty store
// to a single-player game with a new character, by the shipped click script.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../support/prefs_file.h"
#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(MenuProgram, TheClickScriptCreatesACharacterChoosesTheLevelAndPlaysIt) {
  TestData data;
  const ProgramRun run = RunNorvo("--headless --fixed-dt 0.02 --frames 300 --prefs " + data.path("p.db") +
                                  " --input " + std::string(NORVO_SOURCE_DIR) + "/data/input/menu-single.txt");
  ASSERT_EQ(run.code, 0) << run.out;
  ExpectInOrder(run.out, {"scene mainmenu", "Single Game", "scene ashvale", "Spawn player"});
  EXPECT_EQ(run.out.find("Input script"), std::string::npos) << "every click was read:\n" << run.out;

  PrefsFile store(data.path("p.db"));
  ASSERT_TRUE(store.ok());
  const std::string characters = store.value("CHARACTERS");
  std::smatch key;
  ASSERT_TRUE(std::regex_match(characters, key, std::regex(",([0-9A-F]+-[0-9A-F]+-[0-9A-F]+)"))) << characters;
  EXPECT_EQ(store.value("CHARACTER_" + key[1].str()), "玩家");
  EXPECT_EQ(store.value("CharacterIndex_" + key[1].str()), "0");
  EXPECT_EQ(store.value("StartScene"), "ashvale");
  // The level's character plays under that name and key: its record is kept under both.
  const std::string uid = store.value("UID");
  EXPECT_EQ(store.value("NAME_" + uid + "_ashvale_" + key[1].str() + "_玩家"), "玩家");
  EXPECT_NE(run.out.find("key " + key[1].str()), std::string::npos) << run.out;
}

// From the menu, alone: at the spawn point in the middle of the loot, looking at a pick-up, so
// that walking straight on reaches it (on the practice level, whose loot lies round its first spawn point).
TEST(MenuProgram, APlayerAloneStartsByTheLootFacingIt) {
  TestData data;
  data.write("walk.txt", "1.0 key W 1\n3.5 key W 0\n");
  ASSERT_TRUE(ChoosePracticeLevel(data.path("still.db")));
  ASSERT_TRUE(ChoosePracticeLevel(data.path("walk.db")));
  const ProgramRun still = RunNorvo("--headless --fixed-dt 0.02 --seconds 3 --single --trace position --prefs " +
                                    data.path("still.db"));
  ExpectInOrder(still.out, {"scene wastefield", "position 0.000 0.081 0.000"});
  EXPECT_EQ(still.out.find("Entrou"), std::string::npos) << "nothing is under the feet at the start";
  const ProgramRun walked = RunNorvo("--headless --fixed-dt 0.02 --seconds 4 --single --prefs " + data.path("walk.db") +
                                     " --input " + data.path("walk.txt"));
  ExpectInOrder(walked.out, {"scene wastefield", "Entrou"});
}

}  // namespace
}  // namespace norvo::testing
