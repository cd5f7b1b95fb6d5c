// A record applied to the survivor of the default level: saved, the game quit and started again
// over the same store, the character gets back where it stood, its HP, what it carries, wears and
// holds; and a damaged or blank record changes only what it should.
#include <gtest/gtest.h>

#include <algorithm>

#include "../support/expect_vector.h"
#include "../support/test_data.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/fps_item_equipment.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "persistence/player_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo::testing {
namespace {

// One run of the game on the default level, with the store at `store`.
struct GameRun {
  // The store path is what two runs share: a second GameRun on the same path finds the records the
  // first one wrote. Everything else, the level included, is built afresh.
  explicit GameRun(const std::string& store) : world(WorldOptions{}.withName("solo").withPrefs(store)), scope(world) {
    EXPECT_TRUE(world.scenes().LoadScene("wastefield"));
    for (int i = 0; i < 5; ++i) world.Tick(0.02f);
    save = world.CreateObject("Save")->AddComponent<PlayerSave>();
    Norvo::Of(world).playerSave = Ref<PlayerSave>(save);
    GameManager& gm = *Norvo::Of(world).gameManager;
    // A record is stored under user, scene, character key and player name. Both runs therefore set
    // the same name and key; with others the second run would look for a different record.
    gm.UserName = "Rook";
    character = world.Find("Survivor")->GetComponent<CharacterSystem>();
    character->CharacterKey = "K1";
    inventory = character->inventory.get();
    // The level's items have no first-person view yet; the pistol gets one so that it can be held.
    SceneObject* view = world.CreateObject("Held pistol");
    view->SetActive(false);
    item("Pistol")->ItemFPS = Ref<FPSItemEquipment>(view->AddComponent<FPSItemEquipment>());
  }
  ItemData* item(const char* name) { return Norvo::Of(world).itemManager->GetItemDataByName(name); }
  // Returns the stack that was added, so that a test can hand exactly that one to
  // ToggleUseEquipped.
  Stack carry(const char* name, int num) { return inventory->AddItemByItemData(item(name), num, -1, -1); }
  // HP is a synchronised variable, so it goes through SetSyncVar instead of a plain assignment.
  void setHP(uint8_t hp) { character->SetSyncVar<&DamageManager::HP>(hp); }
  Vec3 position() const { return character->transform().position(); }
  // The item of the stack in hand, when that stack is still carried.
  std::string heldName() const {
    const Stack& held = inventory->collectorAttachedTemp;
    // The hand may still refer to a stack that has left the list, so being set is not enough to
    // count as held. In that case, and with an empty hand, the result is "".
    const bool carried = std::find(inventory->Items.begin(), inventory->Items.end(), held) != inventory->Items.end();
    return held && carried && held->Item ? held->Item->ItemName : "";
  }

