// The inventory screens of the shipped level, driven as a player drives them: the pointer drags
// cells between the lists (an input script's down, moves and up), the quantity is typed into the
// trade dialog, and the survivor's list, the box and the ground show what the server made.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../items/item_fixture.h"
#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "characters/character_system.h"
#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_crafter_manager.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/log/log.h"
#include "platform/ui/button.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/hud/value_bar.h"
#include "ui/inventory/crafting_list.h"
#include "ui/inventory/equipped_slots.h"
#include "ui/inventory/item_cells.h"
#include "ui/inventory/item_drop.h"
#include "ui/inventory/item_rows.h"
#include "ui/inventory/tooltips.h"
#include "ui/player_hud_canvas.h"
#include "world/item_stocker.h"

namespace norvo::testing {
namespace {

struct Screens : ::testing::Test {
  Screens() {
    world.service<InputService>().InjectScreenSize(1280, 720);
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
    steps(10);
    hud = Norvo::Of(world).Hud.get();
    me = LocalPlayerCharacter(world);
    mine = me ? me->inventory.get() : nullptr;
  }
  void SetUp() override {
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(mine, nullptr);
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) world.Tick(0.02f);
  }
  ItemData* item(const std::string& name) { return Norvo::Of(world).itemManager->GetItemDataByName(name); }
  // The survivor holds exactly these stacks.
  void carry(const std::vector<std::pair<std::string, int>>& stacks) {
    mine->RemoveAllItem();
    for (const auto& [name, num] : stacks) mine->AddItemByItemDataNoLimit(item(name), num, -1, -1);
    steps(2);
  }
  template <class T>
  T* onPage(std::string_view page) {
    PanelInstance* found = hud->FindPanel(page);
    return found ? found->object().GetComponentInChildren<T>(true) : nullptr;
  }
  // The live cells of a list, in their order.
  static std::vector<GUIItemCollector*> cells(const ItemCellGrid& list) {
    std::vector<GUIItemCollector*> out;
    for (Transform* child : list.Canvas->transform().children())
      if (!child->object().destroyed()) out.push_back(child->object().GetComponent<GUIItemCollector>());
    return out;
  }
  // Window pixels (y down) of the middle of a widget, as a script names them.
  static std::string at(const UIRect& rect, Vec2 shift = {}) {
    const Rect box = rect.screenBounds();
    const Vec2 c = Vec2{box.x + box.width / 2, box.y + box.height / 2} + shift;
    return std::to_string(c.x) + " " + std::to_string(720 - c.y);
  }
  // A drag from one widget to another, as an input script plays it: press, two moves, release.
  void drag(const UIRect& from, const UIRect& to, Vec2 shift = {}) {
    play("0 down " + at(from) + "\n0.04 pointer " + at(from, {15, 0}) + "\n0.08 pointer " + at(to, shift) +
         "\n0.12 up " + at(to, shift) + "\n");
  }
  void click(const UIRect& on) { play("0 click " + at(on) + "\n"); }
  void play(const std::string& script) {
    std::string error;
    ASSERT_TRUE(world.service<InputService>().PlayScript(script, "screens", &error)) << error;
    steps(12);
  }
  static UIRect& rectOf(Component* c) { return *c->GetComponent<UIRect>(); }
  // Opens the storage box beside the spawn point with a use, as the use ray does.
  ItemStocker& openBox(std::string_view name = "Storage box") {
    ItemStocker* box = nullptr;
    for (ItemStocker* s : world.FindObjectsOfType<ItemStocker>())
      if (s->object().name == name) box = s;
    EXPECT_NE(box, nullptr);
    me->Interactive(&box->object());
    steps(3);
    return *box;
  }

