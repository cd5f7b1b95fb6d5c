// The registry, the catalogues and the ways into a game.
#include <gtest/gtest.h>

#include "../support/test_data.h"
#include "characters/character_system.h"
#include "characters/mouse_lock.h"
#include "core/character_manager.h"
#include "driver/command_line_start.h"
#include "core/game_manager.h"
#include "core/level_manager.h"
#include "ui/main_menu_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "persistence/player_save.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"

namespace norvo::testing {

// A lobby manager that only records what the menu asked of it.
class RecordingNetwork : public GameNetwork {
 public:
  // Calls are kept in the order they arrive. The tests compare the whole list, so an extra,
  // missing or reordered call fails as well as a wrong one.
  std::vector<std::string> calls;
  // The overrides never call the base class, so no session is opened here. Arguments are joined
  // without a space: level "arena" with online true gives "HostGame(arena,true)", the exact text
  // the EnterGame cases expect.
  void HostGame(std::string level, bool online) override {
    calls.push_back("HostGame(" + level + "," + (online ? "true" : "false") + ")");
  }
  void JoinGame() override { calls.push_back("JoinGame"); }
  void StartServerGame() override { calls.push_back("StartServerGame"); }
  void Disconnect() override { calls.push_back("Disconnect"); }
};
// Makes the type creatable from scene data by name, which kMenu relies on, with GameNetwork as its
// base.
NORVO_COMPONENT(RecordingNetwork, GameNetwork) {}


namespace {

// The layout matters to the tests. GameManager and CharacterManager share one object, so they
// outlive a scene load together, while PlayerSave sits on an object of its own that does not.
// LevelManager shares the lobby manager's object, so messages sent there reach it. The three
// presets make 0 to 2 the valid character indexes.
const char* kMenu = R"({"objects": [
  {"name": "Managers", "components": [{"type": "GameManager"}, {"type": "CharacterManager", "CharacterPresets": [
      {"CharacterPrefab": {"template": "templates/a"}, "Name": "A"},
      {"CharacterPrefab": {"template": "templates/b"}, "Name": "B"},
      {"CharacterPrefab": {"template": "templates/c"}, "Name": "C"}]}]},
  {"name": "Network", "components": [{"type": "RecordingNetwork"}, {"type": "LevelManager", "Preloader": {"ref": "pre"}}],
   "children": [{"id": "pre", "name": "Preloader", "active": false}]},
  {"name": "Save", "components": [{"type": "PlayerSave"}]},
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"name": "Menu", "components": [{"type": "MainMenuManager"}]}
]})";

struct StartFlow : ::testing::Test {
  StartFlow() : world(WorldOptions{}.withData(data.dir())) {
    // The presets in kMenu refer to these files, so they are written before the menu is loaded.
    // For "a" the text is {"object": {"name": "a"}}.
    for (const char* t : {"a", "b", "c"})
      data.write(std::string("templates/") + t + ".json", std::string(R"({"object": {"name": ")") + t + "\"}}");
    data.scene("menu", kMenu);
    data.scene("level", R"({"objects": [{"name": "Ground"}]})");
    data.scene("levelWithRegistry", R"({"objects": [{"name": "Registry", "components": [{"type": "NorvoManager"}]}]})");
    // Set before the menu loads, because the registry is expected to hold this version after the
    // fixture's single frame.
    world.application.version = "9.8.7";
    // A fatal ASSERT cannot be used in a constructor, since it expands to a return with a
    // value-like expression, so a failed load is only recorded here and the test body still runs.
    EXPECT_TRUE(world.scenes().LoadScene("menu"));
    world.Tick(0.02f);
  }
  Norvo& registry() { return world.local<Norvo>(); }
  // Dereferences the registry's field without a check, so it may be called only while a character
  // manager exists.
  CharacterManager& characters() { return *registry().characterManager; }
  // The cast is valid only because kMenu creates a RecordingNetwork. With another lobby manager
  // type in the scene it would be undefined behaviour.
  RecordingNetwork& network() { return static_cast<RecordingNetwork&>(*registry().gameNetwork); }

  // Members are built in declaration order. The world takes its folder from data and the scope
  // refers to the world, so this order must stay. Destruction runs the other way, ending the scope
  // first and the data last.
  TestData data;
  World world;
  World::Scope scope{world};
};

