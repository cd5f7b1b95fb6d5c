#pragma once
// A host and clients on a small level for the world's own objects: the test catalogue (its wall
// a placing tool whose placed object carries ObjectPlacing), a door that toggles for the key
// "house" and one that opens only for a character carrying the helmet, and the scene's managers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "../items/item_fixture.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "items/character_inventory.h"
#include "platform/engine/scene_manager.h"
#include "world/door_frame.h"
#include "world/object_placing.h"

namespace norvo::testing {

enum PlacedWorldItem { kHelmetItem = 2, kWallItem = 10 };

inline void ReplaceIn(const TestData& data, const std::string& file, const std::string& from, const std::string& to) {
  std::ifstream in(data.path(file));
  std::stringstream text;
  text << in.rdbuf();
  std::string s = text.str();
  const size_t at = s.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  s.replace(at, from.size(), to);
  data.write(file, s);
}

struct PlacedWorld : ::testing::Test {
  PlacedWorld() {
    WriteItemData(data);
    data.write("templates/test/items/placed.json", R"({"object": {"name": "Placed wall", "components": [
        {"type": "NetworkIdentity"}, {"type": "ObjectPlacing"}, {"type": "PlacingReadyProbe"}]}})");
    // The wall shows in the hand, so the server knows when it is held.
    data.write("templates/test/items/Wall worn.json", R"({"object": {"name": "Worn Wall", "components": [
        {"type": "ItemEquipment", "itemType": "Use"}, {"type": "MeshRenderer"}]}})");
    ReplaceIn(data, "templates/test/items/Wall.json", R"("ItemName": "Wall")",
              R"("ItemName": "Wall", "ItemEquip": {"template": "templates/test/items/Wall worn"})");
    data.write("templates/test/items/Wall held.json", R"({"object": {"name": "Held Wall", "components": [
        {"type": "FPSItemPlacing", "FireRate": 0.5, "Item": {"template": "templates/test/items/placed"},
         "ItemUsed": {"template": "templates/test/items/Wall"}}]}})");
    ReplaceIn(data, "scenes/level.json", R"({"type": "NorvoManager"}]})",
              R"({"type": "NorvoManager"}, {"type": "GameManager"}, {"type": "AIManager"}]},
      {"id": "door", "name": "Door", "components": [{"type": "NetworkIdentity"},
        {"type": "DoorFrame", "DoorKey": "house", "Leaf": {"ref": "leaf"}}], "children": [
        {"id": "leaf", "name": "Leaf", "components": [{"type": "DoorOpener", "Door": {"ref": "door"}}]}]},
      {"id": "locked", "name": "Locked door", "position": [5, 0, 0], "components": [{"type": "NetworkIdentity"},
        {"type": "DoorFrame", "DoorKey": "house"}, {"type": "DoorOpener", "Door": {"ref": "locked"},
          "KeyItem": {"template": "templates/test/items/Helmet"}}]})");
  }
  void SetUp() override {
    host = &peers.add("host");
    client = &peers.add("client");
    for (World* w : {host, client}) load(*w);
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *client, Address());
    ASSERT_NE(mine, nullptr);
    peers.tick(10);
    id = mine->netId();
    inv = CopyOn<CharacterInventory>(*client, id);
    ASSERT_NE(inv, nullptr);
    Norvo::Of(*client).gameManager->PlayerNetID = CopyOn<CharacterSystem>(*client, id)->NetID;
    peers.tick(2);
  }
  static void load(World& w) {
    w.scenes().LoadScene("level");
    Peers::peer(w).RegisterSpawnable("templates/test/items/character");
  }
  // A client that joins now, with its own player.
  World& lateJoiner() {
    World& late = peers.add("late");
    load(late);
    EXPECT_NE(peers.JoinAsPlayer(*host, late, Address()), nullptr);
    peers.tick(10);
    return late;
  }
  ItemData* item(int i) const { return Catalogue(*client)->GetItem(i); }
  // Gives the client's character `num` of item i (the server counting them too) and takes it in hand.
  void hold(int i, int num) {
    ServerGrants(*host, id, i, num);
    World::Scope scope(*client);
    inv->ToggleUseEquipped(inv->AddItemByItemData(item(i), num, -1, -1));
    peers.tick(5);
  }
  static DoorFrame* Door(World& w, const std::string& name) {
    SceneObject* door = w.Find(name);
    return door ? door->GetComponent<DoorFrame>() : nullptr;
  }
  // The spawned copies of placed objects on a machine, in spawn order.
  static std::vector<ObjectPlacing*> Placed(World& w) {
    std::vector<ObjectPlacing*> out;
    for (ObjectPlacing* p : w.FindObjectsOfType<ObjectPlacing>())
      if (p->netId() != 0) out.push_back(p);
    return out;
  }

  TestData data;
  Peers peers{data.dir()};
  CharacterPlayers players{"templates/test/items/character"};
  World* host = nullptr;
  World* client = nullptr;
  NetId id = 0;
  CharacterInventory* inv = nullptr;
};

}  // namespace norvo::testing