  World world;
  World::Scope scope{world};
  PlayerHUDCanvas* hud = nullptr;
  CharacterSystem* me = nullptr;
  CharacterInventory* mine = nullptr;
};

TEST(InventoryTexts, TheProgressSaysWholeSecondsAndAQuantityIsAWholeNumber) {
  const std::pair<float, const char*> seconds[] = {{2.7f, "2 SEC."}, {0.4f, "0 SEC."}, {3, "3 SEC."}};
  for (const auto& [left, says] : seconds) EXPECT_EQ(SecondsLeftText(left), says) << left;
  const std::pair<const char*, int> quantities[] = {{"12", 12}, {"  7 ", 7}, {"+3", 3}, {"-2", -2},
                                                    {"", 0},    {"two", 0}, {"4x", 0}, {"99999999999", 0}};
  for (const auto& [text, reads] : quantities) EXPECT_EQ(ReadQuantity(text), reads) << text;
}

TEST_F(Screens, SixStacksFillARowOfFiveAndStartTheNextAtTheSpacing) {
  hud->OpenPanelByName("Inventory");
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Size, 5);
  ASSERT_EQ(list->Spacing, 3);
  const float w = list->Item->GetComponent<UIRect>()->width(), h = list->Item->GetComponent<UIRect>()->height();
  struct Row {
    int stacks;
    float height;  // of the container
  } rows[] = {{4, h + 3}, {5, (h + 3) * 2}, {6, (h + 3) * 2}};
  const char* names[] = {"Rifle rounds", "Pistol rounds", "Shotgun shells", "Food", "Drink", "Cloth"};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.stacks);
    std::vector<std::pair<std::string, int>> stacks;
    for (int i = 0; i < row.stacks; ++i) stacks.emplace_back(names[i], i + 1);
    carry(stacks);
    const std::vector<GUIItemCollector*> shown = cells(*list);
    ASSERT_EQ(shown.size(), static_cast<size_t>(row.stacks));
    for (int i = 0; i < row.stacks; ++i) {
      const Vec2 p = shown[static_cast<size_t>(i)]->GetComponent<UIRect>()->anchoredPosition;
      EXPECT_EQ(p.x, 3 + (w + 3) * static_cast<float>(i % 5)) << i;
      EXPECT_EQ(p.y, -(3 + (h + 3) * static_cast<float>(i / 5))) << i;
      EXPECT_EQ(shown[static_cast<size_t>(i)]->Num->text, std::to_string(i + 1));
      EXPECT_EQ(shown[static_cast<size_t>(i)]->Name->text, names[i]);
      EXPECT_EQ(shown[static_cast<size_t>(i)]->Type, "Inventory");
    }
    EXPECT_EQ(list->Canvas->height(), row.height);
  }
}

TEST_F(Screens, AWornItemThatHidesOnUseLeavesTheListUntilItIsTakenOff) {
  carry({{"Food", 2}});
  hud->OpenPanelByName("Inventory");
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  mine->AddItemByItemData(item("Helmet"), 1, -1, -1);
  const Stack helmet = mine->GetItemCollectorByItemIndex(item("Helmet")->ItemIndex);
  mine->EquipItemByCollector(helmet);
  steps(2);
  ASSERT_NE(helmet->EquipIndex, -1);
  EXPECT_EQ(cells(*list).size(), 1u) << "the helmet is on its slot, not in the list";
  mine->UnEquipItem(helmet);
  steps(2);
  EXPECT_EQ(cells(*list).size(), 2u);
}

TEST_F(Screens, AWornStackShowsOnItsSlotAndDraggedOntoTheListIsTakenOff) {
  carry({});
  hud->OpenPanelByName("Inventory");
  mine->AddItemByItemData(item("Assault rifle"), 1, -1, -1);
  steps(3);
  const Stack rifle = mine->GetItemCollectorByItemIndex(item("Assault rifle")->ItemIndex);
  ASSERT_NE(rifle->EquipIndex, -1) << "worn on the back as it arrives";
  GUIItemEquipped* slot = nullptr;
  for (GUIItemEquipped* s : hud->FindPanel("Inventory")->object().GetComponentsInChildren<GUIItemEquipped>(true))
    if (s->object().name == "Rifle") slot = s;
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->CurrentItemCollector, rifle);
  EXPECT_EQ(slot->guiItem->Name->text, "Assault rifle");
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  EXPECT_TRUE(cells(*list).empty());
  drag(rectOf(slot), rectOf(list), {0, -100});
  EXPECT_EQ(rifle->EquipIndex, -1);
  EXPECT_EQ(slot->CurrentItemCollector, nullptr);
  ASSERT_EQ(cells(*list).size(), 1u);
  // Dragged back onto its slot it is worn there again.
  drag(rectOf(cells(*list)[0]), rectOf(slot));
  EXPECT_EQ(slot->CurrentItemCollector, rifle);
}

