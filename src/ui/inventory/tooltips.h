#pragma once
// The three tooltips of the inventory screens: an item's details while the pointer rests on its
// cell, the action menu a click on a cell opens, and the quantity dialog of a trade. The scene's
// TooltipsManager lists them; each kind is looked up there once and kept per world.
#include <string>
#include <vector>

#include "items/item_types.h"
#include "platform/engine/component.h"
#include "platform/engine/routine.h"
#include "platform/math/vector.h"
#include "platform/ui/events.h"

namespace norvo {

class DropStockArea;
class PanelsManager;
class UIInputField;
class UIText;

class TooltipInstance : public Component {
 public:
  Ref<PanelsManager> panelsManager;  // on the same object
  Stack Item;
  bool hover = false;

  void Awake() override;
  void Start() override;
  // The pointer rests on a cell of `item`: the tooltip follows it until it leaves.
  virtual Routine OnHover(Stack item);
  virtual void ShowTooltip(const Stack& item, Vec2 position);
  virtual void ShowTooltip(const Stack& item, Vec2 position, const std::string& type);
  void Hide();

 protected:
  // Puts the tooltip's rectangle at a screen point and shows it.
  void showAt(Vec2 position);
};

class TooltipDetails : public TooltipInstance {
 public:
  Ref<UIText> Header;
  Ref<UIText> Content;
  static constexpr float kHoverDelay = 0.2f;

  static TooltipDetails* Instance(World& world);
  Routine OnHover(Stack item) override;
  void ShowTooltip(const Stack& item, Vec2 position) override;
  void LateUpdate() override;
};

class TooltipUsing : public TooltipInstance {
 public:
  bool interactive = false;  // a button of the menu acted: the click that did it keeps it open
  bool onpress = false;

  static TooltipUsing* Instance(World& world);
  void ShowTooltip(const Stack& item, Vec2 position, const std::string& type) override;
  void Use();
  void Unequip();
  void Delete();
  void LateUpdate() override;
};

// The quantity of a trade. One trade waits at a time; OK makes it, Cancel forgets it.
class TooltipTrade : public TooltipInstance {
 public:
  Ref<UIInputField> Number;
  bool trading = false;
  int number = 0;

  static TooltipTrade* Instance(World& world);
  // Fills the field with the stack's count and waits for OK or Cancel.
  void StartTrade(const Stack& item, DropStockArea* stock);
  void Ok();
  void Cancel();
  void UpdateNumber();

 private:
  Ref<DropStockArea> stock_;
};

class TooltipsManager : public Component {
 public:
  std::vector<Ref<TooltipInstance>> AllToolTips;  // every tooltip of the scene when empty

  void Start() override;
};

// On a cell: hovering shows its details, a click its action menu (the menu's page `Type`; none
// for an empty Type).
class TooltipTrigger : public Component,
                       public PointerEnterHandler,
                       public PointerExitHandler,
                       public PointerClickHandler {
 public:
  Stack Item;
  std::string Type = "inventory";
  Vec2 pointerPosition;
  static constexpr float kBelowPointer = 18;

  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  Stack cellStack() const;
};

// The whole-number reading of a quantity field: white space around it and a sign allowed, 0 for
// anything else.
int ReadQuantity(const std::string& text);

}  // namespace norvo
