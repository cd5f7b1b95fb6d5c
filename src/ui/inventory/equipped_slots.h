#pragma once
// The worn slots of the inventory screens, one per sticker of the local player's character, and
// the key that takes a slot's item in hand or puts it away.
#include <string>
#include <vector>

#include "items/item_types.h"
#include "platform/engine/component.h"
#include "platform/input/key_code.h"

namespace norvo {

class GUIItemCollector;
class ItemSticker;

class GUIItemEquipped : public Component {
 public:
  Stack CurrentItemCollector;  // the stack worn here
  Ref<ItemSticker> CurrentSticker;
  std::string Tag;
  EquipType Type = EquipType::None;
  Ref<GUIItemCollector> guiItem;  // on the same object, found at creation

  void Awake() override;
  // Shows the stack the sticker wears now.
  void SetupCollector();
  void Clear();
  // Takes this slot's stack off, or drops it whole.
  void DropBackToInventory();
  void DropToGround();
  // The two slots' stacks change places where each fits the other's sticker; then what was in
  // hand is taken in hand again.
  void SwapWith(GUIItemEquipped& dragged);
};

class GUIItemEquippedLoader : public Component {
 public:
  std::vector<Ref<GUIItemEquipped>> ItemEquippeds;  // every slot under the loader when empty
  bool setup = false;

  void UpdateEquippedShortcut();
  void UpdateEquip();
  void RestEquipShortcut();

  void Awake() override;
  void OnEnable() override;
  // Each page has its own slots: the loader follows the player itself while it is shown.
  void LateUpdate() override;
};

class ToggleEquipped : public Component {
 public:
  Ref<GUIItemEquipped> Equipped;
  KeyCode Key = KeyCode::None;

  void Update() override;
};

}  // namespace norvo