// Worn slots change places where each stack fits the other's sticker, and a slot's key takes its
// stack in hand.
TEST_F(Screens, TwoWornSlotsSwapWhereTheirStacksFitAndAToggleKeyTakesOneInHand) {
  carry({});
  hud->OpenPanelByName("Inventory");
  mine->AddItemByItemData(item("Helmet"), 1, -1, -1);
  mine->AddItemByItemData(item("Pistol"), 1, -1, -1);
  const Stack helmet = mine->GetItemCollectorByItemIndex(item("Helmet")->ItemIndex);
  const Stack pistol = mine->GetItemCollectorByItemIndex(item("Pistol")->ItemIndex);
  mine->EquipItemByCollector(helmet);
  mine->EquipItemByCollector(pistol);
  steps(3);
  std::map<std::string, GUIItemEquipped*> slots;
  for (GUIItemEquipped* s : hud->FindPanel("Inventory")->object().GetComponentsInChildren<GUIItemEquipped>(true))
    slots[s->object().name] = s;
  ASSERT_EQ(slots["Head"]->CurrentItemCollector, helmet);
  ASSERT_EQ(slots["Pistol"]->CurrentItemCollector, pistol);
  drag(rectOf(slots["Head"]), rectOf(slots["Pistol"]));
  EXPECT_EQ(slots["Head"]->CurrentItemCollector, helmet) << "a helmet is not worn on the hip";
  EXPECT_EQ(slots["Pistol"]->CurrentItemCollector, pistol);

  SceneObject* keyHolder = world.CreateObject("PistolKey");
  auto* toggle = keyHolder->AddComponent<ToggleEquipped>();
  toggle->Equipped = Ref<GUIItemEquipped>(slots["Pistol"]);
  toggle->Key = KeyCode::Q;
  play("0 key Q 1\n0.02 key Q 0\n");
  EXPECT_TRUE(pistol->InUse) << "Q took the pistol in hand";
}

// Shown again, the ground list draws what lies around then, even nothing: what it showed before
// it was shut may be gone.
TEST_F(Screens, TheGroundListShownAgainForgetsWhatItShowedBefore) {
  carry({});
  ItemData* lying = nullptr;
  for (ItemData* pickup : world.FindObjectsOfType<ItemData>())
    if (pickup->object().name == "Pickup drink 2") lying = pickup;
  ASSERT_NE(lying, nullptr);
  lying->transform().setPosition(me->transform().position() + Vec3{1.6f, 0, 0});
  hud->OpenPanelByName("Inventory");
  steps(3);
  auto* ground = onPage<GUIItemGroundLoader>("Inventory");
  ASSERT_EQ(cells(*ground).size(), 1u);
  hud->ClosePanelByName("Inventory");
  steps(1);
  lying->transform().setPosition({40, 0, 40});
  hud->OpenPanelByName("Inventory");
  steps(3);
  EXPECT_TRUE(cells(*ground).empty());
}

TEST_F(Screens, AGroundItemDraggedIntoTheListIsPickedUpAndTheDragIconGoesWithALockedPointer) {
  carry({{"Food", 2}});
  ItemData* lying = nullptr;
  for (ItemData* pickup : world.FindObjectsOfType<ItemData>())
    if (pickup->object().name == "Pickup drink 2") lying = pickup;
  ASSERT_NE(lying, nullptr);
  lying->transform().setPosition(me->transform().position() + Vec3{1.6f, 0, 0});
  const int units = lying->Quantity;
  hud->OpenPanelByName("Inventory");
  steps(3);
  auto* ground = onPage<GUIItemGroundLoader>("Inventory");
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  ASSERT_EQ(cells(*ground).size(), 1u);
  EXPECT_EQ(cells(*ground)[0]->Type, "Ground");
  EXPECT_EQ(cells(*ground)[0]->Name->text, "Drink");

  drag(rectOf(cells(*ground)[0]), rectOf(list), {0, -120});
  steps(10);
  EXPECT_EQ(mine->GetItemNum(item("Drink")), units);
  EXPECT_TRUE(cells(*ground).empty());

  // Mid-drag the pointer is taken for looking: the icon does not stay on the screen.
  UIImage* icon = hud->ImageDrag.get();
  ASSERT_NE(icon, nullptr);
  play("0 down " + at(rectOf(cells(*list)[0])) + "\n0.04 pointer " + at(rectOf(cells(*list)[0]), {30, 0}) + "\n");
  EXPECT_TRUE(icon->object().activeSelf()) << "the icon follows the drag";
  MouseLock::Of(world).SetMouseLocked(true);
  steps(2);
  EXPECT_FALSE(icon->object().activeSelf());
}

