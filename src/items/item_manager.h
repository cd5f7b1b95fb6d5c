#pragma once
// The catalogue: every item of the game, defined once, in ID order. Its position is the item's
// identity: `ItemIndex` in memory and in the sticker text, `ItemID` (Suffix + index, "NV12") in
// saves, item texts and network messages. Reached through Norvo::itemManager.
#include <map>
#include <string>
#include <vector>

#include "items/item_data.h"
#include "platform/engine/component.h"

namespace norvo {

class ItemManager : public Component {
 public:
  std::vector<Ref<ItemData>> ItemsList;
  std::map<int, Ref<FPSItemEquipment>> ItemEquipments;  // in-hand template by item index
  std::string Suffix = "NV";

  // Numbers the entries and writes their identity into the templates they share with every copy.
  void Awake() override;
  void CheckData(DataContext& data) const;
  // Lets every machine spawn the entries' world copies.
  void Start() override;

  ItemData* GetItem(int index) const;
  // The in-hand template; none (with a log line) for an index that has none.
  FPSItemEquipment* GetFPSitem(int index) const;
  int GetIndexByID(const std::string& itemid) const;
  int GetIndexByName(const std::string& itemname) const;
  ItemData* GetItemDataByID(const std::string& itemid) const;
  ItemData* GetItemDataByName(const std::string& itemname) const;
  // The catalogue entry of a world copy (the shared entry itself, not a copy).
  ItemData* CloneItemData(const ItemData* item) const;
  ItemData* CloneItemDataByIndex(const std::string& itemID) const { return GetItemDataByID(itemID); }
  int GetItemIndexByItemData(const ItemData* item) const;

  // ---- placed objects (server). A placeable item's object, spawned on every machine with its
  // identity already set (the messages "SetItemID", "SetItemUID", "SetItemData" to the copy
  // before its spawn); none when the ID names no placeable item or the copy cannot be spawned.
  // The object the item places, or none.
  SceneObject* PlacedTemplate(const std::string& itemid) const;
  SceneObject* SpawnPlaced(const std::string& itemid, const std::string& itemuid, const std::string& itemdata,
                           Vec3 position, Quat rotation);
  // Turned so that its forward axis is `normal`, with no identifier of its own.
  SceneObject* PlacingObject(const std::string& itemid, Vec3 position, Vec3 normal);
  // A saved placement restored: the stored orientation and identifier.
  SceneObject* DirectPlacingObject(const std::string& itemid, const std::string& itemuid, Vec3 position,
                                   Quat rotation);
};

}  // namespace norvo
