#pragma once
// The inventory screens' item cells and the grids that fill them: the local player's own list,
// the second list (an open box or trader) and the items lying within reach. A cell holds no item
// of its own: it points at a live stack, and a grid throws its cells away and makes them again
// whenever what it watches changes.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "items/item_types.h"
#include "platform/engine/component.h"

namespace norvo {

class CharacterInventory;
class DropStockArea;
class UIImage;
class UIRect;
class UIText;

// Where the stack of a cell lives; the drop rules branch on it.
inline constexpr std::string_view kInventoryCell = "Inventory";  // the local player's list
inline constexpr std::string_view kStockCell = "Stock";          // the open box or trader
inline constexpr std::string_view kGroundCell = "Ground";        // a pick-up within reach
inline constexpr std::string_view kShopCell = "Shop";            // never moved onto another cell

// The local player's playing character's inventory; none without one.
CharacterInventory* LocalInventory(World& world);
// Whether the stack is worn on the body or held in hand, which an exchange must not overwrite.
bool WornOrHeld(const ItemCollector& stack);

class GUIItemCollector : public Component {
 public:
  Stack Item;  // the stack shown
  Ref<UIImage> Icon;
  Ref<UIImage> Equipe;  // a second picture of the item
  Ref<UIText> Num;
  Ref<UIText> Name;
  bool UpdateEnabled = false;
  Ref<CharacterInventory> currentInventory;  // the one that holds Item; none for a ground cell
  std::string Type;

  // The widgets show the stack as it is now (each physics step while UpdateEnabled).
  void Refresh();
  void FixedUpdate() override;
};

// A grid of cells made from the template `Item` inside `Canvas`, `Size` to a row.
class ItemCellGrid : public Component {
 public:
  Ref<UIRect> Canvas;
  Ref<GUIItemCollector> Item;  // cell template, kept outside Canvas
  int Size = 5;
  float Spacing = 3;
  int numRaw = 0;
  int numItem = 0;

  // Destroys every cell.
  void Clear();
  // A cell for `stack` at the next place; the container grows to hold its rows.
  GUIItemCollector* AddCell(const Stack& stack, CharacterInventory* inventory, const std::string& type);
};

class GUIItemLoader : public ItemCellGrid {
 public:
  int updateTmp = 0;
  std::string Type;
  Ref<CharacterInventory> currentInventory;

  void UpdateGUIInventory();
  void AddItemToRaw(const Stack& item) { AddCell(item, currentInventory.get(), Type); }
  // Redraws once the inventory's UpdateCount moved.
  void UpdateFunction();
  void OnEnable() override;
};

class GUIPlayerItemLoader : public GUIItemLoader {
 public:
  Ref<DropStockArea> dropArea;  // on the same object, found at start

  void Start() override;
  void Update() override;
};

class GUIIStockItemLoader : public GUIItemLoader {
 public:
  Ref<DropStockArea> dropArea;

  void OpenInventory(CharacterInventory* inventory, std::string type);
  void Start() override;
  void Update() override;
};

class GUIItemGroundLoader : public ItemCellGrid {
 public:
  static constexpr float kReach = 2;
  std::vector<Stack> getitems;
  std::optional<std::string> tmp;  // the key of the stacks shown; none differs from every key

  void Update() override;
  void OnDisable() override;
};

}  // namespace norvo