TEST_F(Screens, AStackDroppedOnTheBoxAsksHowManyAndMovesThatManyOnceTheServerDid) {
  carry({{"Bandage", 5}, {"Food", 3}});
  ItemStocker& box = openBox();
  ASSERT_TRUE(hud->IsPanelOpened("InventoryTrade")) << "the box opens the trade page";
  auto* list = onPage<GUIPlayerItemLoader>("InventoryTrade");
  auto* other = onPage<GUIIStockItemLoader>("InventoryTrade");
  ASSERT_EQ(other->currentInventory.get(), box.inventory.get());
  TooltipTrade* dialog = TooltipTrade::Instance(world);
  ASSERT_NE(dialog, nullptr);
  const int boxBandages = box.inventory->GetItemNum(item("Bandage"));
  LogCapture log(world.log());

  drag(rectOf(cells(*list)[0]), rectOf(other), {0, -150});
  ASSERT_TRUE(dialog->object().activeSelf());
  EXPECT_EQ(dialog->Number->text, "5") << "filled with the stack's count";
  EXPECT_EQ(dialog->number, 5);
  // The field takes the typing once clicked: out with the 5, in with a 2.
  UIRect& field = rectOf(dialog->Number.get());
  play("0 click " + at(field) + "\n0.04 key Backspace 1\n0.06 key Backspace 0\n0.08 text 2\n");
  EXPECT_EQ(dialog->number, 2);
  click(rectOf(dialog->object().transform().Find("Window/Ok")->object().GetComponent<UIRect>()));
  steps(5);
  EXPECT_FALSE(dialog->object().activeSelf());
  EXPECT_EQ(log.count("Trade Bandage to 2"), 1);
  EXPECT_EQ(log.count("Move to Stock Storage box"), 1);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 3);
  EXPECT_EQ(box.inventory->GetItemNum(item("Bandage")), boxBandages + 2);

  // The dialog's window follows the pointer that drags it.
  drag(rectOf(cells(*list)[0]), rectOf(other), {0, -150});
  UIRect& window = *dialog->object().transform().Find("Window")->object().GetComponent<UIRect>();
  const Vec2 was = window.anchoredPosition;
  play("0 down " + at(window, {0, 70}) + "\n0.04 pointer " + at(window, {20, 70}) + "\n0.08 pointer " +
       at(window, {100, 40}) + "\n0.12 up " + at(window, {100, 40}) + "\n");
  EXPECT_GT(window.anchoredPosition.x, was.x + 50);
  EXPECT_LT(window.anchoredPosition.y, was.y - 10);
  dialog->Cancel();

  // Cancel forgets the trade; the next one starts from its own stack's count.
  drag(rectOf(cells(*list)[0]), rectOf(other), {0, -150});
  ASSERT_TRUE(dialog->trading);
  dialog->Number->SetText("1");
  click(rectOf(dialog->object().transform().Find("Window/Cancel")->object().GetComponent<UIRect>()));
  EXPECT_FALSE(dialog->trading);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 3) << "nothing moved";
  const std::vector<GUIItemCollector*> shown = cells(*list);
  drag(rectOf(shown[1]), rectOf(other), {0, -150});
  EXPECT_EQ(dialog->number, shown[1]->Item->Num) << "the quantity of this trade, not the last one's";

  // One trade waits at a time: another drop is turned away until this one is answered.
  drag(rectOf(shown[0]), rectOf(other), {0, -150});
  EXPECT_EQ(log.count("A trade is waiting: OK or Cancel it first"), 1);
  dialog->Ok();
  steps(3);
  EXPECT_EQ(mine->GetItemNum(item("Food")), 0) << "the food went, all of it";
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 3) << "the turned-away drop moved nothing";
}

