// The stack rules of an inventory on their own: no world, no character, two catalogue entries.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

#include "items/item_data.h"
#include "items/item_stacks.h"

namespace norvo::testing {
namespace {

struct Stacks : ::testing::Test {
  static std::shared_ptr<ItemData> entry(const char* id, bool stacks) {
    auto item = std::make_shared<ItemData>();
    item->ItemID = id;
    item->Stack = stacks;
    return item;
  }
  std::shared_ptr<ItemData> food = entry("NV7", true), knife = entry("NV3", false), cap = entry("NV8", false);
  ItemStacks list;
};

TEST_F(Stacks, MoreOfAStackableItemJoinsItsStackAndEveryOtherItemGetsAStackOfOne) {
  const Stack first = list.Add(*food, 7, 5, -1, -1, ItemStacks::kUnlimited);
  EXPECT_EQ(list.Add(*food, 7, 5, 4, 2, ItemStacks::kUnlimited), first) << "joined";
  EXPECT_EQ(first->Num, 10);
  EXPECT_EQ(first->Shortcut, -1) << "joining keeps the stack's quick slot";
  const Stack blade = list.Add(*knife, 3, 5, -1, 0, ItemStacks::kUnlimited);
  EXPECT_EQ(blade->Num, 1);
  EXPECT_EQ(list.Add(*knife, 3, 1, -1, -1, ItemStacks::kUnlimited)->Num, 1) << "a second stack of one";
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.PositionOf(blade), 1);
  EXPECT_EQ(blade->InventoryIndex, 1);
  list.Add(*food, 7, INT_MAX, -1, -1, ItemStacks::kUnlimited);
  EXPECT_EQ(first->Num, INT_MAX) << "counts saturate";
  EXPECT_EQ(list.Add(*food, 7, 0, -1, -1, ItemStacks::kUnlimited), nullptr) << "nothing for nothing";
}

TEST_F(Stacks, AFullListTakesNoNewKindButMoreOfOneItHas) {
  list.Add(*food, 7, 1, -1, -1, 2);
  list.Add(*knife, 3, 1, -1, -1, 2);
  EXPECT_FALSE(list.HasRoomFor(*cap, 2));
  EXPECT_EQ(list.Add(*cap, 8, 1, -1, -1, 2), nullptr);
  EXPECT_TRUE(list.HasRoomFor(*food, 2));
  EXPECT_EQ(list.Add(*food, 7, 4, -1, -1, 2)->Num, 5);
  EXPECT_FALSE(list.HasRoomFor(*knife, 2)) << "an item that does not stack needs a free place";
  EXPECT_NE(list.Add(*cap, 8, 1, -1, -1, ItemStacks::kUnlimited), nullptr);
}

TEST_F(Stacks, TakingTakesWhatIsThereAndCountingReadsTheFirstStack) {
  const Stack stack = list.Add(*food, 7, 4, -1, -1, ItemStacks::kUnlimited);
  list.Add(*knife, 3, 1, -1, -1, ItemStacks::kUnlimited);
  EXPECT_TRUE(list.Has(food.get(), 4));
  EXPECT_FALSE(list.Has(food.get(), 5));
  EXPECT_FALSE(list.Has(food.get(), 0));
  EXPECT_TRUE(list.HasByItemIndex(3, 1));
  EXPECT_EQ(list.Count(food.get()), 4);
  EXPECT_TRUE(ItemStacks::Take(*stack, 9));
  EXPECT_EQ(stack->Num, 0);
  EXPECT_FALSE(ItemStacks::Take(*stack, 1)) << "an empty stack gives nothing";
  EXPECT_TRUE(list.Contains(stack)) << "it stays until whatever shows it lets go";
  list.Erase(stack);
  EXPECT_FALSE(list.Contains(stack));
  EXPECT_EQ(list.Count(food.get()), 0);
}

TEST_F(Stacks, ArrangingKeepsEveryMarkerWithItsStack) {
  const Stack a = list.Add(*food, 7, 2, -1, 0, ItemStacks::kUnlimited);
  const Stack b = list.Add(*knife, 3, 1, -1, 1, ItemStacks::kUnlimited);
  b->EquipIndex = 4;
  EXPECT_TRUE(list.Swap(a, b));
  EXPECT_EQ(list[0], b);
  EXPECT_EQ(b->InventoryIndex, 0);
  EXPECT_EQ(b->EquipIndex, 4);
  EXPECT_FALSE(list.Swap(a, std::make_shared<ItemCollector>())) << "only stacks of the list";
  ItemStacks::SwapShortcuts(a, b);
  EXPECT_EQ(a->Shortcut, 1);
  EXPECT_EQ(list.ByShortcut(0), b);
  list.GiveShortcut(a, 0);
  EXPECT_EQ(b->Shortcut, -1) << "a quick slot belongs to one stack";
  EXPECT_EQ(list.ByEquipIndex(4), b);
  list.ClearEquipIndex(4);
  EXPECT_EQ(list.ByEquipIndex(4), nullptr);
  a->InUse = true;
  EXPECT_TRUE(list.HoldsInHand());
  list.ClearInUse();
  EXPECT_FALSE(list.HoldsInHand());
  EXPECT_EQ(list.Latest(), a);
}

}  // namespace
}  // namespace norvo::testing
