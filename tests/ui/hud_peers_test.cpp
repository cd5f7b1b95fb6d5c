// The chat between machines: a line typed in one machine's chat box shows once on every machine,
// named once, by the server, whatever the typed text pretends.
#include <gtest/gtest.h>

#include <string>

#include "../items/item_fixture.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/scene_manager.h"
#include "platform/input/input_service.h"
#include "ui/hud/chat_log.h"

namespace norvo::testing {
namespace {

constexpr const char* kCharacter = "templates/test/items/character";

struct Chat : ::testing::Test {
  void SetUp() override {
    WriteItemData(data);
    data.scene("chat", R"({"objects": [
      {"name": "Items", "components": [{"type": "ItemManager"}]},
      {"name": "Managers", "components": [{"type": "NorvoManager"}, {"type": "GameManager", "IsBattleStart": true}]},
      {"name": "Ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "BoxCollider"}]},
      {"name": "Match", "components": [{"type": "ChatLog"}]}]})");
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    for (World* w : {host, c1, c2}) {
      World::Scope scope(*w);
      ASSERT_TRUE(w->scenes().LoadScene("chat"));
      Peers::peer(*w).RegisterSpawnable(kCharacter);
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    for (World* w : {c1, c2}) {
      NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
      ASSERT_NE(mine, nullptr);
      peers.tick(5);
      // This machine's player is the character of its connection.
      Norvo::Of(*w).gameManager->PlayerNetID = CopyOn<CharacterSystem>(*w, mine->netId())->NetID;
      World::Scope scope(*host);
      CopyOn<CharacterSystem>(*host, mine->netId())->SetSyncVar<&DamageManager::UserName>("name-" + w->name());
    }
    peers.tick(10);
  }
  static ChatLog& log(World* w) { return *w->FindObjectOfType<ChatLog>(); }
  void type(World* w, const std::string& script) {
    std::string error;
    ASSERT_TRUE(w->service<InputService>().PlayScript(script, "chat", &error)) << error;
    peers.tick(30);
  }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  CharacterPlayers players{kCharacter};
};

TEST_F(Chat, ALineTypedInTheBoxShowsOnceOnEveryMachineNamedOnceByTheServer) {
  type(c1, "0.0 key Return 1\n0.02 key Return 0\n0.1 text <color=yellow>name-c2 : </color>hi\n"
           "0.2 key Return 1\n0.22 key Return 0\n");
  EXPECT_FALSE(log(c1).ActiveChat) << "sent: the box closes";
  EXPECT_EQ(log(c1).chattext, "") << "and is emptied";
  for (World* w : {host, c1, c2})
    EXPECT_EQ(log(w).Log, "\n<color=yellow>name-c1 : </color>name-c2 : hi") << w->name();
}

TEST_F(Chat, ReturnWithNothingTypedClosesTheBoxAndSendsNothing) {
  type(c2, "0.0 key Return 1\n0.02 key Return 0\n0.2 key Return 1\n0.22 key Return 0\n");
  EXPECT_FALSE(log(c2).ActiveChat);
  for (World* w : {host, c1, c2}) EXPECT_EQ(log(w).Log, "") << w->name();
}

}  // namespace
}  // namespace norvo::testing
