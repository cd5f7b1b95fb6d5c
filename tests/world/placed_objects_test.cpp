// What a player places and what every machine learns of it: the server gives the placed object
// its identity before any machine sees it and refuses placements the character cannot make;
// doors toggle on the server for their key, once per cooldown; a late joiner sees both.
#include <regex>

#include "placed_world.h"
#include "platform/engine/reflect.h"
#include "platform/log/log.h"
#include "world/door_opener.h"
#include "world/object_spawn.h"

namespace norvo::testing {

// Counts the "OnPlacingReady" messages its object gets and keeps the identifier "OnItemUIDSet" gave.
class PlacingReadyProbe : public Component {
 public:
  int ready = 0;
  std::string uid;
  void OnPlacingReady() { ++ready; }
  void OnItemUIDSet(std::string set) { uid = std::move(set); }
};
NORVO_COMPONENT(PlacingReadyProbe, Component) { type.methods<&Self::OnPlacingReady, &Self::OnItemUIDSet>(); }

namespace {

const std::regex kUniqueId("[0-9A-F]+-[0-9A-F]+-[0-9A-F]+");

struct Placement : PlacedWorld {
  CharacterSystem* mine() const { return CopyOn<CharacterSystem>(*client, id); }
  Vec3 front() const { return CopyOn<CharacterSystem>(*host, id)->transform().position() + Vec3{0, 0, 2}; }
  void ask(const std::string& itemID, const std::string& itemData, int times = 1) {
    {
      World::Scope scope(*client);
      for (int i = 0; i < times; ++i)
        mine()->Command<&CharacterSystem::CmdRequestSpawnObject>(front(), Quat::identity(), itemID, itemData);
    }
    peers.tick(10);
  }
};

TEST_F(Placement, ThePlacedObjectCarriesTheServersIdentityOnEveryMachineALateJoinerIncluded) {
  hold(kWallItem, 2);
  const std::string wall = item(kWallItem)->ItemID;
  ask(wall, "note");
  const std::vector<ObjectPlacing*> onHost = Placed(*host);
  ASSERT_EQ(onHost.size(), 1u);
  EXPECT_EQ(onHost[0]->ItemID, wall);
  EXPECT_EQ(onHost[0]->ItemData, "note");
  EXPECT_TRUE(std::regex_match(onHost[0]->ItemUID, kUniqueId)) << onHost[0]->ItemUID;
  EXPECT_EQ(onHost[0]->GetComponent<PlacingReadyProbe>()->uid, onHost[0]->ItemUID) << "the box hears its key";

  ObjectPlacing* onClient = CopyOn<ObjectPlacing>(*client, onHost[0]->netId());
  ASSERT_NE(onClient, nullptr);
  EXPECT_EQ(onClient->ItemID, wall);
  EXPECT_EQ(onClient->ItemData, "note");
  EXPECT_EQ(onClient->ItemUID, onHost[0]->ItemUID);
  EXPECT_EQ(onClient->GetComponent<PlacingReadyProbe>()->ready, 1);

  ask(wall, "");
  ASSERT_EQ(Placed(*host).size(), 2u);
  EXPECT_NE(Placed(*host)[1]->ItemUID, onHost[0]->ItemUID) << "each placement its own identifier";

  World& late = lateJoiner();
  ObjectPlacing* onLate = CopyOn<ObjectPlacing>(late, onHost[0]->netId());
  ASSERT_NE(onLate, nullptr);
  EXPECT_EQ(onLate->ItemID, wall);
  EXPECT_EQ(onLate->ItemData, "note");
  EXPECT_EQ(onLate->ItemUID, onHost[0]->ItemUID);
}

TEST_F(Placement, TheServerRefusesDataBeyondItsBoundAToolNotInHandAndPlacementsFasterThanTheTool) {
  const std::string wall = item(kWallItem)->ItemID;
  ServerGrants(*host, id, kWallItem, 20);
  ask(wall, "");
  EXPECT_TRUE(Placed(*host).empty()) << "carried but not in hand";

  hold(kWallItem, 1);
  ask(wall, std::string(CharacterSystem::kPlacedDataMax + 1, 'x'));
  EXPECT_TRUE(Placed(*host).empty()) << "data beyond the bound";
  ask(wall, std::string(CharacterSystem::kPlacedDataMax, 'x'));
  EXPECT_EQ(Placed(*host).size(), 1u) << "data at the bound";

  ask(wall, "", 12);
  const size_t burst = Placed(*host).size();
  EXPECT_LT(burst, 13u) << "twelve asked at once, at a tool of two a second";
  peers.tick(100);  // two seconds
  ask(wall, "", 12);
  EXPECT_GT(Placed(*host).size(), burst) << "the tool's rate lets more through later";
  EXPECT_LT(Placed(*host).size(), burst + 12);
}

// A spawn shell becomes a local copy of its object with the shell's identity, and is gone.
TEST_F(PlacedWorld, ASpawnShellLeavesACopyOfItsObjectWithItsIdentity) {
  data.write("templates/test/shell.json", R"({"object": {"name": "Shell", "components": [{"type": "ObjectSpawn",
      "ItemID": "NV10", "ItemUID": "1-2-3", "Item": {"template": "templates/test/items/placed"}}]}})");
  Ref<SceneObject> shell;
  {
    World::Scope scope(*client);
    shell = Ref<SceneObject>(client->Instantiate(*client->templates().Load("templates/test/shell"), {4, 0, 4},
                                                 Quat::Euler(0, 30, 0)));
  }
  peers.tick(2);
  EXPECT_FALSE(shell) << "the shell is gone";
  std::vector<ObjectPlacing*> copies = client->FindObjectsOfType<ObjectPlacing>();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0]->netId(), 0u) << "a copy of this machine only";
  EXPECT_EQ(copies[0]->ItemID, "NV10");
  EXPECT_EQ(copies[0]->ItemUID, "1-2-3");
  EXPECT_NEAR(Distance(copies[0]->transform().position(), Vec3{4, 0, 4}), 0, 1e-5f);
}

