// The catalogue's identities and look-ups, and the third-person weapon's tracers.
#include <gtest/gtest.h>

#include "../platform/replication/net_harness.h"
#include "item_fixture.h"
#include "items/item_equipment.h"
#include "items/shot_spread.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/log/log.h"

namespace norvo::testing {
namespace {

// A world without a host, for look-ups that need no network. The item files are written before the
// scene that lists them is loaded.
struct Catalogue_ : ::testing::Test {
  Catalogue_() {
    WriteItemData(data);
    w.scenes().LoadScene("level");
  }
  TestData data;
  World w{WorldOptions{}.withName("solo").withData(data.dir())};
  // Declared after the world it refers to, so it is destroyed before that world.
  World::Scope scope{w};
};

TEST_F(Catalogue_, NumbersItsEntriesAndFindsThemByIndexIdAndName) {
  ItemManager* items = Catalogue(w);
  ASSERT_NE(items, nullptr);
  EXPECT_EQ(Norvo::Of(w).itemManager.get(), items) << "the registry reaches it";
  for (int i = 0; i < 3; ++i) {
    // An entry's ID is "NV" followed by its position in the list, which ties the index and ID
    // look-ups together.
    EXPECT_EQ(items->GetItem(i)->ItemID, "NV" + std::to_string(i));
    EXPECT_EQ(items->GetItem(i)->ItemIndex, i);
  }
  EXPECT_EQ(items->GetIndexByID("NV2"), 2);
  EXPECT_EQ(items->GetIndexByID("nv2"), -1) << "IDs compare exactly";
  EXPECT_EQ(items->GetItem(-1), nullptr);
  EXPECT_EQ(items->GetItem(static_cast<int>(items->ItemsList.size())), nullptr);
  EXPECT_EQ(items->GetItemDataByName("Helmet"), items->GetItem(2));
  // Renames the armour, so that entries 2 and 4 share a name and the search has two candidates.
  items->GetItem(4)->ItemName = "Helmet";
  EXPECT_EQ(items->GetIndexByName("Helmet"), 2) << "the lower index wins";

  // The held view's template carries the entry's identity, so every copy does.
  EXPECT_EQ(items->GetFPSitem(0)->ItemID, "NV0");
  EXPECT_EQ(items->GetFPSitem(0), items->GetItem(0)->ItemFPS.get());
  LogCapture log(w.log());
  EXPECT_EQ(items->GetFPSitem(1), nullptr) << "ammunition is not held";
  EXPECT_EQ(items->GetFPSitem(999), nullptr);
  // Both failures are logged: an entry that has no held view and an index beyond the list.
  EXPECT_EQ(log.lines().size(), 2u);

  // A world copy maps back to the one shared entry.
  SceneObject* copy = w.Instantiate(items->GetItem(5)->object());
  // Despite its name it returns the existing entry. The pointer comparison proves that nothing was
  // copied.
  EXPECT_EQ(items->CloneItemData(copy->GetComponent<ItemData>()), items->GetItem(5));
  EXPECT_EQ(items->GetItemIndexByItemData(copy->GetComponent<ItemData>()), 5);
  // The way back goes through the ID, so changing it on the copy breaks the link even though the
  // copy came from entry 5.
  copy->GetComponent<ItemData>()->ItemID = "NV99";
  EXPECT_EQ(items->CloneItemData(copy->GetComponent<ItemData>()), nullptr);
}

TEST_F(Catalogue_, ACollectorClearedKeepsItsCount) {
  ItemCollector fresh;
  // A fresh collector starts with both indices at 0, which are valid positions. Clear sets them to
  // -1, so a cleared collector is not equal to a new one.
  EXPECT_EQ(fresh.InventoryIndex, 0);
  EXPECT_EQ(fresh.ItemIndex, 0);
  fresh.Item = Ref<ItemData>(Catalogue(w)->GetItem(1));
  fresh.Num = 7;
  fresh.Active = true;
  fresh.InUse = true;
  fresh.Clear();
  EXPECT_EQ(fresh.Item.get(), nullptr);
  // Num and Active survive Clear, so code that reuses a collector must set them itself.
  EXPECT_EQ(fresh.Num, 7);
  EXPECT_TRUE(fresh.Active);
  EXPECT_FALSE(fresh.InUse);
  for (int v : {fresh.NumTag, fresh.Shortcut, fresh.EquipIndex, fresh.InventoryIndex, fresh.ItemIndex}) EXPECT_EQ(v, -1);
}

TEST_F(Catalogue_, APickupTagsItselfAndTellsWhatItIs) {
  SceneObject* copy = w.Instantiate(Catalogue(w)->GetItem(1)->object());
  copy->GetComponent<ItemData>()->Quantity = 30;
  w.Tick(0.02f);
  EXPECT_EQ(copy->tag, "Pickup");
  // The text joins the entry's name and the quantity set on this copy.
  EXPECT_EQ(copy->GetComponent<ItemData>()->InfoText(), "Rifle ammo x 30");
}

// The tracer of one gun, fired in a world of its own: its direction, or nothing.
std::optional<Vec3> Tracer(uint8_t num, uint8_t seed) {
  // Each call builds its own folder and world. Two calls therefore share nothing but the
  // arguments, as two peers would.
  TestData data;
  data.write("templates/test/tracer.json", R"({"object": {"name": "Tracer"}})");
  data.write("templates/test/flash.json", R"({"object": {"name": "Flash"}})");
  World w(WorldOptions{}.withName("peer").withData(data.dir()));
  World::Scope scope(w);
  SceneObject* gun = w.CreateObject("Gun");
  auto* weapon = gun->AddComponent<ItemWeaponEquipment>();
  weapon->ProjectileFX = Ref<SceneObject>(w.templates().Load("templates/test/tracer"));
  weapon->MuzzleFX = Ref<SceneObject>(w.templates().Load("templates/test/flash"));
  weapon->Action({0, 0, 1}, num, 30, seed);
  // The flash is parented to the gun but the tracer is not, so the count stays 1 and the tracer
  // has to be found by name in the world.
  EXPECT_EQ(gun->transform().childCount(), 1) << "the muzzle flash";
  SceneObject* tracer = w.Find("Tracer");
  if (!tracer) return std::nullopt;
  return tracer->transform().forward();
}

TEST(ItemWeaponEquipment, ASingleShotsTracerTurnsTheSameWayOnEveryPeer) {
  EXPECT_FALSE(Tracer(2, 7)) << "a multi-shot attack draws no tracer";
  const std::optional<Vec3> here = Tracer(1, 7), there = Tracer(1, 7);
  ASSERT_TRUE(here && there);
  EXPECT_EQ(*here, *there);
  ShotSpread shot(7);
  // A transform's forward has length 1, so the generator's direction is normalised before the two
  // are compared.
  EXPECT_LT(Distance(*here, shot.NextDirection({0, 0, 1}, 30).normalized()), 1e-5f) << "drawn from the shared generator";
  // Guards against a tracer that ignores the seed and would agree everywhere for that reason
  // alone.
  EXPECT_GT(Distance(*here, *Tracer(1, 8)), 1e-4f);
}

}  // namespace
}  // namespace norvo::testing
