// The placed objects of a level in the server's preference store: the four lists written exactly
// as the store keeps them, restored on the next start with their identities, and a damaged or
// missing store restoring what it safely can without losing what is stored.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/replication/net_harness.h"
#include "../support/prefs_file.h"
#include "../support/test_data.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_manager.h"
#include "persistence/scene_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/log/log.h"
#include "world/object_placing.h"

namespace norvo::testing {
namespace {

constexpr int kItems = 13;  // NV7 and NV12 place something, the others do not

struct SceneSaveWorld : ::testing::Test {
  SceneSaveWorld() {
    data.write("templates/test/placed.json", R"({"object": {"name": "Placed", "components": [
        {"type": "NetworkIdentity"}, {"type": "ObjectPlacing"}]}})");
    data.write("templates/test/placer.json", R"({"object": {"name": "Placer", "components": [
        {"type": "FPSItemPlacing", "Item": {"template": "templates/test/placed"}}]}})");
    std::string list;
    for (int i = 0; i < kItems; ++i) {
      const std::string path = "templates/test/item" + std::to_string(i);
      const bool placeable = i == 7 || i == 12;
      data.write(path + ".json", R"({"object": {"name": "Item", "components": [{"type": "NetworkIdentity"},
          {"type": "ItemData", "ItemName": "Item )" + std::to_string(i) + "\"" +
                                     (placeable ? R"(, "ItemFPS": {"template": "templates/test/placer"})" : "") + "}]}}");
      list += std::string(list.empty() ? "" : ", ") + R"({"template": ")" + path + R"("})";
    }
    const std::string save = R"({"name": "Save", "components": [{"type": "NetworkIdentity"}, {"type": "SceneSave"}]})";
    const std::string managers = R"({"name": "Managers", "components": [{"type": "NorvoManager"}]})";
    const std::string catalogue = R"({"name": "Items", "components": [{"type": "ItemManager", "ItemsList": [)" + list + "]}]}";
    data.scene("wastefield", R"({"objects": [)" + catalogue + ", " + managers + ", " + save + "]}");
    data.scene("other", R"({"objects": [)" + catalogue + ", " + managers + ", " + save + "]}");
    data.scene("bare", R"({"objects": [)" + managers + ", " + save + "]}");
  }

  // A server of `scene` on the preference file, started and past its level's start.
  World& open(const std::string& scene) {
    World& w = peers.add("server" + std::to_string(++started), prefsPath);
    w.scenes().LoadScene(scene);
    return w;
  }
  void serve(World& w) {
    EXPECT_TRUE(Peers::peer(w).StartHost(Address(static_cast<uint16_t>(kPort + started))));
    peers.tick(3);
  }
  World& start(const std::string& scene) {
    World& w = open(scene);
    serve(w);
    return w;
  }
  static std::vector<ObjectPlacing*> Placed(World& w) {
    std::vector<ObjectPlacing*> out;
    for (ObjectPlacing* p : w.FindObjectsOfType<ObjectPlacing>())
      if (p->netId() != 0) out.push_back(p);
    return out;
  }
  static SceneSave& Save(World& w) { return *w.FindObjectOfType<SceneSave>(); }
  void store(const std::string& scene, const std::string& ids, const std::string& uids, const std::string& pos,
             const std::string& rot) {
    World w(WorldOptions{}.withPrefs(prefsPath));
    w.prefs().SetString(scene + "OBJID", ids);
    w.prefs().SetString(scene + "OBJUID", uids);
    w.prefs().SetString(scene + "OBJPOS", pos);
    w.prefs().SetString(scene + "OBJROT", rot);
    ASSERT_TRUE(w.prefs().Save());
  }

  TestData data;
  std::string prefsPath = data.path("prefs.db");
  Peers peers{data.dir()};
  int started = 0;
};

