// The server's spawners on a host: loot inside its spawner's box on the ground, a once-batch
// made when the first player comes near and never again, refills that wait a full pause after
// one disappears, and object spawners that try once a pause whether or not they are full.
#include <algorithm>
#include <set>

#include "placed_world.h"
#include "world/item_spawner.h"
#include "world/objects_spawner.h"

namespace norvo::testing {
namespace {

struct Spawners : PlacedWorld {
  void SetUp() override {
    host = &peers.add("host");
    load(*host);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
  }
  // A spawner made from data (so that it wakes with its fields), at `position` with `scale`.
  template <class T>
  T* make(const std::string& component, Vec3 position, Vec3 scale) {
    const std::string path = "templates/test/spawner" + std::to_string(++made_);
    data.write(path + ".json", R"({"object": {"name": "Spawner", "components": [)" + component + "]}}");
    World::Scope scope(*host);
    SceneObject* made = host->Instantiate(*host->templates().Load(path), position, Quat::identity());
    made->transform().setLocalScale(scale);
    return made->GetComponent<T>();
  }
  SceneObject* player(Vec3 at) {
    World::Scope scope(*host);
    SceneObject* p = host->CreateObject("Someone");
    p->tag = "Player";
    p->transform().setPosition(at);
    return p;
  }
  static int Live(const std::vector<Ref<SceneObject>>& list) { return LiveCount(list); }
  int made_ = 0;
};

TEST_F(Spawners, SpawnedItemsLieAtWholeUnitOffsetsInsideTheirBoxOnTheGround) {
  struct Case {
    Vec3 scale;
    int lowX, highX, lowZ, highZ;  // offsets, both included
  };
  const Case cases[] = {{{1, 1, 1}, 0, 0, 0, 0}, {{10, 1, 6}, -5, 4, -3, 2}, {{7, 1, 3}, -3, 2, -1, 0}};
  const Vec3 centre{20, 5, 30};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale.x);
    auto* spawner = make<ItemSpawner>(R"({"type": "ItemSpawner", "SpawnOnStart": false, "SpawnByPlayerEnter": false,
                                         "SpawnJustOnce": false, "ItemMax": 0})",
                                      centre, c.scale);
    std::set<int> xs, zs;
    World::Scope scope(*host);
    for (int i = 0; i < 60; ++i) {
      SceneObject* made = spawner->Spawn();
      ASSERT_NE(made, nullptr);
      const Vec3 at = made->transform().position() - centre;
      EXPECT_FLOAT_EQ(at.x, std::round(at.x));
      EXPECT_FLOAT_EQ(at.z, std::round(at.z));
      EXPECT_NEAR(made->transform().position().y, 0.1f, 1e-3f) << "on the ground, at the offset";
      xs.insert(static_cast<int>(at.x));
      zs.insert(static_cast<int>(at.z));
    }
    EXPECT_EQ(*xs.begin(), c.lowX);
    EXPECT_EQ(*xs.rbegin(), c.highX);
    EXPECT_EQ(*zs.begin(), c.lowZ);
    EXPECT_EQ(*zs.rbegin(), c.highZ);
    host->Destroy(&spawner->object());
  }
}

TEST_F(Spawners, AOnceSpawnerMakesOneBatchWhenThePlayerFirstComesNear) {
  auto* spawner = make<ItemSpawner>(R"({"type": "ItemSpawner", "SpawnOnStart": false, "ItemMax": 3})", {50, 5, 50},
                                    {4, 1, 4});
  SceneObject* someone = player({50, 5, 60});
  peers.tick(20);
  EXPECT_TRUE(spawner->itemList.empty()) << "ten units away, farther than its x scale";
  someone->transform().setPosition({50, 5, 48});
  peers.tick(5);
  const size_t batch = spawner->itemList.size();
  EXPECT_GE(batch, 1u);
  EXPECT_LE(batch, 3u);
  someone->transform().setPosition({50, 5, 60});
  peers.tick(5);
  someone->transform().setPosition({50, 5, 50});
  peers.tick(20);
  EXPECT_EQ(spawner->itemList.size(), batch) << "never again";
}

TEST_F(Spawners, ARefillWaitsAFullPauseAfterOneOfAFullSetDisappears) {
  auto* spawner = make<ItemSpawner>(R"({"type": "ItemSpawner", "SpawnOnStart": false, "SpawnByPlayerEnter": false,
                                       "SpawnJustOnce": false, "ItemMax": 2, "timeSpawn": 1})",
                                    {0, 5, 0}, {4, 1, 4});
  peers.tick(110);  // 2.2 s
  ASSERT_EQ(Live(spawner->itemList), 2);
  peers.tick(100);
  EXPECT_TRUE(spawner->full);
  EXPECT_EQ(Live(spawner->itemList), 2);
  Peers::peer(*host).Destroy(spawner->itemList[0].get());
  peers.tick(45);  // 0.9 s
  EXPECT_EQ(Live(spawner->itemList), 1);
  peers.tick(10);
  EXPECT_EQ(Live(spawner->itemList), 2);
}

TEST_F(Spawners, AnObjectSpawnerTriesOncePerPauseAndRefillsWhatWasDestroyed) {
  auto* spawner = make<ObjectsSpawner>(R"({"type": "ObjectsSpawner", "ObjMax": 2, "timeSpawn": 1,
                                          "Obj": [{"template": "templates/test/items/placed"}]})",
                                       {0, 5, 0}, {4, 1, 4});
  peers.tick(2);
  EXPECT_EQ(Live(spawner->itemList), 1) << "one at its start";
  peers.tick(55);
  EXPECT_EQ(Live(spawner->itemList), 2);
  peers.tick(100);
  EXPECT_EQ(Live(spawner->itemList), 2) << "full";
  Peers::peer(*host).Destroy(spawner->itemList[1].get());
  peers.tick(50);
  EXPECT_EQ(Live(spawner->itemList), 2) << "the next attempt makes one again";
}

}  // namespace
}  // namespace norvo::testing
