// The display in a match hosted in one process. Kills: every machine puts up the same kill
// badge, only the killer's machine its kill feed, and the fallen player's machine says who
// killed, a computer character by its own name. A host that goes away: its client is told so
// over the level, which it still sees.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../multiplayer/match_world.h"
#include "characters/spectre_camera.h"
#include "platform/render/camera.h"
#include "platform/ui/text.h"
#include "ui/kit/popup.h"
#include "ui/hud/end_match_hud.h"
#include "ui/hud/kill_badges.h"
#include "ui/hud/kill_feed_popup.h"

namespace norvo::testing {
namespace {

// The display's root, kill badges and kill feed as the level's display places them; the pop-up
// that says why a game ended; the spectator's camera, off until something turns it on.
constexpr const char* kDisplay = R"({"name": "HUD", "components": [{"type": "PlayerHUDCanvas",
    "Canvas": {"ref": "canvas"}, "KillFeed": {"ref": "feed"}}], "children": [
  {"id": "canvas", "name": "Canvas"},
  {"id": "feed", "name": "KillFeed", "components": [{"type": "KillFeedPopup", "Frame": {"ref": "frame"},
      "KillCount": {"ref": "count"}, "Duration": 3}], "children": [
    {"id": "frame", "name": "Frame", "active": false},
    {"id": "count", "name": "Count", "components": [{"type": "UIRect"}, {"type": "UIText"}]}]},
  {"name": "Badges", "components": [{"type": "UIRect"},
      {"type": "GUIKillBadgeManager", "killBadge": {"ref": "badge"}, "ShowLimit": 5, "LifeTime": 20}], "children": [
    {"id": "badge", "name": "Badge", "active": false, "components": [{"type": "UIRect", "sizeDelta": [300, 30]},
        {"type": "UIText"}, {"type": "GUIKillBadge", "KillText": {"ref": "badge"}}]}]}]},
  {"name": "Popup", "components": [{"type": "Popup", "PopupObject": {"ref": "info"}}], "children": [
    {"id": "info", "name": "Info", "components": [{"type": "PopUpInfo", "ContentText": {"ref": "content"},
        "OkButton": {"ref": "ok"}}], "children": [
      {"id": "content", "name": "Content", "components": [{"type": "UIRect"}, {"type": "UIText"}]},
      {"id": "ok", "name": "Ok", "components": [{"type": "UIRect"}], "children": [
        {"name": "Label", "components": [{"type": "UIRect"}, {"type": "UIText", "text": "OK"}]}]}]}]},
  {"name": "Spectator", "tag": "MainCamera", "position": [0, 30, -30],
   "components": [{"type": "Camera", "enabled": false}, {"type": "SpectreCamera"}]})";

// A player whose own hands reach across the yard and kill with one blow, and a hit box the
// relayed attacks meet.
constexpr const char* kFighter = R"({"object": {"name": "Walker", "tag": "Player", "components": [
  {"type": "NetworkIdentity"}, {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor"}, {"type": "Animator"}, {"type": "FPSRayActive"},
  {"type": "HumanCharacter", "DestroyOnDead": false, "Damage": 255, "DamageLength": 40}],
 "children": [{"name": "Hitbox", "position": [0, 1, 0], "components": [{"type": "HitMark"},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.6, 1.6, 0.4]}]}]}})";

struct InTheMatch : Match {
  InTheMatch() {
    std::string level = kMatchLevel;
    const std::string bare = R"({"name": "HUD", "components": [{"type": "PlayerHUDCanvas"}]})";
    level.replace(level.find(bare), bare.size(), kDisplay);
    data.scene("level", level);
    data.write("templates/walker.json", kFighter);
    std::string gunner = kFighter;
    gunner.replace(gunner.find("\"Walker\""), 8, "\"Gunner\"");
    data.write("templates/gunner.json", gunner);
    start();  // again: the first host had loaded the plain walker with the menu
  }
  // The host and two clients in the battle.
  void play() {
    hostTheLevel();
    a = &join("a");
    b = &join("b");
    ASSERT_TRUE(peers->tickUntil([&] { return mine(*host) && mine(*a) && mine(*b) && match(*a) && match(*b); }, 400));
    ASSERT_TRUE(peers->tickUntil([&] { return match(*host)->IsBattleStart; }, 400));
    for (World* w : {host, a, b}) Peers::peer(*w).RegisterSpawnable("templates/gunner");
  }
  // `attacker` strikes at `victim` from where it stands on its own machine.
  static void strike(World& on, CharacterSystem& attacker, const CharacterSystem& victim) {
    World::Scope scope(on);
    const Vec3 from = attacker.transform().position() + Vec3{0, 1, 0};
    const Vec3 to = victim.transform().position() + Vec3{0, 1, 0};
    attacker.DoDamage(from, (to - from).normalized(), 1, 0, 1, 255, 40, 1, attacker.NetID, 0);
  }
  static std::vector<std::string> badges(World& w) {
    std::vector<std::string> out;
    for (const auto& badge : w.FindObjectOfType<GUIKillBadgeManager>()->badgeList) out.push_back(badge->KillText->text);
    return out;
  }
  static const KillFeedPopup& feed(World& w) { return *w.FindObjectOfType<KillFeedPopup>(); }
  static bool feedShown(World& w) { return feed(w).Frame->activeSelf(); }
  static std::string killedBy(World& w) {
    World::Scope scope(w);
    return KilledByText(w);
  }