TEST_F(SceneSaveWorld, TheStoreHoldsEachListAsWrittenAndTheNextServerRestoresEveryObject) {
  {
    World& first = start("wastefield");
    World::Scope scope(first);
    ItemManager& items = *Norvo::Of(first).itemManager;
    ASSERT_NE(items.DirectPlacingObject("NV12", "61A8F3C2-3D0900-1B2E3F4A", {10.5f, 2, -3.25f}, Quat::identity()),
              nullptr);
    ASSERT_NE(items.DirectPlacingObject("NV7", "61A8F3C9-4C4B40-2A3B4C5D", {0, 0.1f, 100},
                                        Quat{0, 0.7071068f, 0, 0.7071068f}),
              nullptr);
    Save(first).SaveObjectPlacing();
    ASSERT_TRUE(first.prefs().Save());
  }
  PrefsFile stored(prefsPath);
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored.value("wastefieldOBJID"), "NV12,NV7,");
  EXPECT_EQ(stored.value("wastefieldOBJUID"), "61A8F3C2-3D0900-1B2E3F4A,61A8F3C9-4C4B40-2A3B4C5D,");
  EXPECT_EQ(stored.value("wastefieldOBJPOS"), "10.5,2,-3.25|0,0.1,100|");
  EXPECT_EQ(stored.value("wastefieldOBJROT"), "0,0,0,1|0,0.7071068,0,0.7071068|");

  World& second = start("wastefield");
  const std::vector<ObjectPlacing*> placed = Placed(second);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0]->ItemID, "NV12");
  EXPECT_EQ(placed[0]->ItemUID, "61A8F3C2-3D0900-1B2E3F4A");
  EXPECT_EQ(placed[1]->ItemID, "NV7");
  EXPECT_EQ(placed[1]->ItemUID, "61A8F3C9-4C4B40-2A3B4C5D");
  EXPECT_NEAR(Distance(placed[0]->transform().position(), Vec3{10.5f, 2, -3.25f}), 0, 1e-5f);
  EXPECT_NEAR(Distance(placed[1]->transform().position(), Vec3{0, 0.1f, 100}), 0, 1e-5f);
  EXPECT_NEAR(std::abs(Dot(placed[1]->transform().rotation(), Quat::Euler(0, 90, 0))), 1, 1e-6f);
}

TEST_F(SceneSaveWorld, ASavedEmptySceneStoresEmptyListsAndAnotherScenesListsStay) {
  store("wastefield", "NV7,", "U1,", "1,2,3|", "0,0,0,1|");
  World& other = start("other");
  {
    World::Scope scope(other);
    Save(other).SaveObjectPlacing();
  }
  EXPECT_EQ(other.prefs().GetString("otherOBJID"), "");
  EXPECT_TRUE(other.prefs().HasKey("otherOBJROT"));
  EXPECT_EQ(other.prefs().GetString("wastefieldOBJID"), "NV7,");
  EXPECT_TRUE(Placed(other).empty());
}

// A level that starts without its catalogue restores nothing; its saves must not overwrite the
// placements it never restored.
TEST_F(SceneSaveWorld, NothingIsSavedBeforeALoadHasRun) {
  store("bare", "NV7,", "U1,", "1,2,3|", "0,0,0,1|");
  World& bare = start("bare");
  EXPECT_FALSE(Save(bare).loaded());
  peers.tick(250);  // five seconds, past the save interval
  EXPECT_EQ(bare.prefs().GetString("bareOBJID"), "NV7,");
  EXPECT_EQ(bare.prefs().GetString("bareOBJPOS"), "1,2,3|");
}