TEST_F(StartFlow, TheRegistryFillerFindsEveryManagerPresent) {
  Norvo& r = registry();
  EXPECT_TRUE(r.gameNetwork);
  EXPECT_TRUE(r.gameManager);
  EXPECT_TRUE(r.characterManager);
  EXPECT_TRUE(r.playerSave);
  EXPECT_TRUE(r.levelManager);
  EXPECT_FALSE(r.aiManager) << "a manager absent from the scenes leaves its field empty";
  EXPECT_FALSE(r.Hud);
  EXPECT_EQ(r.GameKeyVersion, "9.8.7");
}

// The scene "level" has no NorvoManager, so nothing refills the registry there. References to kept
// objects must stay usable, and those to destroyed objects must read as empty. No frame is ticked
// between a load and its checks.
TEST_F(StartFlow, ALevelWithoutItsOwnRegistryFillerKeepsTheMenusReferences) {
  ASSERT_TRUE(world.scenes().LoadScene("level"));
  Norvo& r = registry();
  EXPECT_TRUE(r.gameManager) << "kept across loads";
  EXPECT_TRUE(r.gameNetwork);
  EXPECT_FALSE(r.playerSave) << "destroyed with the menu scene";
  EXPECT_FALSE(r.characterManager.get() == nullptr) << "lives on the kept game manager object";
  // This scene does have a filler but no PlayerSave. Filling again must still end with the kept
  // game manager in place and must leave the save field empty.
  ASSERT_TRUE(world.scenes().LoadScene("levelWithRegistry"));
  EXPECT_TRUE(r.gameManager);
  EXPECT_FALSE(r.playerSave);
}

// The index in the save record, and the index expected once it has been clamped.
struct Clamp {
  int saved, selected;
};
class SetCharacterClamps : public StartFlow, public ::testing::WithParamInterface<Clamp> {};

TEST_P(SetCharacterClamps, SavedIndexIsClampedIntoTheCatalogue) {
  // The braces fill a save record with name, key and character index, in that order.
  characters().SetupCharacter({"Ann", "K1", GetParam().saved});
  EXPECT_EQ(characters().CharacterIndex, GetParam().selected);
  EXPECT_EQ(registry().gameManager->UserName, "Ann");
  EXPECT_EQ(registry().gameManager->CharacterKey, "K1");
  // Compares addresses: the selection must be the very template the preset refers to. The cast to
  // size_t is sound because no expected index is negative.
  EXPECT_EQ(characters().CharacterSelected.get(),
            characters().CharacterPresets[static_cast<size_t>(GetParam().selected)].CharacterPrefab.get());
}
// With three presets, 7 is cut to the last index 2, -4 is raised to 0, and 1 passes unchanged.
INSTANTIATE_TEST_SUITE_P(Core, SetCharacterClamps, ::testing::Values(Clamp{7, 2}, Clamp{-4, 0}, Clamp{1, 1}));

// With no presets there is no index to clamp to, so SetupCharacter must leave the user name alone
// too, not just the selection.
TEST_F(StartFlow, AnEmptyCatalogueLeavesTheSelectionUnchanged) {
  characters().CharacterPresets.clear();
  registry().gameManager->UserName = "Before";
  characters().SetupCharacter({"Ann", "K1", 2});
  EXPECT_EQ(registry().gameManager->UserName, "Before");
  EXPECT_FALSE(characters().CharacterSelected);
}

TEST_F(StartFlow, CharacterTemplatesBecomeSpawnableAtStart) {
  NetworkPeer& peer = network().peer();
  for (const char* path : {"templates/a", "templates/b", "templates/c"}) {
    // The lookup gives null for an unregistered id, hence the fatal check before the pointer is
    // read.
    const std::string* registered = peer.spawnablePath(TemplateIdOf(path));
    ASSERT_NE(registered, nullptr) << path;
    EXPECT_EQ(*registered, path);
  }
}

TEST_F(StartFlow, CreatingACharacterNeedsANameAndTheSave) {
  PlayerSave& save = *registry().playerSave;
  GameManager& gm = *registry().gameManager;
  gm.UserName = "Old";
  // An empty name is refused before anything changes: no record is saved and the current user name
  // stays "Old".
  EXPECT_FALSE(characters().CreateCharacter(""));
  EXPECT_TRUE(save.LoadAllCharacters().empty());
  EXPECT_EQ(gm.UserName, "Old");

  // The choice made here is carried into the record that CreateCharacter saves, which is why index
  // 2 is expected back below.
  characters().SelectCreateCharacter(2);
  EXPECT_TRUE(characters().CreateCharacter("Ben"));
  const std::vector<CharacterSaveData> listed = save.LoadAllCharacters();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].PlayerName, "Ben");
  EXPECT_EQ(listed[0].CharacterIndex, 2);
  EXPECT_EQ(gm.UserName, "Ben");
  EXPECT_EQ(gm.CharacterKey, listed[0].CharacterKey);

  characters().RemoveCharacter(listed[0]);
  EXPECT_TRUE(save.LoadAllCharacters().empty());
  // After this the reference save must not be used. The following frame lets the destruction take
  // effect before saving is tried again.
  world.Destroy(&save.object());
  world.Tick(0.02f);
  EXPECT_FALSE(characters().SaveNewCharacter("Cy").IsSuccess) << "no save component, no character";
}

