// The offers in a game: the timed weapon offer's schedule, the weapon the server grants (once per
// offer, from its own list, at "CubePoint" on every peer), and the requests the menus make —
// which a host without any method must not stand in the way of.
#include <gtest/gtest.h>

#include "../platform/replication/net_harness.h"
#include "../support/test_data.h"
#include "ads/ad_empty.h"
#include "ads/desktop_host_rules.h"
#include "ads/time_ad.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/item_data.h"
#include "multiplayer/game_network.h"
#include "platform/engine/scene_manager.h"
#include "platform/host/desktop_host.h"
#include "platform/replication/network_connection.h"
#include "ui/game_menu_canvas.h"
#include "ui/main_menu_manager.h"
#include "ui/popup_ui.h"

namespace norvo::testing {
namespace {

const char* kMenu = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"name": "Managers", "components": [{"type": "GameManager"},
    {"type": "CharacterManager", "CharacterPresets": [{"CharacterPrefab": {"template": "templates/walker"}}]}]},
  {"name": "Network", "components": [{"type": "GameNetwork", "lobbyScene": "menu", "networkAddress": "127.0.0.1",
    "maxConnections": 8, "lobbyPlayerPrefab": {"template": "templates/lobby_player"},
    "gamePlayerPrefab": {"template": "templates/connector"}, "playerPrefab": {"template": "templates/connector"},
    "NetworkGamePlay": {"template": "templates/match"}}]},
  {"name": "AdEmpty", "components": [{"type": "AdEmpty"}]},
  {"name": "Menu", "components": [{"type": "MainMenuManager", "SceneStart": "level"}, {"type": "PopupUI"}]}]})";
const char* kLevel = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "PlayerManager"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [60, 1, 60], "components": [{"type": "BoxCollider"}]},
  {"name": "Spawn", "position": [10, 0.05, 0], "components": [{"type": "PlayerSpawner"}]},
  {"name": "CubePoint", "position": [3, 1, 4]},
  {"name": "OfferDialog", "id": "OfferDialog"},
  {"name": "PauseMenu", "components": [{"type": "GameMenuCanvas"}]},
  {"name": "Offer", "components": [{"type": "TimeAd", "Popup": {"ref": "OfferDialog"},
    "Itemlist": [{"template": "templates/pistol"}, {"template": "templates/rifle"}]}]}]})";

std::string ItemTemplate(const std::string& name, int numtag) {
  return R"({"object": {"name": ")" + name + R"(", "components": [{"type": "NetworkIdentity"},
    {"type": "ItemData", "ItemName": ")" + name + R"(", "NumTag": )" + std::to_string(numtag) + "}]}}";
}

struct Offers : ::testing::Test {
  Offers() {
    data.scene("menu", kMenu);
    data.scene("level", kLevel);
    data.write("templates/walker.json", R"({"object": {"name": "Walker", "components": [{"type": "NetworkIdentity"},
      {"type": "CharacterController"}, {"type": "CharacterMotor"}, {"type": "CharacterSystem"}]}})");
    data.write("templates/connector.json",
               R"({"object": {"name": "Connector", "components": [{"type": "NetworkIdentity"}, {"type": "PlayerConnector"}]}})");
    data.write("templates/lobby_player.json",
               R"({"object": {"name": "Lobby", "components": [{"type": "NetworkIdentity"}, {"type": "LobbyPlayer"}]}})");
    data.write("templates/match.json", R"({"object": {"name": "Match", "components": [{"type": "NetworkIdentity"},
      {"type": "PlayersManager"}, {"type": "ScoreManager"}, {"type": "NetworkGameplayManager", "CountdownToPlane": 0}]}})");
    data.write("templates/pistol.json", ItemTemplate("Pistol", 7));
    data.write("templates/rifle.json", ItemTemplate("Rifle", 8));
    peers = std::make_unique<Peers>(data.dir());
    host = &add("host");
  }
  World& add(const std::string& name) {
    World& w = peers->add(name);
    World::Scope scope(w);
    EXPECT_TRUE(w.scenes().LoadScene("menu"));
    w.Tick(0.02f);
    return w;
  }
  static DesktopHost& desktop(World& w) { return dynamic_cast<DesktopHost&>(w.service<HostBridge>().currentActivity()); }
  static std::vector<std::string> calls(World& w) {
    std::vector<std::string> out;
    for (const auto& c : desktop(w).calls()) out.push_back(c.method + (c.argument ? "(" + *c.argument + ")" : ""));
    return out;
  }
  static TimeAd& offer(World& w) { return *TimeAd::Instance(w); }
  static std::vector<ItemData*> items(World& w) {
    std::vector<ItemData*> out;
    for (ItemData* item : w.FindObjectsOfType<ItemData>())
      if (!item->object().isTemplate()) out.push_back(item);
    return out;
  }
  bool inLevel(World& w) { return w.scenes().activeSceneName() == "level" && TimeAd::Instance(w); }

  TestData data;
  std::unique_ptr<Peers> peers;
  World* host = nullptr;
};

