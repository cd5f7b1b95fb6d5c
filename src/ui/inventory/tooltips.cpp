#include "ui/inventory/tooltips.h"

#include <cctype>
#include <charconv>

#include "characters/mouse_lock.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/inventory/item_cells.h"
#include "ui/inventory/item_drop.h"
#include "ui/kit/panels_manager.h"

namespace norvo {

NORVO_COMPONENT(TooltipInstance, Component) { type.fields<&Self::panelsManager, &Self::hover>(); }
NORVO_COMPONENT(TooltipDetails, TooltipInstance) { type.fields<&Self::Header, &Self::Content>(); }
NORVO_COMPONENT(TooltipUsing, TooltipInstance) {
  type.fields<&Self::interactive, &Self::onpress>().methods<&Self::Use, &Self::Unequip, &Self::Delete>();
}
NORVO_COMPONENT(TooltipTrade, TooltipInstance) {
  type.fields<&Self::Number, &Self::trading, &Self::number>()
      .methods<&Self::Ok, &Self::Cancel, &Self::UpdateNumber>();
}
NORVO_COMPONENT(TooltipsManager, Component) { type.fields<&Self::AllToolTips>(); }
NORVO_COMPONENT(TooltipTrigger, Component) { type.fields<&Self::Type>(); }

namespace {

struct LiveTooltips {
  Ref<TooltipDetails> details;
  Ref<TooltipUsing> menu;
  Ref<TooltipTrade> trade;
};

template <class T>
T* Lookup(World& world, Ref<T>& kept) {
  if (T* live = kept.get()) return live;
  const TooltipsManager* manager = world.FindObjectOfType<TooltipsManager>(true);
  if (!manager) return nullptr;
  for (const Ref<TooltipInstance>& tooltip : manager->AllToolTips)
    if (auto* found = dynamic_cast<T*>(tooltip.get())) {
      kept = Ref<T>(found);
      return found;
    }
  return nullptr;
}

bool PointerLocked(World& world) { return MouseLock::Of(world).MouseLocked(); }

bool MenuShown(World& world) {
  const TooltipUsing* menu = TooltipUsing::Instance(world);
  return menu && menu->object().activeSelf();
}

Vec2 BelowPointer(World& world) {
  return world.service<InputService>().mousePosition() - Vec2{0, TooltipTrigger::kBelowPointer};
}

// A stack of the local player's own list: the only one the menu's buttons may act on.
CharacterInventory* HolderOf(World& world, const Stack& stack) {
  CharacterInventory* mine = LocalInventory(world);
  return mine && stack && mine->Items.Contains(stack) ? mine : nullptr;
}

}  // namespace

int ReadQuantity(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  if (begin < end && text[begin] == '+') ++begin;
  int value = 0;
  const auto [stop, ec] = std::from_chars(text.data() + begin, text.data() + end, value);
  return ec == std::errc() && stop == text.data() + end && begin < end ? value : 0;
}

// ---- The base.

void TooltipInstance::Awake() { GetComponentUnlessSet(panelsManager); }
void TooltipInstance::Start() { GetComponentUnlessSet(panelsManager); }

Routine TooltipInstance::OnHover(Stack /*item*/) { co_return; }
void TooltipInstance::ShowTooltip(const Stack& item, Vec2 position) {
  Item = item;
  showAt(position);
}
void TooltipInstance::ShowTooltip(const Stack& item, Vec2 position, const std::string& /*type*/) {
  ShowTooltip(item, position);
}

void TooltipInstance::Hide() { object().SetActive(false); }

void TooltipInstance::showAt(Vec2 position) {
  object().SetActive(true);
  if (UIRect* rect = GetComponent<UIRect>()) {
    rect->SetScreenPosition(position);
    rect->SetAsLastSibling();
  }
}

// ---- Details.

TooltipDetails* TooltipDetails::Instance(World& world) { return Lookup(world, world.local<LiveTooltips>().details); }

Routine TooltipDetails::OnHover(Stack item) {
  Ref<TooltipDetails> self(this);
  World& w = world();
  if (!hover) {
    Item = item;
    co_await WaitSeconds{kHoverDelay};
    if (!self) co_return;
    self->hover = true;
  }
  for (;;) {
    co_await EndOfFrame{};
    TooltipDetails* details = self.get();
    if (!details || !details->hover || PointerLocked(w) || MenuShown(w)) break;
    details->ShowTooltip(item, BelowPointer(w));
  }
  if (TooltipDetails* details = self.get()) {
    details->Item = {};
    details->hover = false;
    details->Hide();
  }
}

void TooltipDetails::ShowTooltip(const Stack& item, Vec2 position) {
  const ItemData* entry = item ? item->Item.get() : nullptr;
  if (!entry || PointerLocked(world())) return;
  if (UIText* header = Header.get()) header->text = entry->ItemName;
  if (UIText* content = Content.get()) content->text = entry->Description;
  if (MenuShown(world())) hover = false;
  TooltipInstance::ShowTooltip(item, position);
}

void TooltipDetails::LateUpdate() {
  if (PointerLocked(world())) Hide();
}

// ---- The action menu.

TooltipUsing* TooltipUsing::Instance(World& world) { return Lookup(world, world.local<LiveTooltips>().menu); }

void TooltipUsing::ShowTooltip(const Stack& item, Vec2 position, const std::string& type) {
  onpress = false;
  if (PanelsManager* pages = panelsManager.get()) {
    pages->DisableAllPanels();
    pages->OpenPanelByName(type);
  }
  TooltipInstance::ShowTooltip(item, position);
  if (TooltipDetails* details = TooltipDetails::Instance(world())) details->Hide();
}

void TooltipUsing::Use() {
  interactive = true;
  CharacterInventory* mine = HolderOf(world(), Item);
  if (!mine || Item->ItemIndex == -1 || Item->Num < 1) return;
  mine->EquipItemByCollector(Item);
  Hide();
}

void TooltipUsing::Unequip() {
  interactive = true;
  if (CharacterInventory* mine = HolderOf(world(), Item)) mine->RemoveEquipItemByCollector(Item);
  Hide();
}

void TooltipUsing::Delete() {
  interactive = true;
  if (CharacterInventory* mine = HolderOf(world(), Item)) DropWholeStack(*mine, Item);
  Hide();
}

// A click anywhere closes the menu once it ends, unless one of its buttons took it.
void TooltipUsing::LateUpdate() {
  const InputService& input = world().service<InputService>();
  if (input.GetMouseButton(0) || input.GetMouseButton(1)) {
    onpress = true;
    return;
  }
  if (!onpress && !PointerLocked(world())) return;
  if (!interactive) Hide();
  interactive = false;
  onpress = false;
}

// ---- The quantity dialog.

TooltipTrade* TooltipTrade::Instance(World& world) { return Lookup(world, world.local<LiveTooltips>().trade); }

void TooltipTrade::StartTrade(const Stack& item, DropStockArea* stock) {
  UIInputField* field = Number.get();
  if (!field || !item || trading) return;
  Item = item;
  stock_ = Ref<DropStockArea>(stock);
  trading = true;
  // Each trade starts from its own stack's count, whatever the field said before.
  field->SetText(std::to_string(item->Num));
  number = item->Num;
  object().SetActive(true);
}

void TooltipTrade::UpdateNumber() {
  if (const UIInputField* field = Number.get()) number = ReadQuantity(field->text);
}

void TooltipTrade::Ok() {
  if (!trading) return;
  trading = false;
  const ItemData* entry = Item ? Item->Item.get() : nullptr;
  world().log().Info("Trade " + (entry ? entry->ItemName : std::string()) + " to " + std::to_string(number));
  if (DropStockArea* stock = stock_.get()) stock->Trade(number);
  stock_ = {};
  Item = {};
  Hide();
}

void TooltipTrade::Cancel() {
  trading = false;
  stock_ = {};
  Item = {};
  Hide();
}

// ---- The manager and the trigger.

void TooltipsManager::Start() {
  if (AllToolTips.empty())
    for (TooltipInstance* tooltip : world().FindObjectsOfType<TooltipInstance>(true)) AllToolTips.emplace_back(tooltip);
}

Stack TooltipTrigger::cellStack() const {
  const GUIItemCollector* cell = GetComponent<GUIItemCollector>();
  return cell && cell->Item ? cell->Item : Item;
}

void TooltipTrigger::OnPointerEnter(PointerEventData& /*e*/) {
  Item = cellStack();
  TooltipDetails* details = TooltipDetails::Instance(world());
  if (!details || !Item) return;
  StopAllCoroutines();
  StartCoroutine(details->OnHover(Item));
}

void TooltipTrigger::OnPointerExit(PointerEventData& /*e*/) {
  StopAllCoroutines();
  if (TooltipDetails* details = TooltipDetails::Instance(world())) {
    details->hover = false;
    details->Item = {};
    details->Hide();
  }
}

void TooltipTrigger::OnPointerClick(PointerEventData& e) {
  if (e.button != 0 || Type.empty()) return;
  pointerPosition = e.position - Vec2{0, kBelowPointer};
  TooltipUsing* menu = TooltipUsing::Instance(world());
  const Stack stack = cellStack();
  if (menu && stack) menu->ShowTooltip(stack, pointerPosition, Type);
}

}  // namespace norvo