struct Entry {
  NorvoGameType type;
  const char* log;
  std::vector<std::string> calls;
};
class EnterGame : public StartFlow, public ::testing::WithParamInterface<Entry> {};

TEST_P(EnterGame, LogsAndCallsTheLobbyManager) {
  // Capturing starts after the fixture has loaded the menu, so the one-element comparison below
  // sees only what EnterGame logs.
  LogCapture capture(world.log());
  MainMenuManager* menu = MainMenuManager::menu(world);
  ASSERT_NE(menu, nullptr);
  // No scene called "arena" is needed, because the recording manager only notes the name.
  menu->SceneStart = "arena";
  menu->EnterGame(GetParam().type);
  EXPECT_EQ(menu->StartType, GetParam().type);
  EXPECT_EQ(capture.texts(), std::vector<std::string>{GetParam().log});
  EXPECT_EQ(network().calls, GetParam().calls);
}
// Hosting online and on the LAN differ only in the flag passed to HostGame. A single game is
// hosted like a LAN game and then started at once, so its two calls must come in this order.
INSTANTIATE_TEST_SUITE_P(
    Core, EnterGame,
    ::testing::Values(Entry{NorvoGameType::Connect, "Connect Game", {"JoinGame"}},
                      Entry{NorvoGameType::HostOnline, "Host Game Online", {"HostGame(arena,true)"}},
                      Entry{NorvoGameType::HostLan, "Host Game", {"HostGame(arena,false)"}},
                      Entry{NorvoGameType::Single, "Single Game", {"HostGame(arena,false)", "StartServerGame"}}));