TEST_F(Screens, WhatTheServerRefusesNeverLeavesTheList) {
  carry({{"Bandage", 5}});
  ItemStocker& box = openBox();
  auto* list = onPage<GUIPlayerItemLoader>("InventoryTrade");
  auto* other = onPage<GUIIStockItemLoader>("InventoryTrade");
  box.inventory->LimitedSlot = static_cast<int>(box.inventory->Items.size());  // full
  LogCapture log(world.log());
  drag(rectOf(cells(*list)[0]), rectOf(other), {0, -150});
  TooltipTrade::Instance(world)->Ok();
  steps(5);
  EXPECT_EQ(log.count(LogLevel::Warning, "Refused a trade of 5 " + item("Bandage")->ItemID), 1);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 5) << "no half of it was made here first";
  EXPECT_EQ(cells(*list).size(), 1u);

  // A worn stack is not offered to the box at all.
  box.inventory->LimitedSlot = 30;
  mine->AddItemByItemData(item("Helmet"), 1, -1, -1);
  const Stack helmet = mine->GetItemCollectorByItemIndex(item("Helmet")->ItemIndex);
  mine->EquipItemByCollector(helmet);
  helmet->Item->HideOnUse = false;  // listed while worn, so that it can be dragged
  mine->Raise();
  steps(3);
  GUIItemCollector* worn = nullptr;
  for (GUIItemCollector* c : cells(*list))
    if (c->Item == helmet) worn = c;
  ASSERT_NE(worn, nullptr);
  drag(rectOf(worn), rectOf(other), {0, -150});
  TooltipTrade::Instance(world)->Ok();
  steps(5);
  EXPECT_EQ(log.count("Take off or put away Helmet first"), 1);
  EXPECT_NE(helmet->EquipIndex, -1);
  EXPECT_EQ(box.inventory->GetItemNum(item("Helmet")), 0);
  helmet->Item->HideOnUse = true;
}

// The level's trader is a stock like a box: what is dragged off its list comes at the count typed.
TEST_F(Screens, TheTradersGoodsComeAtTheQuantityAsked) {
  carry({});
  me->transform().setPosition({-5.5f, 0.1f, -2});
  steps(2);
  ItemStocker& trader = openBox("Trader");
  ASSERT_TRUE(hud->IsPanelOpened("InventoryTrade"));
  auto* list = onPage<GUIPlayerItemLoader>("InventoryTrade");
  auto* goods = onPage<GUIIStockItemLoader>("InventoryTrade");
  ASSERT_EQ(goods->currentInventory.get(), trader.inventory.get());
  const std::vector<GUIItemCollector*> shown = cells(*goods);
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown[0]->Type, "Stock");
  ItemData* rounds = shown[0]->Item->Item.get();
  const int stocked = shown[0]->Item->Num;
  drag(rectOf(shown[0]), rectOf(list), {0, -150});
  TooltipTrade* dialog = TooltipTrade::Instance(world);
  ASSERT_TRUE(dialog->trading);
  dialog->Number->SetText(" 25 ");
  dialog->Ok();
  steps(3);
  EXPECT_EQ(mine->GetItemNum(rounds), 25);
  EXPECT_EQ(trader.inventory->GetItemNum(rounds), stocked - 25);
  // A count past the stack is cut to the stack; one that is no number is one.
  drag(rectOf(cells(*goods)[0]), rectOf(list), {0, -150});
  dialog->Number->SetText("999");
  dialog->Ok();
  steps(3);
  EXPECT_EQ(trader.inventory->GetItemNum(rounds), 0);
  EXPECT_EQ(mine->GetItemNum(rounds), stocked);
  drag(rectOf(cells(*goods)[0]), rectOf(list), {0, -150});
  ItemData* next = cells(*goods)[0]->Item->Item.get();
  dialog->Number->SetText("lots");
  dialog->Ok();
  steps(3);
  EXPECT_EQ(mine->GetItemNum(next), 1);
}

