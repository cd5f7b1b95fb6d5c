#include "items/item_account.h"

#include <algorithm>
#include <climits>

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/apply_food.h"
#include "items/character_inventory.h"
#include "items/fps_item_tool.h"
#include "items/fps_weapon_equipment.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "platform/engine/world.h"
#include "platform/replication/network_behaviour.h"
#include "platform/replication/network_connection.h"

namespace norvo {

bool OwnedByRemoteClient(const NetworkBehaviour& behaviour) {
  const NetworkConnection* owner = behaviour.isServer() ? behaviour.connectionToClient() : nullptr;
  return owner && !owner->isLocal() && behaviour.world().local<ClaimChecks>().enabled;
}

void ItemAccount::Clear() {
  units_.clear();
  loaded_.clear();
  credit_.clear();
  open_.clear();
}

void ItemAccount::Grant(int index, int num) {
  if (index < 0 || num < 1) return;
  int& have = units_[index];
  have = have > INT_MAX - num ? INT_MAX : have + num;
}

bool ItemAccount::Spend(int index, int num) {
  auto it = units_.find(index);
  if (num < 1 || it == units_.end() || it->second < num) return false;
  it->second -= num;
  return true;
}

int ItemAccount::Count(int index) const {
  auto it = units_.find(index);
  return it == units_.end() ? 0 : it->second;
}

void ItemAccount::Load(int gunIndex, int rounds) {
  if (rounds < 1) return;
  int& have = loaded_[gunIndex];
  have = have > INT_MAX - rounds ? INT_MAX : have + rounds;
}

void ItemAccount::Unload(int gunIndex, int rounds) {
  if (auto it = loaded_.find(gunIndex); it != loaded_.end()) it->second = std::max(0, it->second - std::max(0, rounds));
}

int ItemAccount::Loaded(int gunIndex) const {
  auto it = loaded_.find(gunIndex);
  return it == loaded_.end() ? 0 : it->second;
}

bool ItemAccount::SpendRound(int gunIndex, int ammoIndex) {
  if (ammoIndex < 0) return true;
  int& credit = credit_.try_emplace(gunIndex, kRoundCredit).first->second;
  if (auto it = loaded_.find(gunIndex); it != loaded_.end() && it->second > 0) {
    --it->second;
  } else if (!Spend(ammoIndex, 1)) {
    if (credit < 1) return false;
    --credit;
    return true;
  }
  // A round that was there pays back what the credit lent.
  credit = std::min(credit + 1, kRoundCredit);
  return true;
}

bool ItemAccount::Paced(int index, double now, float interval) {
  Pace& pace = paces_[index];
  if (interval > 0) pace.credit = std::min(kPaceBurst, pace.credit + (now - pace.at) / interval);
  else pace.credit = kPaceBurst;
  pace.at = now;
  if (pace.credit < 1) return false;
  pace.credit -= 1;
  return true;
}

uint8_t ItemAccount::TakeOpenGift(Gift gift, double now) {
  std::erase_if(open_, [now](const OpenUse& use) { return use.until < now; });
  for (OpenUse& use : open_)
    if (uint8_t left = use.left[gift]; left > 0) {
      use.left[gift] = 0;
      return left;
    }
  return 0;
}

void ItemAccount::OpenGifts(const Gifts& gifts, Gift taken, double now) {
  OpenUse use{gifts, now + kGiftOpenFor};
  use.left[taken] = 0;
  if (std::any_of(use.left.begin(), use.left.end(), [](uint8_t g) { return g > 0; })) open_.push_back(use);
}

// ---- With the catalogue.

namespace {
const FPSWeaponEquipment* GunOf(const ItemData& item) {
  return dynamic_cast<const FPSWeaponEquipment*>(item.ItemFPS.get());
}
// What one magazine of a gun holds as a stack records it.
int RoundsIn(const FPSWeaponEquipment& gun, int numtag) {
  return numtag == -1 ? std::clamp(gun.Ammo, 0, gun.AmmoMax) : std::clamp(numtag, 0, gun.AmmoMax);
}
}  // namespace

void GrantItem(ItemAccount& account, const ItemData& item, int num, int numtag) {
  if (num < 1) return;
  account.Grant(item.ItemIndex, num);
  if (const FPSWeaponEquipment* gun = GunOf(item)) account.Load(item.ItemIndex, RoundsIn(*gun, numtag));
}

bool SpendItem(ItemAccount& account, const ItemData& item, int num, int numtag) {
  if (!account.Spend(item.ItemIndex, num)) return false;
  if (const FPSWeaponEquipment* gun = GunOf(item); gun && numtag != -1)
    account.Unload(item.ItemIndex, RoundsIn(*gun, numtag));
  return true;
}

void GrantList(ItemAccount& account, const ItemManager& items, const std::vector<ItemListEntry>& entries) {
  account.Clear();
  for (const ItemListEntry& e : entries)
    if (const ItemData* item = items.GetItemDataByID(e.itemId)) GrantItem(account, *item, e.num, e.numTag);
}

namespace {
struct Consumable {
  const ItemData* item = nullptr;
  const FPSItemTool* tool = nullptr;
  ItemAccount::Gifts gifts{};
};

std::optional<Consumable> ConsumableOf(const ItemData* item) {
  const auto* tool = item ? dynamic_cast<const FPSItemTool*>(item->ItemFPS.get()) : nullptr;
  const SceneObject* effect = tool ? tool->Item.get() : nullptr;
  const ApplyFood* food = effect ? effect->GetComponent<ApplyFood>() : nullptr;
  if (!food) return std::nullopt;
  return Consumable{item, tool, {food->HealthPlus, food->DrinkPlus, food->FoodPlus, food->WaterPlus}};
}
}  // namespace

uint8_t ClaimGift(CharacterInventory& inventory, ItemAccount::Gift gift, uint8_t asked) {
  World& world = inventory.world();
  ItemManager* items = Norvo::Of(world).itemManager.get();
  if (!items || asked == 0) return 0;
  ItemAccount& account = inventory.account();
  const double now = world.time.time;
  if (uint8_t open = account.TakeOpenGift(gift, now)) return std::min(open, asked);
  // The item in hand first, then the catalogue's order.
  std::vector<const ItemData*> candidates{items->GetItem(inventory.HeldItemIndex())};
  for (const Ref<ItemData>& entry : items->ItemsList) candidates.push_back(entry.get());
  for (const ItemData* item : candidates) {
    std::optional<Consumable> use = ConsumableOf(item);
    if (!use || use->gifts[gift] == 0) continue;
    const ItemData* spent = use->tool->InfinityAmmo ? nullptr : use->tool->ItemUsed.get();
    if (spent ? account.Count(spent->ItemIndex) < 1 : account.Count(item->ItemIndex) < 1) continue;
    if (!account.Paced(item->ItemIndex, now, use->tool->FireRate)) return 0;
    if (spent) account.Spend(spent->ItemIndex, 1);
    account.OpenGifts(use->gifts, gift, now);
    return std::min(use->gifts[gift], asked);
  }
  world.log().Warning("Refused a use by " + inventory.object().name + ", which holds nothing that gives it");
  return 0;
}

uint8_t GrantedGift(CharacterSystem& character, ItemAccount::Gift gift, uint8_t asked) {
  CharacterInventory* inventory = character.inventory.get();
  if (OwnedByRemoteClient(character)) return inventory ? ClaimGift(*inventory, gift, asked) : 0;
  const FoodGifts most = ApplyFood::Largest(Norvo::Of(character.world()).itemManager.get());
  const uint8_t largest[] = {most.HealthPlus, most.DrinkPlus, most.FoodPlus, most.WaterPlus};
  return std::min(asked, largest[gift]);
}

}  // namespace norvo
