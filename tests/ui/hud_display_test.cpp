// The display of the shipped level while the survivor plays: its gauges and the marker towards a
// hit, the aim hint at the screen point of what is aimed at, the trade page's call, the page of a
// death saying who killed.
#include <gtest/gtest.h>

#include <string>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"
#include "platform/replication/network_peer.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/end_match_hud.h"
#include "ui/hud/value_bar.h"
#include "ui/player_hud_canvas.h"

namespace norvo::testing {
namespace {

struct Display : ::testing::Test {
  Display() {
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
    steps(10);
    hud = Norvo::Of(world).Hud.get();
    me = LocalPlayerCharacter(world);
  }
  void SetUp() override {
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(me, nullptr);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }

  World world;
  World::Scope scope{world};
  PlayerHUDCanvas* hud = nullptr;
  CharacterSystem* me = nullptr;
};

TEST_F(Display, TheGaugesFollowTheCharacterAndTheMarkerPointsWhereTheHitCameFrom) {
  ValueBar& hp = *hud->HPbar;
  EXPECT_EQ(hp.Value, me->HP);
  EXPECT_EQ(hp.ValueMax, me->HPmax);
  UIRect& marker = *hud->HitMarker;
  EXPECT_FALSE(marker.object().activeSelf());

  // A shot from the character's right travels towards its left.
  me->ApplyDamage(30, -me->transform().right(), -1, 0);
  steps(1);
  EXPECT_EQ(hp.Value, 70);
  ASSERT_TRUE(marker.object().activeSelf());
  EXPECT_NEAR(marker.anchoredPosition.x, 140, 1);
  EXPECT_NEAR(marker.anchoredPosition.y, 0, 1);

  me->ApplyDamage(10, me->transform().forward(), -1, 0);  // from behind
  steps(1);
  EXPECT_NEAR(marker.anchoredPosition.y, -140, 1);
  steps(55);
  EXPECT_FALSE(marker.object().activeSelf()) << "gone a second after the last hit";
}

TEST_F(Display, TheAimHintStandsAtTheScreenPointOfWhatIsAimedAtWhileItIsAskedFor) {
  const Transform& eye = Camera::main(world)->transform();
  hud->ShowInfo("Get in", eye.position() + eye.forward() * 10);
  UIRect& info = *hud->Info->GetComponent<UIRect>();
  EXPECT_NEAR(info.anchoredPosition.x, 0, 0.5f);
  EXPECT_NEAR(info.anchoredPosition.y, 0, 0.5f);
  hud->ShowInfo("Get in", eye.position() + eye.forward() * 10 + eye.right() * 3 + eye.up() * 2);
  EXPECT_GT(info.anchoredPosition.x, 50);
  EXPECT_GT(info.anchoredPosition.y, 30);
  EXPECT_EQ(hud->Info->text, "Get in");
  steps(3);
  EXPECT_TRUE(hud->Info->object().activeSelf());
  steps(3);
  EXPECT_FALSE(hud->Info->object().activeSelf()) << "nothing asked for it for a tenth of a second";

  // A pick-up the look ray meets tells its name and number.
  ItemData& pickup = *world.FindObjectOfType<ItemData>();
  pickup.object().SendMessage("GetInfo");
  EXPECT_TRUE(hud->Info->object().activeSelf());
  EXPECT_EQ(hud->Info->text, pickup.ItemName + " x " + std::to_string(pickup.Quantity));
}

TEST_F(Display, KeysTypedIntoTheChatBoxMoveNothing) {
  std::string error;
  ASSERT_TRUE(world.service<InputService>().PlayScript(
      "0.0 key Return 1\n0.02 key Return 0\n0.1 key W 1\n0.1 key N 1\n0.12 key N 0\n1.0 key W 0\n", "chat", &error))
      << error;
  const Vec3 before = me->transform().position();
  steps(60);
  EXPECT_LT(Distance(me->transform().position(), before), 0.05f) << "the box was open";
  EXPECT_FALSE(hud->IsPanelOpened("Scoreboard")) << "N typed, not pressed";
  ASSERT_TRUE(world.service<InputService>().PlayScript("0.0 key Return 1\n0.02 key Return 0\n0.1 key W 1\n1.0 key W 0\n",
                                                       "walk", &error))
      << error;
  steps(60);
  EXPECT_GT(Distance(me->transform().position(), before), 1) << "the box shut, W walks again";
}

TEST_F(Display, TheTradePageOpensOnAnInventoryFreesThePointerAndTheSameCallShutsIt) {
  ASSERT_TRUE(MouseLock::Of(world).MouseLocked());
  hud->OpenSecondInventory(me->inventory.get(), "Box");
  steps(1);
  EXPECT_TRUE(hud->IsPanelOpened("InventoryTrade"));
  EXPECT_EQ(hud->SecondInventory.get(), me->inventory.get());
  EXPECT_EQ(hud->SecondInventoryType, "Box");
  EXPECT_FALSE(MouseLock::Of(world).MouseLocked()) << "the page wants the pointer";
  hud->OpenSecondInventory(me->inventory.get(), "Box");
  steps(1);
  EXPECT_FALSE(hud->IsPanelOpened("InventoryTrade"));
  EXPECT_EQ(hud->currentPanel.get(), nullptr);
  EXPECT_TRUE(MouseLock::Of(world).MouseLocked());

  hud->OpenPanelByName("Scoreboard");
  steps(1);
  EXPECT_TRUE(MouseLock::Of(world).MouseLocked()) << "play goes on over the scoreboard";
  hud->ResetAllHud();
  steps(1);
  for (const auto& page : hud->Pages) EXPECT_FALSE(page->activeSelf()) << page->name;
}

TEST_F(Display, ADeathHidesTheDisplayAndOpensTheLosePageSayingWhoKilled) {
  // A bot a few steps in front of the survivor, armed as the match arms it, fires its rifle.
  const Transform& body = me->transform();
  SceneObject& bot = *world.Instantiate(*world.templates().Load("templates/characters/bot"),
                                        body.position() + body.forward() * 4, Quat::identity());
  world.service<NetworkPeer>().Spawn(&bot);
  CharacterSystem& shooter = *bot.GetComponent<CharacterSystem>();
  shooter.inventory->ApplyStarterItem();
  steps(5);
  for (int shot = 0; shot < 40 && me->IsAlive; ++shot) {
    const Vec3 from = shooter.transform().position() + Vec3{0, 1.5f, 0};
    const Vec3 at = body.position() + Vec3{0, 1.2f, 0};
    shooter.DoDamageByItemIndex(from, (at - from).normalized(), shooter.inventory->HeldItemIndex(), 1);
    steps(10);
  }
  ASSERT_FALSE(me->IsAlive);
  steps(5);
  EXPECT_FALSE(hud->Canvas->activeSelf());
  ASSERT_TRUE(hud->IsPanelOpened("Lose"));
  SceneObject* killedBy = world.Find("HUD/Pages/Lose/Window/KilledBy");
  ASSERT_NE(killedBy, nullptr);
  EXPECT_EQ(killedBy->GetComponent<UIText>()->text, "killed by Bot with Assault rifle");
  // Watching from the spectator's camera, the page stays shut.
  killedBy->GetComponentInParent<EndMatchHUD>()->EnableSpectre(true);
  steps(5);
  EXPECT_FALSE(hud->IsPanelOpened("Lose"));
}

}  // namespace
}  // namespace norvo::testing
