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

}  // namespace
}  // namespace norvo::testing