TEST_F(StartFlow, WithoutALobbyManagerEnterGameDoesNothing) {
  world.Destroy(&registry().gameNetwork->object());
  world.Tick(0.02f);
  LogCapture capture(world.log());
  MainMenuManager::menu(world)->EnterGame(NorvoGameType::Single);
  EXPECT_TRUE(capture.lines().empty());
  // The value 9 is none of the four kinds tested above. The lobby manager is still gone, and
  // nothing may be logged here either.
  MainMenuManager::menu(world)->EnterGame(static_cast<NorvoGameType>(9));
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(StartFlow, ProfileAndPreferences) {
  GameManager& gm = *registry().gameManager;
  gm.UserName = "Dana";
  gm.UpdateProfile();
  EXPECT_EQ(world.prefs().GetString("user_name"), "Dana");
  // Stored before the reload, because the menu created by that load is the one expected to pick it
  // up.
  world.prefs().SetString("StartScene", "level");
  ASSERT_TRUE(world.scenes().LoadScene("menu"));
  world.Tick(0.02f);
  EXPECT_EQ(MainMenuManager::menu(world)->SceneStart, "level");
  EXPECT_FALSE(registry().gameManager->IsPlaying);
}

// A store written by another version, or by hand, must not leave the start buttons loading nothing.
TEST_F(StartFlow, AStoredLevelTheGameDoesNotHaveStartsTheDefaultOne) {
  // With levels listed only they count, though other scenes (the menu itself) exist.
  LevelPreset level;
  level.SceneName = "level";
  registry().levelManager->LevelPresets = {level};
  for (const char* stored : {"gone", "../boot", "menu"}) {
    LogCapture capture(world.log());
    world.prefs().SetString("StartScene", stored);
    ASSERT_TRUE(world.scenes().LoadScene("menu"));
    world.Tick(0.02f);
    EXPECT_EQ(MainMenuManager::menu(world)->SceneStart, "wastefield") << stored;
    EXPECT_EQ(capture.count(LogLevel::Warning, std::string("The stored level \"") + stored +
                                                   "\" is not one of the game's; starting wastefield"),
              1);
  }
}

TEST_F(StartFlow, TheLoadingOverlayFollowsTheGameFlow) {
  SceneObject* pre = registry().levelManager->Preloader.get();
  ASSERT_NE(pre, nullptr);
  // The message is delivered by method name to the components of the lobby manager's object, and
  // LevelManager is one of them.
  registry().gameNetwork->object().SendMessage("OnGameIsBegin");
  EXPECT_TRUE(pre->activeSelf());
  ASSERT_TRUE(world.scenes().LoadScene("level"));
  EXPECT_FALSE(pre->activeSelf()) << "hidden once the level has loaded";
  // Shows the overlay again, so that the check after OnGameplay proves that call hid it.
  registry().levelManager->OnGameIsBegin();
  registry().levelManager->OnGameplay();
  EXPECT_FALSE(pre->activeSelf());
  EXPECT_TRUE(registry().levelManager->isSceneCurrentlyLoaded("level"));
  EXPECT_FALSE(registry().levelManager->isSceneCurrentlyLoaded("menu"));
}

// The shipped scenes as the program plays them: boot moves on to the menu, the single-game flag
// presses its start button, the level loads; quitting returns to the menu with the pointer free.
TEST(ShippedFlow, SingleGameFromBootToTheLevelAndBack) {
  World world;
  LogCapture capture(world.log());
  StartRequest single;
  single.type = NorvoGameType::Single;
  CommandLineStart starter(single);
  auto frame = [&] {
    world.Tick(0.02f);
    starter.afterFrame(world);
  };
  auto playUntil = [&](const std::string& scene) {
    int frames = 0;
    while (world.scenes().activeSceneName() != scene && frames < 200) {
      frame();
      ++frames;
    }
    return frames;
  };
  ASSERT_TRUE(world.scenes().LoadScene("boot"));
  playUntil("mainmenu");
  ASSERT_EQ(world.scenes().activeSceneName(), "mainmenu");
  World::Scope scope(world);
  Norvo& registry = Norvo::Of(world);
  ASSERT_TRUE(registry.gameManager);
  ASSERT_TRUE(registry.characterManager);
  ASSERT_TRUE(registry.gameNetwork);
  // Every character of the catalogue can be spawned on every machine.
  const auto& presets = registry.characterManager->CharacterPresets;
  ASSERT_FALSE(presets.empty());
  for (const CharacterPreset& preset : presets) {
    ASSERT_TRUE(preset.CharacterPrefab) << preset.Name;
    const std::string& path = preset.CharacterPrefab->templatePath();
    const std::string* spawnable = registry.gameNetwork->peer().spawnablePath(TemplateIdOf(path));
    ASSERT_NE(spawnable, nullptr) << preset.Name << " is not spawnable";
    EXPECT_EQ(*spawnable, path);
  }

  const int frames = playUntil("ashvale");
  EXPECT_EQ(capture.count("Single Game"), 1);
  EXPECT_EQ(world.scenes().activeSceneName(), "ashvale");
  EXPECT_NEAR(frames, 50, 3) << "after the one-second countdown";
  EXPECT_TRUE(registry.gameManager) << "the game manager lives on";
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_EQ(world.FindObjectsOfType<GameManager>(true).size(), 1u) << "the level's own steps aside";
  EXPECT_EQ(world.FindObjectsOfType<GameNetwork>(true).size(), 1u) << "and so does its network manager";
  EXPECT_TRUE(registry.gameManager->IsPlaying) << "the match manager began the battle";
  EXPECT_FALSE(registry.gameManager->IsBattleStart) << "the match counts down to the battle";
  // The connector asks for the character a second after the level is up.
  CharacterSystem* player = nullptr;
  for (int i = 0; i < 100 && !player; ++i) {
    frame();
    for (CharacterSystem* c : world.FindObjectsOfType<CharacterSystem>())
      if (c->IsMine) player = c;  // the level's animals are characters too
  }
  ASSERT_TRUE(player);
  EXPECT_TRUE(player->IsMine) << "the single player plays a character of its own";
  EXPECT_EQ(player->NetID, registry.gameManager->PlayerNetID);

  MouseLock::Of(world).SetMouseLocked(true);  // playing: the pointer steers the view
  registry.gameManager->QuitGame();
  playUntil("mainmenu");
  ASSERT_EQ(world.scenes().activeSceneName(), "mainmenu");
  frame();
  EXPECT_FALSE(world.service<InputService>().cursorLocked()) << "the menu frees the pointer";
  EXPECT_FALSE(MouseLock::Of(world).MouseLocked()) << "and the game's flag agrees";
  EXPECT_FALSE(registry.gameManager->IsPlaying);
}

}  // namespace
}  // namespace norvo::testing
