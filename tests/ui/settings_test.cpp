// The settings page of the shipped menu: each change is stored and applied at once, a key is
// remapped by pressing it (one that another action holds is refused), Escape gives up a remap
// rather than leaving the page, and what was stored is applied again by the next run's start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../support/test_data.h"
#include "core/character_manager.h"
#include "core/game_actions.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "driver/command_line_start.h"
#include "multiplayer/game_network.h"
#include "platform/app/frontend.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/render_settings.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "ui/main_menu_manager.h"
#include "ui/settings_page.h"

namespace norvo::testing {
namespace {

struct SettingsMenu : ::testing::Test {
  TestData data;
  std::unique_ptr<World> world;

  // A run of the game as the program starts it: boot, the stored settings, the menu.
  void Run(StartRequest request = {}) {
    world.reset();
    world = std::make_unique<World>(WorldOptions{}.withPrefs(data.path("prefs.db")));
    ASSERT_TRUE(world->scenes().LoadScene("boot"));
    CommandLineStart(std::move(request)).prepare(*world);
    for (int i = 0; i < 200 && world->scenes().activeSceneName() != "mainmenu"; ++i) Tick();
    Tick();
  }
  void Tick() { world->Tick(0.02f); }
  InputService& input() { return world->service<InputService>(); }
  SettingsPage& Page() {
    MainMenuManager::menu(*world)->OpenPanelByName("Settings");
    Tick();
    return *world->FindObjectOfType<SettingsPage>();
  }
  void Press(KeyCode key) {
    input().InjectKey(key, true);
    Tick();
    input().InjectKey(key, false);
    Tick();
  }
  KeyCode Bound(const char* action) { return BoundKey(input(), *FindGameAction(action)); }
  std::string RowKey(const char* action) {
    for (const KeyBindingRow* row : world->FindObjectsOfType<KeyBindingRow>())
      if (row->ActionId == action && row->object().activeInHierarchy()) return row->KeyText->text;
    return "(no row)";
  }
};

TEST_F(SettingsMenu, AKeyIsRemappedByPressingItAndATakenOneIsRefused) {
  Run();
  SettingsPage& page = Page();
  size_t rows = 0;
  for (const KeyBindingRow* row : world->FindObjectsOfType<KeyBindingRow>()) rows += row->object().activeInHierarchy();
  EXPECT_EQ(rows, GameActions().size()) << "a row per action";

  for (KeyBindingRow* row : world->FindObjectsOfType<KeyBindingRow>())
    if (row->ActionId == "jump" && row->object().activeInHierarchy())
      row->object().transform().Find("Key")->object().GetComponent<UIButton>()->Press();
  EXPECT_EQ(RowKey("jump"), "Press a key...");
  Press(KeyCode::K);
  EXPECT_EQ(Bound("jump"), KeyCode::K);
  EXPECT_EQ(RowKey("jump"), "K");
  input().InjectKey(KeyCode::K, true);
  Tick();
  EXPECT_TRUE(input().GetButton("Jump")) << "the new key drives the action";
  input().InjectKey(KeyCode::K, false);
  Tick();

  page.ListenForKey("jump");
  Press(KeyCode::W);
  EXPECT_EQ(Bound("jump"), KeyCode::K) << "W is Move forward's";
  EXPECT_EQ(page.Message->text, "W is already used for Move forward: choose another key.");
  EXPECT_EQ(Bound("forward"), KeyCode::W);

  page.ListenForKey("jump");
  Press(KeyCode::Escape);
  EXPECT_EQ(Bound("jump"), KeyCode::K) << "Escape keeps the old key";
  EXPECT_TRUE(MainMenuManager::menu(*world)->IsPanelOpened("Settings")) << "and stays on the page";
  Press(KeyCode::Escape);
  EXPECT_FALSE(MainMenuManager::menu(*world)->IsPanelOpened("Settings")) << "a second Escape is Back";

  Page().ResetKeys();
  EXPECT_EQ(Bound("jump"), KeyCode::Space);
  EXPECT_FALSE(world->prefs().HasKey("key_jump")) << "a default is not stored";
}

TEST_F(SettingsMenu, ChangesApplyAtOnceAndComeBackInTheNextRun) {
  Run();
  SettingsPage& page = Page();
  page.SetPlayerName("  Rook ");
  page.SetMouseSensitivity("2");
  page.ToggleInvertMouse();
  page.SetMasterVolume("50");
  page.SetMusicVolume("0");
  page.SetWindowSize("1024x600");
  page.ToggleFullscreen();
  page.NextDrawDistance();  // from the longest back to the shortest
  page.SetMatchMaker("http://127.0.0.1:9000");
  page.ListenForKey("forward");
  Press(KeyCode::I);

  auto expectApplied = [&](const char* when) {
    SCOPED_TRACE(when);
    const GameNetwork* network = Norvo::Of(*world).gameNetwork.get();
    EXPECT_EQ(Norvo::Of(*world).gameManager->UserName, "Rook");
    for (const InputAxis& a : input().axes()) {
      if (a.name == "Mouse X") {
        EXPECT_FLOAT_EQ(a.sensitivity, 0.2f);
      }
      if (a.name == "Mouse Y") {
        EXPECT_TRUE(a.invert);
      }
    }
    EXPECT_FLOAT_EQ(world->service<AudioService>().masterVolume, 0.5f);
    EXPECT_FLOAT_EQ(world->service<AudioService>().musicVolume, 0.0f);
    EXPECT_EQ(WindowRequest::Of(*world).width, 1024);
    EXPECT_TRUE(WindowRequest::Of(*world).fullscreen);
    EXPECT_FLOAT_EQ(ViewSettings::Of(*world).drawDistance, 150);
    EXPECT_EQ(network->matchMakerAddress, "127.0.0.1:9000");
    EXPECT_EQ(Bound("forward"), KeyCode::I);
  };
  expectApplied("at once");
  EXPECT_EQ(world->prefs().GetString("user_name"), "Rook") << "the name is the profile's";
  ASSERT_TRUE(world->prefs().Save());

  Run();
  expectApplied("in the next run");
  CharacterSaveData chosen;
  chosen.PlayerName = "玩家";
  Norvo::Of(*world).characterManager->SetupCharacter(chosen);
  EXPECT_EQ(Norvo::Of(*world).gameManager->UserName, "Rook") << "the player's name over the character's";
  EXPECT_EQ(Page().MatchMaker->text, "127.0.0.1:9000");

  StartRequest flagged;
  flagged.matchMaker = "127.0.0.1:9100";
  Run(flagged);
  EXPECT_EQ(Norvo::Of(*world).gameNetwork->matchMakerAddress, "127.0.0.1:9100") << "the flag wins for its run";
  EXPECT_EQ(world->prefs().GetString("settings_matchmaker"), "127.0.0.1:9000") << "and is not stored";
}

TEST_F(SettingsMenu, AValueOutOfItsRangeIsRefusedAndSaysWhy) {
  Run();
  SettingsPage& page = Page();
  struct Case {
    void (SettingsPage::*set)(std::string);
    const char* text;
    const char* says;
  };
  for (const Case& c : std::vector<Case>{
           {&SettingsPage::SetPlayerName, "   ", "A name needs 1 to 24 characters."},
           {&SettingsPage::SetMouseSensitivity, "9", "Mouse sensitivity goes from 0.1 to 5."},
           {&SettingsPage::SetEffectsVolume, "150", "Effects volume goes from 0 to 100."},
           {&SettingsPage::SetWindowSize, "100x100", "A window size is WIDTHxHEIGHT, from 640x360."},
           {&SettingsPage::SetMatchMaker, "nowhere", "The match-making address is HOST:PORT, for example 127.0.0.1:8899."},
       }) {
    (page.*c.set)(c.text);
    EXPECT_EQ(page.Message->text, c.says) << c.text;
  }
  EXPECT_FALSE(world->prefs().HasKey("settings_mouse_sensitivity")) << "nothing refused is stored";
  EXPECT_FLOAT_EQ(world->service<AudioService>().effectsVolume, 1.0f);
}

TEST(GameActions, ABindingTakesNoKeyThatAnotherActionHolds) {
  World world;
  InputService& input = world.service<InputService>();
  InstallGameActions(input);
  struct Case {
    const char* action;
    KeyCode key;
    bool bound;
    const char* holder;  // "" when none
  };
  for (const Case& c : std::vector<Case>{
           {"reload", KeyCode::T, true, ""},
           {"reload", KeyCode::F, false, "use"},
           {"reload", KeyCode::Mouse0, false, "fire"},            // Fire's other key
           {"forward", KeyCode::UpArrow, true, ""},               // its own other key
           {"back", KeyCode::UpArrow, false, "forward"},
           {"jump", KeyCode::Escape, false, ""},                  // the menus'
       }) {
    const GameAction* other = nullptr;
    EXPECT_EQ(Bind(input, *FindGameAction(c.action), c.key, &other), c.bound) << c.action << " " << KeyCodeName(c.key);
    EXPECT_EQ(other ? std::string(other->id) : "", c.holder) << c.action << " " << KeyCodeName(c.key);
  }
  EXPECT_EQ(BoundKey(input, *FindGameAction("reload")), KeyCode::T);
}

}  // namespace
}  // namespace norvo::testing