TEST_F(Screens, AShopCellDroppedOnACellOfTheListChangesNothing) {
  carry({{"Bandage", 5}});
  ItemStocker& box = openBox();
  auto* list = onPage<GUIPlayerItemLoader>("InventoryTrade");
  auto* other = onPage<GUIIStockItemLoader>("InventoryTrade");
  const std::string before = mine->GetItemDataText(), boxBefore = box.inventory->GetItemDataText();
  GUIItemCollector* shop = cells(*other)[0];
  shop->Type = "Shop";
  drag(rectOf(shop), rectOf(cells(*list)[0]));
  steps(5);
  EXPECT_EQ(mine->GetItemDataText(), before);
  EXPECT_EQ(box.inventory->GetItemDataText(), boxBefore);

  // A box cell on a cell of the list: the two stacks are exchanged through the server.
  shop->Type = "Stock";
  drag(rectOf(cells(*other)[0]), rectOf(cells(*list)[0]));
  steps(5);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 0);
  EXPECT_EQ(box.inventory->GetItemNum(item("Bandage")), 5);
  EXPECT_EQ(mine->Items.size(), 1u) << "what the box held there came back";
}

TEST_F(Screens, AQuickSlotTakesADraggedStackAndItsNumberKeyTakesItInHand) {
  carry({{"Food", 2}});
  mine->AddItemByItemDataNoLimit(item("Pistol"), 1, -1, -1);
  hud->OpenPanelByName("Inventory");
  steps(3);
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  PanelInstance* page = hud->FindPanel("Inventory");
  Transform* third = page->object().transform().Find("Window/QuickSlots/Slot3");
  ASSERT_NE(third, nullptr);
  const Stack pistol = mine->GetItemCollectorByItemIndex(item("Pistol")->ItemIndex);
  GUIItemCollector* cell = nullptr;
  for (GUIItemCollector* c : cells(*list))
    if (c->Item == pistol) cell = c;
  ASSERT_NE(cell, nullptr) << "a pistol on no sticker yet";
  drag(rectOf(cell), *third->object().GetComponent<UIRect>());
  EXPECT_EQ(pistol->Shortcut, 2);
  hud->ClosePanelByName("Inventory");
  play("0 key Alpha3 1\n0.02 key Alpha3 0\n");
  EXPECT_TRUE(pistol->InUse) << "3 took it in hand";
}

TEST_F(Screens, TheSelectedRecipeOpensToItsIngredientsAndItsProgress) {
  carry({{"Cloth", 1}});
  hud->OpenPanelByName("Crafting");
  steps(2);
  auto* recipes = onPage<GUICraftListLoader>("Crafting");
  ASSERT_NE(recipes, nullptr);
  auto rows = [&] {
    std::vector<SceneObject*> out;
    for (Transform* child : recipes->Canvas->transform().children())
      if (!child->object().destroyed()) out.push_back(&child->object());
    return out;
  };
  ASSERT_EQ(rows().size(), 2u) << "a box and a bandage";
  EXPECT_EQ(rows()[1]->GetComponent<GUICraft>()->Name->text, "Bandage");
  click(*rows()[1]->GetComponent<UIRect>());
  ASSERT_EQ(rows().size(), 3u) << "the bandage and its cloth";
  auto* need = rows()[2]->GetComponent<GUIItemDataNeed>();
  ASSERT_NE(need, nullptr);
  steps(1);
  EXPECT_EQ(need->Num->text, "X 2");
  EXPECT_EQ(need->Num->color, need->NotReady);
  auto* selected = rows()[1]->GetComponent<GUICrafting>();
  ASSERT_NE(selected, nullptr);
  EXPECT_FALSE(selected->CraftButton->object().activeSelf()) << "one cloth of two";

  mine->AddItemByItemDataNoLimit(item("Cloth"), 1, -1, -1);
  steps(2);
  EXPECT_EQ(need->Num->text, "X 2 Ready");
  EXPECT_EQ(need->Num->color, need->Ready);
  ASSERT_TRUE(selected->CraftButton->object().activeSelf());
  selected->ConfirmCraft();
  steps(15);  // 0.3 s of 2
  ASSERT_TRUE(selected->Process->object().activeSelf());
  EXPECT_EQ(selected->Process->CustomText, "1 SEC.");
  EXPECT_NEAR(selected->Process->Value, 0.15f, 0.02f);
  steps(90);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 1);
  EXPECT_FALSE(selected->Process->object().activeSelf());

  click(*rows()[1]->GetComponent<UIRect>());
  EXPECT_EQ(rows().size(), 2u) << "clicked again, the row shuts";
  EXPECT_EQ(recipes->indexSelected, -1);
}

