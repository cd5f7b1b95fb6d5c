#include "ui/inventory/crafting_list.h"

#include <string>

#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_crafter_manager.h"
#include "items/item_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/value_bar.h"
#include "ui/inventory/item_cells.h"
#include "ui/inventory/item_rows.h"

namespace norvo {

NORVO_COMPONENT(GUICraft, Component) {
  type.fields<&Self::Name, &Self::Icon, &Self::Index, &Self::CrafterLoader>().methods<&Self::Craft>();
}
NORVO_COMPONENT(GUICrafting, GUICraft) {
  type.fields<&Self::Process, &Self::CraftButton>().methods<&Self::ConfirmCraft, &Self::CancelCraft>();
}
NORVO_COMPONENT(GUICraftListLoader, Component) {
  type.fields<&Self::Canvas, &Self::GUICraftPrefab, &Self::GUICraftingPrefab, &Self::GUICraftNeed,
              &Self::indexSelected>()
      .methods<&Self::SetupCrafterList>();
}

std::string SecondsLeftText(float seconds) { return std::to_string(static_cast<int>(seconds)) + " SEC."; }

namespace {

ItemCrafterManager* Crafts(World& world) { return Norvo::Of(world).itemCraftManager.get(); }

float HeightOf(const Component& templ) {
  const UIRect* rect = templ.GetComponent<UIRect>();
  return rect ? rect->height() : 0;
}

// A copy of the row template in the list's container at (5, -y).
template <class T>
T* Place(World& world, const T& templ, UIRect& container, float y) {
  SceneObject* copy = world.Instantiate(templ.object(), &container.object());
  copy->SetActive(true);
  if (UIRect* rect = copy->GetComponent<UIRect>()) rect->anchoredPosition = {5, -y};
  return copy->GetComponent<T>();
}

void Show(Component* widget, bool shown) {
  if (widget) widget->object().SetActive(shown);
}

}  // namespace

// ---- Rows.

void GUICraft::Craft() {
  if (GUICraftListLoader* list = CrafterLoader.get()) list->SelectCraft(Index, Crafter);
}

void GUICraft::Start() {
  Show(Icon.get(), false);
  Show(Name.get(), false);
}

void GUICraft::Update() {
  const ItemData* product = Crafter ? Crafter->ItemResult.get() : nullptr;
  if (!product) return;
  if (UIImage* icon = Icon.get(); icon && !product->ImageSprite.empty()) {
    icon->sprite = product->ImageSprite;
    Show(icon, true);
  }
  if (UIText* name = Name.get()) {
    name->text = product->ItemName;
    Show(name, true);
  }
}

void GUICrafting::Update() {
  GUICraft::Update();
  const ItemCrafterManager* crafts = Crafts(world());
  const CharacterInventory* mine = LocalInventory(world());
  const bool making = crafts && crafts->crafting && crafts->ItemSelected == Crafter;
  if (ValueBar* bar = Process.get()) {
    Show(bar, making);
    if (making) {
      bar->ValueMax = 1;
      bar->Value = 1 - crafts->CraftingDurationNormalize;
      bar->CustomText = SecondsLeftText(crafts->CraftingDuration);
    }
  }
  Show(CraftButton.get(), crafts && !crafts->crafting && crafts->CheckNeeds(Crafter, mine));
}

void GUICrafting::ConfirmCraft() {
  ItemCrafterManager* crafts = Crafts(world());
  CharacterInventory* mine = LocalInventory(world());
  if (!crafts || !mine) return;
  crafts->CraftSelected(Crafter);
  crafts->Craft(mine);
}

void GUICrafting::CancelCraft() {
  ItemCrafterManager* crafts = Crafts(world());
  if (crafts && crafts->crafting && crafts->ItemSelected == Crafter) crafts->CancelCraft();
  Craft();
}

// ---- The list.

void GUICraftListLoader::OnEnable() { SetupCrafterList(); }

void GUICraftListLoader::Clear() {
  if (UIRect* container = Canvas.get())
    for (Transform* child : container->transform().children()) world().Destroy(&child->object());
}

void GUICraftListLoader::SelectCraft(int index, const ItemCrafter* /*crafter*/) {
  indexSelected = index == indexSelected ? -1 : index;
  SetupCrafterList();
}

void GUICraftListLoader::SetupCrafterList() {
  const ItemCrafterManager* crafts = Crafts(world());
  UIRect* container = Canvas.get();
  const GUICraft* rowTempl = GUICraftPrefab.get();
  if (!crafts || !container || !rowTempl) return;
  Clear();
  float y = 0;
  for (size_t i = 0; i < crafts->ItemCraftList.size(); ++i) {
    const bool selected = static_cast<int>(i) == indexSelected && GUICraftingPrefab;
    const GUICraft& templ = selected ? *GUICraftingPrefab.get() : *rowTempl;
    GUICraft* row = Place(world(), templ, *container, y);
    row->Crafter = &crafts->ItemCraftList[i];
    row->CrafterLoader = Ref<GUICraftListLoader>(this);
    row->Index = static_cast<int>(i);
    const float rowHeight = HeightOf(templ);
    const float needs = selected ? DrawNeeds(*row->Crafter, y + rowHeight) : 0;
    y += needs + rowHeight;
  }
  container->SetHeight(y);
}

float GUICraftListLoader::DrawNeeds(const ItemCrafter& crafter, float offset) {
  UIRect* container = Canvas.get();
  const GUIItemDataNeed* templ = GUICraftNeed.get();
  if (!container || !templ) return 0;
  const float h = HeightOf(*templ);
  float total = 0;
  for (size_t j = 0; j < crafter.ItemNeeds.size(); ++j) {
    GUIItemDataNeed* row = Place(world(), *templ, *container, h * static_cast<float>(j) + offset);
    row->Item = crafter.ItemNeeds[j].Item;
    row->Need = crafter.ItemNeeds[j].Num;
    row->Inventory = Ref<CharacterInventory>(LocalInventory(world()));
    total += h;
  }
  return total;
}

}  // namespace norvo