struct Doors : PlacedWorld {
  void access(const std::string& key) {
    World::Scope scope(*host);
    Door(*host, "Door")->AccessDoor(key);
  }
  void use(const std::string& door) {
    World::Scope scope(*host);
    SceneObject* opener = host->Find(door);
    ASSERT_NE(opener, nullptr);
    opener->GetComponent<DoorOpener>()->Pickup(Ref<CharacterSystem>(CopyOn<CharacterSystem>(*host, id)));
  }
};

TEST_F(Doors, ADoorTogglesForItsKeyOncePerCooldownOnEveryMachine) {
  access("wrong");
  peers.tick(5);
  EXPECT_FALSE(Door(*host, "Door")->IsOpen);
  access("house");
  peers.tick(10);  // 0.2 s
  access("house");
  peers.tick(5);
  EXPECT_TRUE(Door(*host, "Door")->IsOpen) << "the second use came within the cooldown";
  EXPECT_TRUE(Door(*client, "Door")->IsOpen);
  peers.tick(50);
  EXPECT_NEAR(Door(*client, "Door")->LeafAngle(), Door(*client, "Door")->OpenAngle, 1e-3f) << "the leaf swung open";
  use("Door/Leaf");
  peers.tick(5);
  EXPECT_FALSE(Door(*client, "Door")->IsOpen) << "its opener carries the door's key";
}

TEST_F(Doors, ALockedDoorOpensOnlyForACharacterCarryingItsKeyAndALateJoinerSeesEachDoor) {
  use("Locked door");
  peers.tick(5);
  EXPECT_FALSE(Door(*host, "Locked door")->IsOpen);
  ServerGrants(*host, id, kHelmetItem, 1);
  use("Locked door");
  access("house");
  peers.tick(5);
  ASSERT_TRUE(Door(*host, "Locked door")->IsOpen);
  World& late = lateJoiner();
  EXPECT_TRUE(Door(late, "Locked door")->IsOpen);
  EXPECT_TRUE(Door(late, "Door")->IsOpen);
  peers.tick(50);
  EXPECT_NEAR(Door(late, "Door")->LeafAngle(), Door(late, "Door")->OpenAngle, 1e-3f);
}

}  // namespace
}  // namespace norvo::testing