TEST_F(Screens, TheDetailsFollowARestingPointerAndAClickOpensTheActionMenu) {
  carry({{"Bandage", 2}});
  hud->OpenPanelByName("Inventory");
  steps(3);
  auto* list = onPage<GUIPlayerItemLoader>("Inventory");
  TooltipDetails* details = TooltipDetails::Instance(world);
  TooltipUsing* menu = TooltipUsing::Instance(world);
  ASSERT_NE(details, nullptr);
  ASSERT_NE(menu, nullptr);
  play("0 pointer " + at(rectOf(cells(*list)[0])) + "\n");
  EXPECT_TRUE(details->object().activeSelf()) << "a rest of 0.2 s";
  EXPECT_EQ(details->Header->text, "Bandage");
  EXPECT_EQ(details->Content->text, item("Bandage")->Description);
  click(rectOf(cells(*list)[0]));
  EXPECT_TRUE(menu->object().activeSelf());
  EXPECT_FALSE(details->object().activeSelf()) << "the menu takes the place of the details";
  EXPECT_EQ(menu->Item, mine->Items[0]);
  play("0 click " + at(rectOf(list), {0, -150}) + "\n");
  EXPECT_FALSE(menu->object().activeSelf()) << "a click elsewhere shuts it";
  click(rectOf(cells(*list)[0]));
  ASSERT_TRUE(menu->object().activeSelf());
  // Drop: the whole stack goes to the ground, and the menu closes.
  click(rectOf(menu->object().transform().Find("inventory/Delete")->object().GetComponent<UIRect>()));
  steps(3);
  EXPECT_EQ(mine->GetItemNum(item("Bandage")), 0);
  EXPECT_FALSE(menu->object().activeSelf());

  // The right button uses a cell: a helmet is put on.
  carry({{"Helmet", 1}});
  const Stack helmet = mine->Items[0];
  ASSERT_EQ(helmet->EquipIndex, -1);
  play("0 pointer " + at(rectOf(cells(*list)[0])) + "\n0.02 key Mouse1 1\n0.04 key Mouse1 0\n");
  EXPECT_NE(helmet->EquipIndex, -1);
}

// A client's screens between it and the server: a move into the box and one out of it leave the
// client's list as it was until the server has made them, and a move the server refuses leaves
// it so for good.
// Catalogue places of the test items (items/item_fixture.h).
constexpr int kAmmo = 1, kBandage = 6, kFood = 7;

