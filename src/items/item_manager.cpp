#include "items/item_manager.h"

#include "core/norvo.h"
#include "core/spawn_copy.h"
#include "items/fps_item_placing.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(ItemManager, Component) {
  type.fields<&Self::ItemsList, &Self::Suffix>().dataCheck<&Self::CheckData>().singleton();
}

// An empty entry would hold an item index that no item has.
void ItemManager::CheckData(DataContext& data) const {
  DataContext::At at(data, "ItemsList");
  for (size_t i = 0; i < ItemsList.size(); ++i)
    if (!ItemsList[i]) {
      DataContext::At atEntry(data, i);
      data.fail("a catalogue entry names an item");
    }
}
NORVO_REGISTRY_FILL(itemManager, ItemManager);

void ItemManager::Awake() {
  ItemEquipments.clear();
  for (size_t i = 0; i < ItemsList.size(); ++i) {
    ItemData* entry = ItemsList[i].get();
    if (!entry) continue;
    entry->ItemID = Suffix + std::to_string(i);
    entry->ItemIndex = static_cast<int>(i);
    if (FPSItemEquipment* held = entry->ItemFPS.get()) {
      held->ItemID = entry->ItemID;
      held->ItemIndex = entry->ItemIndex;
      ItemEquipments[entry->ItemIndex] = Ref<FPSItemEquipment>(held);
    }
    // The object a placing tool puts down (or its spawn shell) carries the item's ID in every copy.
    if (SceneObject* placed = PlacedTemplate(entry->ItemID)) placed->SendMessage("SetItemID", {std::any(entry->ItemID)});
  }
  // Copies placed in the level were made from the templates before the identities were written
  // into them: they take their template's.
  for (ItemData* copy : world().FindObjectsOfType<ItemData>(true)) {
    if (!copy->ItemID.empty() || copy->object().templatePath().empty()) continue;
    for (const Ref<ItemData>& entry : ItemsList)
      if (const ItemData* e = entry.get(); e && e->object().templatePath() == copy->object().templatePath()) {
        copy->ItemID = e->ItemID;
        copy->ItemIndex = e->ItemIndex;
        break;
      }
  }
}

void ItemManager::Start() {
  NetworkPeer& peer = world().service<NetworkPeer>();
  for (const Ref<ItemData>& entry : ItemsList)
    if (ItemData* item = entry.get()) {
      peer.RegisterSpawnable(item->object());
      const FPSItemEquipment* held = item->ItemFPS.get();
      // Items with no in-hand view, or whose view names no object for the server to spawn,
      // register just their world copy.
      if (SceneObject* spawned = held ? held->ServerSpawned() : nullptr) peer.RegisterSpawnable(*spawned);
    }
}

ItemData* ItemManager::GetItem(int index) const {
  // The -1 of a failed search ends here as null, so callers of the ID and name lookups need a
  // single null check.
  if (index < 0 || static_cast<size_t>(index) >= ItemsList.size()) return nullptr;
  return ItemsList[static_cast<size_t>(index)].get();
}

FPSItemEquipment* ItemManager::GetFPSitem(int index) const {
  auto it = ItemEquipments.find(index);
  // An index that is present but whose template no longer resolves falls through to the same
  // warning as an unknown one.
  if (it != ItemEquipments.end())
    if (FPSItemEquipment* held = it->second.get()) return held;
  world().log().Warning("No item held in hand has the index " + std::to_string(index));
  return nullptr;
}

int ItemManager::GetIndexByID(const std::string& itemid) const {
  for (size_t i = 0; i < ItemsList.size(); ++i)
    if (const ItemData* item = ItemsList[i].get(); item && item->ItemID == itemid) return static_cast<int>(i);
  return -1;
}

int ItemManager::GetIndexByName(const std::string& itemname) const {
  // Names are not checked for being unique: of two items with the same name, the one with the
  // lower index is found.
  for (size_t i = 0; i < ItemsList.size(); ++i)
    if (const ItemData* item = ItemsList[i].get(); item && item->ItemName == itemname) return static_cast<int>(i);
  return -1;
}

ItemData* ItemManager::GetItemDataByID(const std::string& itemid) const { return GetItem(GetIndexByID(itemid)); }

ItemData* ItemManager::GetItemDataByName(const std::string& itemname) const {
  return GetItem(GetIndexByName(itemname));
}

ItemData* ItemManager::CloneItemData(const ItemData* item) const {
  // Going through the ID rather than the pointer is what leads from a world copy, a different
  // object, to its catalogue entry.
  return item ? GetItemDataByID(item->ItemID) : nullptr;
}

int ItemManager::GetItemIndexByItemData(const ItemData* item) const {
  return item ? GetIndexByID(item->ItemID) : -1;
}

SceneObject* ItemManager::PlacedTemplate(const std::string& itemid) const {
  const ItemData* entry = GetItemDataByID(itemid);
  const auto* placing = entry ? dynamic_cast<const FPSItemPlacing*>(entry->ItemFPS.get()) : nullptr;
  return placing ? placing->Item.get() : nullptr;
}

// The identity goes in before the spawn, so that it travels in the object's first state and the
// object's own components find it from their start on.
SceneObject* ItemManager::SpawnPlaced(const std::string& itemid, const std::string& itemuid,
                                      const std::string& itemdata, Vec3 position, Quat rotation) {
  SceneObject* original = PlacedTemplate(itemid);
  if (!original) return nullptr;
  return SpawnCopy(world(), *original, position, rotation, [&](SceneObject& copy) {
    copy.SendMessage("SetItemID", {std::any(itemid)});
    copy.SendMessage("SetItemUID", {std::any(itemuid)});
    copy.SendMessage("SetItemData", {std::any(itemdata)});
  });
}

SceneObject* ItemManager::PlacingObject(const std::string& itemid, Vec3 position, Vec3 normal) {
  return SpawnPlaced(itemid, "", "", position, Quat::LookRotation(normal));
}

SceneObject* ItemManager::DirectPlacingObject(const std::string& itemid, const std::string& itemuid, Vec3 position,
                                              Quat rotation) {
  return SpawnPlaced(itemid, itemuid, "", position, rotation);
}

}  // namespace norvo
