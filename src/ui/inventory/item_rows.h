#pragma once
// Rows that show a catalogue item (an ingredient of a recipe, with how many the player holds)
// and the buttons of an item cell.
#include "platform/engine/component.h"
#include "platform/math/color.h"
#include "platform/ui/events.h"

namespace norvo {

class CharacterInventory;
class GUIItemCollector;
class ItemData;
class UIImage;
class UIText;

class GUIItemData : public Component {
 public:
  Ref<UIImage> Icon;
  Ref<UIText> Name;
  Ref<UIText> Num;
  Ref<ItemData> Item;

  void Start() override;
  void Update() override;

 protected:
  void show(bool shown);
};

// "X 2 Ready" in Ready when one stack of the inventory holds Need of the item, else "X 2".
class GUIItemDataNeed : public GUIItemData {
 public:
  Color Ready{0, 1, 0, 1};
  Color NotReady{1, 0, 0, 1};
  Ref<CharacterInventory> Inventory;
  int Need = 0;

  void Update() override;
};

class GUIItemUse : public Component, public PointerClickHandler {
 public:
  Ref<GUIItemCollector> guiitem;
  Ref<SceneObject> DropBT;

  void Start() override;
  // A ground item is picked up; the player's own is worn, or taken in hand as its kind says.
  void Use();
  void DropToGround();
  void OnPointerClick(PointerEventData& e) override;  // the right button uses
};

}  // namespace norvo