TEST_F(Offers, TheMenusAskTheHostInOrderAndARefusingHostStillLetsThePlayerPlay) {
  std::string error;
  ASSERT_TRUE(ApplyDesktopHostRules(desktop(*host), "*=refuse", error));
  LogCapture log(host->log());
  {
    World::Scope scope(*host);
    MainMenuManager& menu = *MainMenuManager::menu(*host);
    menu.YinSiZhengCe();
    PopupUI::Instance(*host)->NewCharacter();
    menu.StartSinglePlayer();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return inLevel(*host); }, 150)) << "single player starts all the same";
  {
    World::Scope scope(*host);
    host->FindObjectOfType<GameMenuCanvas>(true)->Disconnect();
  }
  std::vector<std::string> asked;
  for (const std::string& line : log.texts())
    if (line.rfind("Host call: ", 0) == 0) asked.push_back(line.substr(11));
  EXPECT_EQ(asked, (std::vector<std::string>{"YinSiZhengCe", "ADShowReward(NewCharacter)", "ADShowNative",
                                                     "DisableShowBanner", "EnableShowBanner"}));
}

TEST_F(Offers, TheFirstOfferWaitsForItsDelayThenComesAtItsPeriod) {
  {
    World::Scope scope(*host);
    MainMenuManager::menu(*host)->StartSinglePlayer();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return inLevel(*host); }, 150));
  TimeAd& ad = offer(*host);
  SceneObject& popup = *ad.Popup;
  EXPECT_FALSE(popup.activeSelf());
  auto secondsUntilOpen = [&](int limit) {
    for (int tenths = 1; tenths <= limit * 10; ++tenths) {
      peers->tick(1, 0.1f);
      if (popup.activeSelf()) return tenths / 10.0f;
    }
    return -1.0f;
  };
  const float first = secondsUntilOpen(200);
  EXPECT_NEAR(first, 120.1f, 0.15f) << "not before 120 s of counted play";
  EXPECT_FALSE(ad.StartCount);
  peers->tick(100, 0.1f);
  EXPECT_TRUE(popup.activeSelf()) << "an open offer stays until closed";
  {
    World::Scope scope(*host);
    ad.closeUI();
  }
  EXPECT_NEAR(secondsUntilOpen(100), 35, 0.15f);
  const std::vector<std::string> seen = calls(*host);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "ADShowChaPing"), 1);
  EXPECT_EQ(std::count(seen.begin(), seen.end(), "ADShowNative"), 3) << "the start, then each opening";
}

TEST_F(Offers, AWatchedOfferGivesOneWeaponAtTheSpawnPointOnEveryPeer) {
  {
    World::Scope scope(*host);
    GameNetwork& network = *Norvo::Of(*host).gameNetwork;
    network.HostGame("level", false);
    network.StartServerGame();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return inLevel(*host); }, 150));
  World& client = add("client");
  {
    World::Scope scope(client);
    GameNetwork& network = *Norvo::Of(client).gameNetwork;
    network.networkPort = Norvo::Of(*host).gameNetwork->networkPort;
    network.JoinGame();
  }
  ASSERT_TRUE(peers->tickUntil([&] { return inLevel(client); }, 300));
  std::string error;
  ASSERT_TRUE(ApplyDesktopHostRules(desktop(client), "ADShowReward=reward@0.5", error));
  LogCapture serverLog(host->log());
  auto accept = [&] {
    World::Scope scope(client);
    offer(client).Click();
    EXPECT_EQ(client.time.timeScale, 1) << "a game shared with others is never paused";
    peers->tick(60);  // the host's answer, then the claim to the server
  };
  auto refusals = [&] {
    int n = 0;
    for (const LogLine& line : serverLog.lines()) n += line.text.find("refused: no offer of it is due") != std::string::npos;
    return n;
  };

  accept();
  EXPECT_TRUE(items(*host).empty()) << "no offer is due before the first delay";
  EXPECT_EQ(refusals(), 1);

  peers->tick(1250, 0.1f);
  accept();
  ASSERT_EQ(items(*host).size(), 1u);
  ASSERT_TRUE(peers->tickUntil([&] { return items(client).size() == 1; }, 50));
  for (World* w : {host, &client}) {
    ItemData& item = *items(*w)[0];
    EXPECT_TRUE(item.ItemName == "Pistol" || item.ItemName == "Rifle") << item.ItemName;
    EXPECT_NEAR(item.transform().position().x, 3, 0.01f);
    EXPECT_NEAR(item.transform().position().z, 4, 0.01f);
  }
  EXPECT_EQ(offer(*host).itemPick.get()->ItemName, items(*host)[0]->ItemName);

  // The host's own player asks through its own connection, and has an offer of its own.
  ASSERT_TRUE(ApplyDesktopHostRules(desktop(*host), "ADShowReward=reward", error));
  {
    World::Scope scope(*host);
    offer(*host).Click();
  }
  peers->tick(60);
  EXPECT_EQ(items(*host).size(), 2u);

  // A client that claims again without a new offer, and one that claims with its own message.
  {
    World::Scope scope(client);
    Peers::peer(client).clientConnection()->Send(TimeAd::MsgFreeWeapon);
    offer(client).Spawn();
  }
  peers->tick(20);
  EXPECT_EQ(items(*host).size(), 2u) << "one weapon per offer";
  EXPECT_EQ(refusals(), 3);

  peers->tick(360, 0.1f);
  {
    World::Scope scope(*host);
    offer(*host).Itemlist.clear();
  }
  accept();
  EXPECT_EQ(items(*host).size(), 2u) << "an empty list gives nothing";
}

}  // namespace
}  // namespace norvo::testing
