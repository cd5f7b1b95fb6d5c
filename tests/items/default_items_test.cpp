// The game's own item data on the default level: a catalogue of every item, each with a pick-up
// to see and a worn view that fits a sticker of the survivor, and pick-ups the survivor reaches.
#include <gtest/gtest.h>

#include <set>

#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/fps_item_placing.h"
#include "items/fps_item_throw.h"
#include "items/fps_item_using.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/render/renderer.h"

namespace norvo::testing {
namespace {

TEST(DefaultItems, EveryItemHasAPickupAndAViewThatFitsTheSurvivor) {
  World world(WorldOptions{}.withName("solo"));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("wastefield"));
  for (int i = 0; i < 5; ++i) world.Tick(0.02f);
  ItemManager* items = Norvo::Of(world).itemManager.get();
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->ItemsList.size(), 25u);
  auto* survivor = world.Find("Survivor")->GetComponent<CharacterInventory>();
  ASSERT_NE(survivor, nullptr);
  std::set<EquipType> slots;
  for (const Ref<ItemSticker>& s : survivor->itemStickers) slots.insert(s->equipType);
  EXPECT_TRUE(slots.count(EquipType::PrimaryUse) && slots.count(EquipType::FPSItemView));
  std::set<std::string> names;
  for (const Ref<ItemData>& entry : items->ItemsList) {
    SCOPED_TRACE(entry->ItemName);
    names.insert(entry->ItemName);
    EXPECT_NE(entry->object().GetComponentInChildren<MeshRenderer>(true), nullptr);
    ASSERT_NE(entry->ItemEquip.get(), nullptr);
    const EquipType kind = entry->ItemEquip->itemType;
    if (kind != EquipType::None && kind != EquipType::Use) {
      EXPECT_TRUE(slots.count(kind)) << "a sticker to wear it on";
    }
  }
  EXPECT_EQ(names.size(), items->ItemsList.size()) << "one name each";

  // Walked onto, a pick-up placed in the level is offered to the survivor, who takes it.
  SceneObject* placed = world.Find("Pickup helmet");
  ItemData* pickup = placed->GetComponent<ItemData>();
  const ItemData* helmet = items->GetItemDataByName("Helmet");
  ASSERT_NE(helmet, nullptr);
  EXPECT_EQ(pickup->ItemID, helmet->ItemID) << "the copy has its template's identity";
  world.Find("Survivor")->transform().setPosition(pickup->transform().position() + Vec3{0, 0.05f, 0});
  LogCapture log(world.log());
  for (int i = 0; i < 10 && !pickup->offered(); ++i) world.Tick(0.02f);
  EXPECT_TRUE(pickup->offered());
  EXPECT_EQ(log.count("Entrou"), 1);
  const Ref<SceneObject> gone(placed);
  for (int i = 0; i < 10 && gone; ++i) world.Tick(0.02f);
  EXPECT_FALSE(gone) << "taken: it leaves the world";
  EXPECT_EQ(survivor->GetItemNum(helmet), 1);
}

TEST(DefaultItems, EveryWeaponHasAnInHandViewOfItsKind) {
  World world(WorldOptions{}.withName("solo"));
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("wastefield"));
  world.Tick(0.02f);
  ItemManager* items = Norvo::Of(world).itemManager.get();
  // The name must be in the catalogue, since the entry is dereferenced unchecked. What comes back
  // is the entry's in-hand view, and the casts below test its kind.
  auto held = [&](const char* name) { return items->GetItemDataByName(name)->ItemFPS.get(); };
  for (const char* gun : {"Assault rifle", "Shotgun", "Pistol", "Sniper rifle", "Knife"}) {
    auto* weapon = dynamic_cast<FPSWeaponEquipment*>(held(gun));
    ASSERT_NE(weapon, nullptr) << gun;
    // The equality works both ways: a weapon that runs out must name its ammunition item, and an
    // endless one must name none.
    EXPECT_EQ(weapon->InfinityAmmo, weapon->ItemUsed.get() == nullptr) << gun << ": ammunition or none needed";
  }
  EXPECT_EQ(dynamic_cast<FPSWeaponEquipment*>(held("Shotgun"))->BulletNum, 12);
  // A ClipSize of 1 loads one cartridge per reload step, while BulletNum is what a single shot
  // sends out.
  EXPECT_EQ(dynamic_cast<FPSWeaponEquipment*>(held("Shotgun"))->ClipSize, 1);
  const auto* sniper = dynamic_cast<FPSWeaponEquipment*>(held("Sniper rifle"));
  // 65 divided by 4 is 16.25, the value the zoomed field of view must hold.
  EXPECT_FLOAT_EQ(sniper->FOVZoom * 4, 65) << "a 4x scope";
  EXPECT_TRUE(sniper->HideWhenZoom);
  EXPECT_TRUE(dynamic_cast<FPSWeaponEquipment*>(held("Knife"))->CurtaDistancia);
  EXPECT_NE(dynamic_cast<FPSItemThrow*>(held("Grenade")), nullptr);
  EXPECT_NE(dynamic_cast<FPSItemUsing*>(held("Food")), nullptr);
  EXPECT_NE(dynamic_cast<FPSItemUsing*>(held("Bandage")), nullptr);
  for (const char* placed : {"Wooden wall", "Wooden box"}) {
    auto* tool = dynamic_cast<FPSItemPlacing*>(held(placed));
    ASSERT_NE(tool, nullptr) << placed;
    EXPECT_TRUE(tool->Item && tool->ItemIndicator) << placed;
  }
  EXPECT_NE(Norvo::Of(world).Hud.get(), nullptr) << "the level shows the held item's display";
}

}  // namespace
}  // namespace norvo::testing
