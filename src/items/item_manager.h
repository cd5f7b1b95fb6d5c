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
};

}  // namespace norvo
