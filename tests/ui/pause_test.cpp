// The pause menu on the level's display: Escape opens it and stops a game played alone, a second
// Escape lets it run, its buttons resume or leave, and a game other machines share never stops.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../platform/replication/net_harness.h"
#include "../support/test_data.h"
#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/replication/network_peer.h"
#include "ui/fade_component.h"
#include "ui/player_hud_canvas.h"
#include "ui/style_manager.h"

namespace norvo::testing {
namespace {

bool PauseMenuUp(World& world) {
  PlayerHUDCanvas* hud = Norvo::Of(world).Hud.get();
  return hud && hud->IsPanelOpened("InGameMenu");
}

void Steps(World& world, int n) {
  for (int i = 0; i < n; ++i) world.Tick(0.02f);
}

// The shipped level, opened on its own: a single-player game.
struct PauseMenu : ::testing::Test {
  PauseMenu() {
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
    Steps(world, 5);
  }
  void play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(world.service<InputService>().PlayScript(script, "test", &error)) << error;
  }
  bool locked() { return MouseLock::Of(world).MouseLocked(); }

  World world;
  World::Scope scope{world};
};

TEST_F(PauseMenu, EscapeShowsTheMenuAndPausesAndASecondEscapeLetsTheGameRun) {
  ASSERT_FALSE(PauseMenuUp(world)) << "the display starts with every page shut";
  ASSERT_TRUE(locked()) << "playing: the pointer steers the view";
  play("0.0 key Escape 1\n0.02 key Escape 0\n0.5 key Escape 1\n0.52 key Escape 0\n");
  Steps(world, 10);
  EXPECT_TRUE(PauseMenuUp(world));
  EXPECT_EQ(world.time.timeScale, 0);
  EXPECT_FALSE(locked()) << "the pointer is free for the menu";
  Steps(world, 20);
  EXPECT_FALSE(PauseMenuUp(world));
  EXPECT_EQ(world.time.timeScale, 1);
  EXPECT_TRUE(locked());
}

// The window is 1280 x 720 and the display's reference size too: canvas (x, y) is pixel
// (640 + x, 360 - y).
TEST_F(PauseMenu, ResumeAndLeaveGameAreClickedOnTheMenu) {
  play("0.0 key Escape 1\n0.02 key Escape 0\n0.2 click 640 305\n");  // "Resume"
  Steps(world, 20);
  EXPECT_FALSE(PauseMenuUp(world));
  EXPECT_EQ(world.time.timeScale, 1);
  EXPECT_TRUE(locked());

  ASSERT_TRUE(world.service<NetworkPeer>().isServer()) << "the level plays as its own host";
  play("0.0 key Escape 1\n0.02 key Escape 0\n0.2 click 640 445\n");  // "Leave game"
  Steps(world, 20);
  EXPECT_FALSE(PauseMenuUp(world));
  EXPECT_EQ(world.time.timeScale, 1) << "the stopped clock does not leave with the player";
  EXPECT_FALSE(locked());
  EXPECT_FALSE(world.service<NetworkPeer>().isServer()) << "the game was quit";
}

// The pause menu's Settings opens the same page as the main menu's; its Back leads to the pause
// menu again, the game still stopped and the pointer still free.
TEST_F(PauseMenu, SettingsOpenFromThePauseMenuAndLeadBackToIt) {
  play("0.0 key Escape 1\n0.02 key Escape 0\n0.2 click 640 375\n");  // "Settings"
  Steps(world, 20);
  PlayerHUDCanvas* hud = Norvo::Of(world).Hud.get();
  ASSERT_TRUE(hud->IsPanelOpened("Settings"));
  EXPECT_EQ(world.time.timeScale, 0);
  EXPECT_FALSE(locked());
  play("0.0 click 640 625\n");  // its "Back"
  Steps(world, 10);
  EXPECT_TRUE(PauseMenuUp(world));
  EXPECT_FALSE(hud->IsPanelOpened("Settings"));
  EXPECT_EQ(world.time.timeScale, 0);
}

// A host and a client with the display and the input reader, joined in one process.
const char* kSharedLevel = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "GameManager", "IsPlaying": true},
    {"type": "GameNetwork"}, {"type": "PlayerInputController"}]},
  {"name": "HUD", "components": [{"type": "PlayerHUDCanvas", "Canvas": {"ref": "hud"}, "Pages": [{"ref": "pause"}]}],
   "children": [{"id": "hud", "name": "Canvas"}, {"id": "pause", "name": "InGameMenu"}]}]})";

TEST(SharedGame, EscapeOpensTheMenuButStopsNeitherTheHostNorAClient) {
  TestData data;
  data.scene("level", kSharedLevel);
  Peers peers(data.dir());
  World& host = peers.add("host");
  World& client = peers.add("client");
  for (World* w : {&host, &client}) {
    World::Scope scope(*w);
    ASSERT_TRUE(w->scenes().LoadScene("level"));
    Steps(*w, 1);
    EXPECT_FALSE(PauseMenuUp(*w)) << w->name() << ": shut at creation";
  }
  auto escape = [&](World& w) {
    w.service<InputService>().InjectKey(KeyCode::Escape, true);
    peers.tick();
    w.service<InputService>().InjectKey(KeyCode::Escape, false);
    peers.tick();
  };

  ASSERT_TRUE(Peers::peer(host).StartHost(Address()));
  escape(host);
  EXPECT_TRUE(PauseMenuUp(host));
  EXPECT_EQ(host.time.timeScale, 0) << "a host alone may pause";
  escape(host);
  EXPECT_EQ(host.time.timeScale, 1);

  ASSERT_TRUE(Peers::peer(client).StartClient(Address()));
  ASSERT_TRUE(peers.tickUntil([&] { return Peers::peer(host).connections().size() == 2; }));
  for (World* w : {&host, &client}) {
    escape(*w);
    EXPECT_TRUE(PauseMenuUp(*w)) << w->name();
    EXPECT_EQ(w->time.timeScale, 1) << w->name() << ": the others play on";
    escape(*w);
    EXPECT_FALSE(PauseMenuUp(*w)) << w->name();
    EXPECT_EQ(w->time.timeScale, 1) << w->name();
  }
}

TEST(Fade, AlphaFollowsItsTargetInRealTimeAlsoWhilePaused) {
  TestData data;
  data.scene("fade", R"({"objects": [{"name": "Fade", "components": [{"type": "FadeComponent"}]}]})");
  World world(WorldOptions{}.withData(data.dir()));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("fade"));
  FadeComponent& fade = *world.FindObjectOfType<FadeComponent>();
  fade.Fade(1, 0, 2);
  world.time.timeScale = 0;
  Steps(world, 1);
  EXPECT_NEAR(fade.Alpha, 1 - 2 * 0.02f, 1e-4) << "a share Delay x frame time of the way";
  Steps(world, 200);
  EXPECT_LT(fade.Alpha, 0.01f);
  fade.Fade(0, 1);
  EXPECT_EQ(fade.Delay, 1) << "the short form fades at 1";
}

TEST(Skins, ANegativeNumberGivesTheFirstSkinAndOnePastTheEndNone) {
  StyleManager styles;
  EXPECT_EQ(styles.GetSkin(0), nullptr) << "no skins";
  styles.Skins.resize(2);
  styles.Skins[1].label.fontSize = 30;
  EXPECT_EQ(styles.GetSkin(-3), &styles.Skins[0]);
  EXPECT_EQ(styles.GetSkin(1)->label.fontSize, 30);
  EXPECT_EQ(styles.GetSkin(2), nullptr);
}

}  // namespace
}  // namespace norvo::testing