  // Declared before the scope that is built from it, and so destroyed after it.
  World world;
  World::Scope scope;
  PlayerSave* save = nullptr;
  CharacterSystem* character = nullptr;
  CharacterInventory* inventory = nullptr;
};

TEST(ApplySave, SaveQuitAndStartAgainRestoresTheCharacter) {
  TestData data;
  const std::string store = data.path("prefs.db");
  std::string items, worn;
  int heldIndex = -1;
  {
    // The block ends the first run, its world included, before the second one opens the same
    // store.
    GameRun first(store);
    first.carry("Helmet", 1);
    first.carry("Rifle rounds", 60);
    first.carry("Assault rifle", 1);
    // The pistol is the fourth thing carried, after the helmet, the rounds and the rifle, which
    // gives the index 3 checked below.
    first.inventory->ToggleUseEquipped(first.carry("Pistol", 1));
    first.setHP(40);
    // These three numbers are exact in binary and short in decimal, so the position text loses
    // nothing of them.
    first.character->transform().setPosition({12.5f, 3.25f, -40});
    items = first.inventory->GetItemDataText();
    worn = first.inventory->GenStickerTextData();
    heldIndex = first.inventory->GetCollectorFPSindex();
    // Checked before saving: had nothing been held here, the comparisons after loading could agree
    // on an empty hand and prove nothing.
    ASSERT_EQ(first.heldName(), "Pistol");
    ASSERT_EQ(heldIndex, 3);
    first.save->SavePlayer(first.character);
  }
  GameRun second(store);
  // A fresh run does not carry these items by itself, so the match further down is the work of
  // LoadPlayer.
  EXPECT_NE(second.inventory->GetItemDataText(), items);
  second.save->LoadPlayer(second.character);
  ExpectNear(second.position(), (Vec3{12.5f, 3.25f, -40}), 1e-5f);
  EXPECT_EQ(second.character->HP, 40);
  EXPECT_EQ(second.inventory->GetItemDataText(), items);
  EXPECT_EQ(second.inventory->GenStickerTextData(), worn);
  EXPECT_EQ(second.inventory->GetCollectorFPSindex(), heldIndex);
  EXPECT_EQ(second.heldName(), "Pistol");
}

struct ApplyRecord : ::testing::Test {
  // Takes a real record by writing the character to text and reading it back, then empties the
  // inventory and sets HP to 30. Each test thus starts from a character that visibly differs from
  // the record, with rounds at index 0 and the pistol at index 1.
  ApplyRecord() {
    run.carry("Rifle rounds", 30);
    run.inventory->ToggleUseEquipped(run.carry("Pistol", 1));
    record = run.save->GetSaveDataFromText(run.save->GetPlayerSaveToText(run.character));
    run.inventory->RemoveAllItem();
    run.setHP(30);
  }
  TestData data;
  // Must stay below data, whose path its initialiser uses.
  GameRun run{data.path("prefs.db")};
  PlayerSaveData record;
};

TEST_F(ApplyRecord, APositionOfFewerThanThreePartsLeavesTheCharacterWhereItIs) {
  // The second round also shows that applying replaces the inventory: the list still has two
  // stacks, not four.
  for (const char* position : {"", "1,2"}) {
    SCOPED_TRACE(position);
    const Vec3 before = run.position();
    record.Position = position;
    run.save->ApplyPlayerData(record, run.character);
    ExpectNear(run.position(), before, 0);
    EXPECT_EQ(run.inventory->Items.size(), 2u) << "the rest is applied";
  }
}

TEST_F(ApplyRecord, AHeldIndexOutsideTheListEquipsNothing) {
  // With two stacks the valid indices are 0 and 1, so 2 is the first one past the end.
  for (int index : {-1, 2, 1000}) {
    SCOPED_TRACE(index);
    record.FPSItemIndex = index;
    run.save->ApplyPlayerData(record, run.character);
    EXPECT_EQ(run.inventory->Items.size(), 2u);
    EXPECT_EQ(run.heldName(), "");
  }
  // The same record with a valid index does equip the pistol, so the empty hand above was due to
  // the index.
  record.FPSItemIndex = 1;
  run.save->ApplyPlayerData(record, run.character);
  EXPECT_EQ(run.heldName(), "Pistol");
}

TEST_F(ApplyRecord, HealthIsTakenAsItStandsUpToTheMaximumAndFullOnlyWhenAllIsZero) {
  struct Case {
    uint8_t food, water, health;
    int hp;
  };
  // Three zeros are what a blanked record holds, and they give full health. With food 80 and water
  // 65, a health of 0 is a real value and stays 0. A health of 255 fits the byte but is capped at
  // 100.
  for (const Case& c : {Case{0, 0, 5, 5}, Case{0, 0, 0, 100}, Case{80, 65, 0, 0}, Case{0, 0, 255, 100}}) {
    SCOPED_TRACE(std::to_string(c.food) + "/" + std::to_string(c.water) + "/" + std::to_string(c.health));
    // None of the expected values is 30, so a result left over from the round before cannot pass.
    run.setHP(30);
    record.Food = c.food;
    record.Water = c.water;
    record.Health = c.health;
    run.save->ApplyPlayerData(record, run.character);
    EXPECT_EQ(run.character->HP, c.hp);
  }
}

TEST_F(ApplyRecord, ATextOfFewerThanElevenFieldsChangesNothing) {
  const std::string text = run.save->PlayerSaveDataText(record);
  const Vec3 before = run.position();
  // Cutting at the last "^" drops the character key and leaves ten fields, one too few.
  run.save->ReceiveDataAndApply(text.substr(0, text.rfind('^')), run.character);
  run.save->ReceiveDataAndApply("", run.character);
  EXPECT_TRUE(run.inventory->Items.empty());
  EXPECT_EQ(run.character->HP, 30);
  ExpectNear(run.position(), before, 0);
  // The whole text goes through the same call and is applied, so the two calls above were turned
  // away for their text alone.
  run.save->ReceiveDataAndApply(text, run.character);
  EXPECT_EQ(run.inventory->Items.size(), 2u);
}

TEST_F(ApplyRecord, NothingIsTakenOrAppliedWithoutACharacter) {
  // The empty text returned here is one that ReceiveDataAndApply ignores, as the test above shows.
  EXPECT_EQ(run.save->GetPlayerSaveToText(nullptr), "");
  run.save->ApplyPlayerData(record);  // no character loaded yet
  run.save->ApplyPlayerData(record, nullptr);
  EXPECT_TRUE(run.inventory->Items.empty());
}

}  // namespace
}  // namespace norvo::testing
