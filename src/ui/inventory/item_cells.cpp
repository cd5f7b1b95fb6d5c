#include "ui/inventory/item_cells.h"

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/inventory/item_drop.h"

namespace norvo {

NORVO_COMPONENT(GUIItemCollector, Component) {
  type.fields<&Self::Icon, &Self::Equipe, &Self::Num, &Self::Name, &Self::UpdateEnabled, &Self::currentInventory,
              &Self::Type>();
}
NORVO_COMPONENT(ItemCellGrid, Component) {
  type.fields<&Self::Canvas, &Self::Item, &Self::Size, &Self::Spacing>();
}
NORVO_COMPONENT(GUIItemLoader, ItemCellGrid) {
  type.fields<&Self::Type, &Self::currentInventory>().methods<&Self::UpdateGUIInventory>();
}
NORVO_COMPONENT(GUIPlayerItemLoader, GUIItemLoader) { type.fields<&Self::dropArea>(); }
NORVO_COMPONENT(GUIIStockItemLoader, GUIItemLoader) { type.fields<&Self::dropArea>(); }
NORVO_COMPONENT(GUIItemGroundLoader, ItemCellGrid) {}

CharacterInventory* LocalInventory(World& world) {
  CharacterSystem* playing = LocalPlayerCharacter(world);
  return playing ? playing->inventory.get() : nullptr;
}

bool WornOrHeld(const ItemCollector& stack) { return stack.EquipIndex != -1 || stack.InUse; }

namespace {
void Show(Component* widget, bool shown) {
  if (widget) widget->object().SetActive(shown);
}
}  // namespace

void GUIItemCollector::Refresh() {
  const ItemData* item = Item ? Item->Item.get() : nullptr;
  const bool shown = Item && Item->Num > 0;
  Show(Icon.get(), shown);
  Show(Num.get(), shown);
  Show(Name.get(), shown && item);
  if (!shown) return;
  if (item) {
    if (UIImage* icon = Icon.get()) icon->sprite = item->ImageSprite;
    if (UIImage* second = Equipe.get()) second->sprite = item->ImageSprite;
    if (UIText* name = Name.get()) name->text = item->ItemName;
  }
  if (UIText* num = Num.get()) num->text = std::to_string(Item->Num);
}

void GUIItemCollector::FixedUpdate() {
  if (UpdateEnabled) Refresh();
}

void ItemCellGrid::Clear() {
  UIRect* canvas = Canvas.get();
  if (!canvas) return;
  for (Transform* child : canvas->transform().children()) world().Destroy(&child->object());
  numRaw = 0;
  numItem = 0;
}

GUIItemCollector* ItemCellGrid::AddCell(const Stack& stack, CharacterInventory* inventory, const std::string& type) {
  UIRect* canvas = Canvas.get();
  GUIItemCollector* templ = Item.get();
  if (!canvas || !templ || !stack) return nullptr;
  SceneObject* copy = world().Instantiate(templ->object(), &canvas->object());
  copy->SetActive(true);
  GUIItemCollector* cell = copy->GetComponent<GUIItemCollector>();
  cell->Item = stack;
  cell->currentInventory = Ref<CharacterInventory>(inventory);
  cell->Type = type;
  cell->Refresh();
  const UIRect* shape = templ->GetComponent<UIRect>();
  const Vec2 size = shape ? shape->size() : Vec2{};
  if (UIRect* rect = copy->GetComponent<UIRect>())
    rect->anchoredPosition = {Spacing + (size.x + Spacing) * static_cast<float>(numItem),
                              -(Spacing + (size.y + Spacing) * static_cast<float>(numRaw))};
  if (++numItem >= Size) {
    ++numRaw;
    numItem = 0;
  }
  canvas->SetHeight((size.y + Spacing) * static_cast<float>(numRaw + 1));
  return cell;
}

// A worn stack whose item hides on use is seen on its slot only.
void GUIItemLoader::UpdateGUIInventory() {
  CharacterInventory* inventory = currentInventory.get();
  if (!inventory) return;
  Clear();
  for (const Stack& stack : std::vector<Stack>(inventory->Items.begin(), inventory->Items.end())) {
    const ItemData* item = stack ? stack->Item.get() : nullptr;
    if (!item || stack->Num <= 0 || stack->ItemIndex < 0) continue;
    if (item->HideOnUse && stack->EquipIndex != -1) continue;
    AddItemToRaw(stack);
  }
}

void GUIItemLoader::UpdateFunction() {
  const CharacterInventory* inventory = currentInventory.get();
  if (!inventory || inventory->UpdateCount == updateTmp) return;
  updateTmp = inventory->UpdateCount;
  UpdateGUIInventory();
}

void GUIItemLoader::OnEnable() {
  if (currentInventory) {
    updateTmp = currentInventory->UpdateCount;
    UpdateGUIInventory();
  }
}

void GUIPlayerItemLoader::Start() { GetComponentUnlessSet(dropArea); }

void GUIPlayerItemLoader::Update() {
  CharacterInventory* mine = LocalInventory(world());
  if (mine != currentInventory.get()) {
    currentInventory = Ref<CharacterInventory>(mine);
    if (mine) updateTmp = mine->UpdateCount - 1;  // a new player's list is drawn at once
  }
  UpdateFunction();
}

void GUIIStockItemLoader::Start() { GetComponentUnlessSet(dropArea); }

void GUIIStockItemLoader::OpenInventory(CharacterInventory* inventory, std::string type) {
  Type = std::move(type);
  currentInventory = Ref<CharacterInventory>(inventory);
  if (inventory) updateTmp = inventory->UpdateCount;
  UpdateGUIInventory();
  if (!inventory) Clear();
}

void GUIIStockItemLoader::Update() { UpdateFunction(); }

void GUIItemGroundLoader::Update() {
  const CharacterInventory* mine = LocalInventory(world());
  if (!mine) return;
  std::vector<Stack> around = mine->GetAllItemAround(kReach);
  std::string key;
  for (const Stack& stack : around) key += std::to_string(stack->ItemIndex) + ",";
  if (tmp && key == *tmp) return;
  tmp = key;
  getitems = std::move(around);
  Clear();
  for (const Stack& stack : getitems)
    if (stack && stack->Item && stack->Num > 0 && stack->ItemIndex >= 0)
      AddCell(stack, nullptr, std::string(kGroundCell));
}

// Shown again, it draws what lies around then, even when that is nothing again.
void GUIItemGroundLoader::OnDisable() {
  getitems.assign(1, Stack{});
  tmp.reset();
}

}  // namespace norvo