TEST_F(SceneSaveWorld, DamagedListsRestoreWhatAllFourHoldWithNoTurnForABadOne) {
  struct Case {
    const char* name;
    const char* ids;
    const char* uids;
    const char* pos;
    const char* rot;
    size_t restored;
    bool warned;
  };
  const Case cases[] = {
      {"rotations missing, zero, not finite, short", "NV7,NV7,NV7,NV7,", "A,B,C,D,", "1,0,0|2,0,0|3,0,0|4,0,0|",
       "|0,0,0,0|nan,0,0,1|0,1|", 4, false},
      {"fewer identifiers than IDs", "NV7,NV12,NV7,", "A,B,", "1,0,0|2,0,0|3,0,0|", "0,0,0,1|0,0,0,1|0,0,0,1|", 2,
       true},
      {"fewer positions than IDs", "NV7,NV12,", "A,B,", "1,0,0|", "0,0,0,1|0,0,0,1|", 1, true},
      {"an unknown and an unplaceable ID", "NV99,NV3,NV7,", "A,B,C,", "1,0,0|2,0,0|3,0,0|", "0,0,0,1|0,0,0,1|0,0,0,1|",
       1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store("wastefield", c.ids, c.uids, c.pos, c.rot);
    World& w = open("wastefield");
    LogCapture log(w.log());
    serve(w);
    const std::vector<ObjectPlacing*> placed = Placed(w);
    ASSERT_EQ(placed.size(), c.restored);
    for (ObjectPlacing* p : placed) {
      const Quat q = p->transform().rotation();
      EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.w));
      EXPECT_NEAR(Dot(q, q), 1, 1e-5f);
    }
    bool warned = false;
    for (const LogLine& line : log.lines())
      warned |= line.level == LogLevel::Warning && line.text.find("lists of different lengths") != std::string::npos;
    EXPECT_EQ(warned, c.warned);
    if (c.restored == 4) {
      EXPECT_NEAR(std::abs(Dot(placed[0]->transform().rotation(), Quat::identity())), 1, 1e-6f);
    }
  }
}

}  // namespace
}  // namespace norvo::testing

namespace norvo::testing {
namespace {

// The default level's wooden box placed by a host, filled, and the level started again on the
// same store: the box stands where it stood with what it held, found by its identifier.
TEST(PlacedBox, ARestoredBoxHoldsWhatItHeldBeforeTheLevelStartedAgain) {
  TestData data;
  const std::string prefs = data.path("prefs.db");
  const Vec3 at{3, 0, -6};
  auto level = [&](World& w) {
    World::Scope scope(w);
    EXPECT_TRUE(w.scenes().LoadScene("wastefield"));
    for (int i = 0; i < 10; ++i) w.Tick(0.02f);
  };
  std::string held;
  {
    World first(WorldOptions{}.withName("first").withPrefs(prefs));
    level(first);
    World::Scope scope(first);
    ItemManager& items = *Norvo::Of(first).itemManager;
    SceneObject* box = items.DirectPlacingObject(items.GetItemDataByName("Wooden box")->ItemID, "BOX-1", at,
                                                 Quat::identity());
    ASSERT_NE(box, nullptr);
    first.Tick(0.02f);
    auto* stock = box->GetComponent<CharacterInventory>();
    ASSERT_NE(stock, nullptr);
    stock->AddItemByItemData(items.GetItemDataByName("Food"), 3, -1, -1);
    for (int i = 0; i < 200; ++i) first.Tick(0.02f);  // past a save of the level
    held = stock->GetItemDataText();
    ASSERT_TRUE(first.prefs().Save());
  }
  ASSERT_NE(held.find("3,"), std::string::npos) << held;
  World second(WorldOptions{}.withName("second").withPrefs(prefs));
  level(second);
  std::vector<ObjectPlacing*> placed;
  for (ObjectPlacing* p : second.FindObjectsOfType<ObjectPlacing>())
    if (p->netId() != 0) placed.push_back(p);
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0]->ItemUID, "BOX-1");
  EXPECT_NEAR(Distance(placed[0]->transform().position(), at), 0, 1e-5f);
  EXPECT_EQ(placed[0]->GetComponent<CharacterInventory>()->GetItemDataText(), held);
}

}  // namespace
}  // namespace norvo::testing