struct ClientScreens : ::testing::Test {
  void SetUp() override {
    WriteItemData(data);
    // A game manager, which says whose the machine's own character is.
    std::ifstream in(data.path("scenes/level.json"));
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    const std::string managers = R"({"type": "NorvoManager"})";
    level.replace(level.find(managers), managers.size(), managers + R"(, {"type": "GameManager"})");
    data.scene("level", level);
    data.write("templates/test/ui/box.json", R"({"object": {"name": "Box", "components": [
      {"type": "NetworkIdentity"}, {"type": "CharacterInventory", "Limited": true, "LimitedSlot": 2},
      {"type": "ItemStocker"}, {"type": "BoxCollider", "size": [1, 1, 1]}]}})");
    host = &peers.add("host");
    client = &peers.add("client");
    for (World* w : {host, client}) {
      w->scenes().LoadScene("level");
      Peers::peer(*w).RegisterSpawnable(kCharacter);
      Peers::peer(*w).RegisterSpawnable("templates/test/ui/box");
    }
    Peers::peer(*host).SetListener(&players);
    ASSERT_TRUE(Peers::peer(*host).StartHost(Address()));
    peers.tick(2);
    NetworkIdentity* me = peers.JoinAsPlayer(*host, *client, Address());
    ASSERT_NE(me, nullptr);
    player = me->netId();
    peers.tick(10);
    Norvo::Of(*client).gameManager->PlayerNetID = CopyOn<CharacterSystem>(*client, player)->NetID;
    peers.tick(2);
    {
      World::Scope scope(*host);
      SceneObject* made = host->Instantiate(*host->templates().Load("templates/test/ui/box"), {1.5f, 0.5f, 1},
                                            Quat::identity());
      made->GetComponent<CharacterInventory>()->AddItemByItemDataNoLimit(Catalogue(*host)->GetItem(kFood), 4, -1,
                                                                          -1);
      ASSERT_TRUE(Peers::peer(*host).Spawn(made));
      box = made->GetComponent<NetworkIdentity>()->netId();
    }
    ServerGrants(*host, player, kBandage, 5);
    peers.tick(5);
    World::Scope scope(*client);
    mine = CopyOn<CharacterInventory>(*client, player);
    mine->AddItemByItemData(Catalogue(*client)->GetItem(kBandage), 5, -1, -1);
    CopyOn<CharacterSystem>(*client, player)->Interactive(&CopyOn<ItemStocker>(*client, box)->object());
    peers.tick(10);
    ASSERT_EQ(mine->PeerTrade.get(), CopyOn<CharacterInventory>(*client, box));
  }
  // The box's list on the client with its trade area, and a cell of `stack` in `holder`.
  DropStockArea& boxList() {
    SceneObject* list = client->CreateObject("BoxList");
    auto* loader = list->AddComponent<GUIIStockItemLoader>();
    loader->currentInventory = Ref<CharacterInventory>(CopyOn<CharacterInventory>(*client, box));
    auto* area = list->AddComponent<DropStockArea>();
    area->loader = Ref<GUIItemLoader>(loader);
    area->Type = "Stock";
    area->inventory = loader->currentInventory;
    return *area;
  }
  DropStockArea& myList() {
    SceneObject* list = client->CreateObject("MyList");
    auto* loader = list->AddComponent<GUIPlayerItemLoader>();
    loader->currentInventory = Ref<CharacterInventory>(mine);
    auto* area = list->AddComponent<DropStockArea>();
    area->loader = Ref<GUIItemLoader>(loader);
    area->Type = "Inventory";
    area->inventory = loader->currentInventory;
    return *area;
  }
  GUIItemCollector& cell(const Stack& stack, CharacterInventory* holder, const char* type) {
    auto* c = client->CreateObject("Cell")->AddComponent<GUIItemCollector>();
    c->Item = stack;
    c->currentInventory = Ref<CharacterInventory>(holder);
    c->Type = type;
    return *c;
  }
  int units(World* w, NetId id, int i) { return CopyOn<CharacterInventory>(*w, id)->GetItemNum(Catalogue(*w)->GetItem(i)); }

  static constexpr const char* kCharacter = "templates/test/items/character";
  TestData data;
  Peers peers{data.dir()};
  CharacterPlayers players{kCharacter};
  World* host = nullptr;
  World* client = nullptr;
  NetId player, box;
  CharacterInventory* mine = nullptr;
};

TEST_F(ClientScreens, EachMoveShowsOnlyOnceTheServerMadeIt) {
  World::Scope scope(*client);
  DropStockArea& into = boxList();
  into.itemDrop = Ref<GUIItemCollector>(&cell(mine->Items[0], mine, "Inventory"));
  into.Trade(2);
  EXPECT_EQ(units(client, player, kBandage), 5) << "asked, not yet made";
  peers.tick(10);
  EXPECT_EQ(units(client, player, kBandage), 3);
  EXPECT_EQ(units(host, box, kBandage), 2);

  CharacterInventory* stock = CopyOn<CharacterInventory>(*client, box);
  DropStockArea& out = myList();
  out.itemDrop = Ref<GUIItemCollector>(&cell(stock->Items[0], stock, "Stock"));
  out.Trade(3);
  EXPECT_EQ(units(client, player, kFood), 0) << "asked, not yet made";
  peers.tick(10);
  EXPECT_EQ(units(client, player, kFood), 3);
  EXPECT_EQ(units(host, box, kFood), 1);

  // The box holds two stacks: a third kind is refused, and the giver keeps it.
  mine->AddItemByItemData(Catalogue(*client)->GetItem(kAmmo), 6, -1, -1);
  ServerGrants(*host, player, kAmmo, 6);
  into.itemDrop = Ref<GUIItemCollector>(&cell(mine->GetItemCollectorByItemIndex(kAmmo), mine, "Inventory"));
  into.Trade(6);
  peers.tick(10);
  EXPECT_EQ(units(client, player, kAmmo), 6);
  EXPECT_EQ(units(host, box, kAmmo), 0);
}

}  // namespace
}  // namespace norvo::testing
