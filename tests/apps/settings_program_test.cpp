// A key remapped on the settings page drives the character in the next run of the program, and
// the key it replaced no longer does.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "ui/main_menu_manager.h"
#include "ui/settings_page.h"

namespace norvo::testing {
namespace {

// Moves "Move forward" onto `key` through the page, as a player would, in the store at `prefs`.
void RemapForward(const std::string& prefs, KeyCode key) {
  World world(WorldOptions{}.withPrefs(prefs));
  ASSERT_TRUE(world.scenes().LoadScene("boot"));
  for (int i = 0; i < 200 && world.scenes().activeSceneName() != "mainmenu"; ++i) world.Tick(0.02f);
  world.Tick(0.02f);
  MainMenuManager::menu(world)->OpenPanelByName("Settings");
  world.Tick(0.02f);
  world.FindObjectOfType<SettingsPage>()->ListenForKey("forward");
  world.service<InputService>().InjectKey(key, true);
  world.Tick(0.02f);
  world.service<InputService>().InjectKey(key, false);
  world.Tick(0.02f);
}

// How far the character went along +Z while `key` was held for two seconds.
float WalkedHolding(const TestData& data, const std::string& key) {
  data.write("walk.txt", "0.5 key " + key + " 1\n2.5 key " + key + " 0\n");
  const ProgramRun r = RunNorvo("--headless --scene wastefield --fixed-dt 0.02 --seconds 4 --prefs " +
                                data.path("prefs.db") + " --input " + data.path("walk.txt") + " --trace position");
  EXPECT_EQ(r.code, 0) << r.out;
  std::vector<float> z;
  const std::regex line("position [-0-9.]+ [-0-9.]+ ([-0-9.]+)");
  for (std::sregex_iterator it(r.out.begin(), r.out.end(), line), end; it != end; ++it) z.push_back(std::stof((*it)[1]));
  return z.size() < 2 ? 0 : z.back() - z.front();
}

TEST(SettingsProgram, ARemappedKeyDrivesTheCharacterAfterARestart) {
  TestData data;
  RemapForward(data.path("prefs.db"), KeyCode::I);
  EXPECT_GT(WalkedHolding(data, "I"), 5.0f) << "I walks forward now";
  EXPECT_LT(WalkedHolding(data, "W"), 0.5f) << "W no longer does";
}

}  // namespace
}  // namespace norvo::testing