  World* a = nullptr;
  World* b = nullptr;
};

TEST_F(InTheMatch, EveryMachineShowsAKillsBadgeAndOnlyTheKillersItsFeed) {
  ASSERT_NO_FATAL_FAILURE(play());
  peers->tick(50);  // the players who spawned on one point have stepped apart
  World::Scope scope(*host);
  // Away from b, so that nothing stands between a and what it strikes at, nor between a and
  // what strikes at it.
  CharacterSystem& fighter = *onHost(*a);
  Vec3 away = fighter.transform().position() - onHost(*b)->transform().position();
  away.y = 0;
  away = away.magnitude() > 0.1f ? away.normalized() : Vec3{1, 0, 0};
  CharacterSystem& victim = *mine(*host);
  victim.transform().setPosition(fighter.transform().position() + away * 6);
  CharacterSystem& seen = *CopyOn<CharacterSystem>(*a, victim.netId());
  ASSERT_TRUE(peers->tickUntil(
      [&] { return Distance(seen.transform().position(), victim.transform().position()) < 0.05f; }, 100));

  strike(*a, *mine(*a), seen);
  ASSERT_TRUE(peers->tickUntil([&] { return !victim.IsAlive && badges(*b).size() == 1; }, 50));
  peers->tick(2);
  const std::vector<std::string> first = {"Player a(1) <color='#F0C200FF'>Kill</color> Host"};
  for (World* w : {host, a, b}) EXPECT_EQ(badges(*w), first) << w->name();
  EXPECT_TRUE(feedShown(*a));
  EXPECT_EQ(feed(*a).KillCount->text, "击杀数 1");
  EXPECT_FALSE(feedShown(*host));
  EXPECT_FALSE(feedShown(*b));
  EXPECT_EQ(killedBy(*host), "killed by Player a");

  tickFor(3.5);
  EXPECT_FALSE(feedShown(*a)) << "gone after its duration";
  // A computer character of the server's kills the killer: named by every badge as a bot, by the
  // fallen player's machine as itself; nobody's feed shows it.
  SceneObject* gunner = host->Instantiate(*host->templates().Load("templates/gunner"),
                                          fighter.transform().position() + away * 3, Quat::identity());
  Peers::peer(*host).Spawn(gunner);
  peers->tick(5);
  strike(*host, *gunner->GetComponent<CharacterSystem>(), fighter);
  ASSERT_TRUE(peers->tickUntil([&] { return !mine(*a)->IsAlive && badges(*a).size() == 2; }, 50));
  peers->tick(2);
  for (World* w : {host, a, b}) {
    EXPECT_EQ(badges(*w).back(), "Bot(0) <color='#F0C200FF'>Kill</color> Player a") << w->name();
    EXPECT_FALSE(feedShown(*w)) << w->name();
  }
  EXPECT_EQ(killedBy(*a), "killed by Gunner");
}

// The client's own character, and the camera it carried in the game, went with the host.
TEST_F(InTheMatch, AClientWhoseHostLeftSeesTheLevelBehindWhatItIsTold) {
  ASSERT_NO_FATAL_FAILURE(play());
  ASSERT_TRUE(Camera::allCameras(*a).empty()) << "the spectator watches only once something turns it on";
  {
    World::Scope scope(*host);
    network(*host).DestroyMatch();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return Popup::Shown(*a).has_value(); }, 100));
  EXPECT_EQ(Popup::Shown(*a)->text, "The host left the game.");
  peers->tick(2);
  EXPECT_EQ(a->scenes().activeSceneName(), "level") << "until the player answers";
  const std::vector<Camera*> watching = Camera::allCameras(*a);
  ASSERT_EQ(watching.size(), 1u);
  EXPECT_NE(watching[0]->GetComponent<SpectreCamera>(), nullptr);
}

}  // namespace
}  // namespace norvo::testing
