// The inventory's two text forms, the synchronisation of what it wears, and the commands the
// server runs for it.
#include <algorithm>
#include <cmath>

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "items/fps_item_tool.h"
#include "items/fuel_applying.h"
#include "items/item_crafter.h"
#include "items/item_crafter_manager.h"
#include "items/item_text.h"
#include "items/items_on_sale.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

// ---- The item list text.

std::string CharacterInventory::GetItemDataText() const {
  // A stack whose catalogue item is gone is left out, so the text can have fewer entries than
  // Items. The four values written per entry are the ones SetItemsFromText reads back.
  std::vector<ItemListEntry> entries;
  for (const Stack& stack : Items)
    if (const ItemData* item = stack->Item.get()) entries.push_back({item->ItemID, stack->Num, stack->NumTag, stack->Shortcut});
  return WriteItemListText(entries);
}

namespace {
// The texts' entries whose id the catalogue has; the others are left out with a log line.
std::vector<std::pair<ItemData*, ItemListEntry>> Known(World& world, const ItemManager& items,
                                                       const std::vector<ItemListEntry>& entries) {
  // Order is kept and the entries are copied, so the result does not depend on the list it came
  // from; the item pointers are the catalogue's own.
  std::vector<std::pair<ItemData*, ItemListEntry>> known;
  for (const ItemListEntry& e : entries) {
    if (ItemData* item = items.GetItemDataByID(e.itemId))
      known.emplace_back(item, e);
    else
      world.log().Warning("The catalogue has no item " + e.itemId);
  }
  return known;
}
}  // namespace

void CharacterInventory::SetItemsFromText(const std::string& itemdatatext) {
  Raise();
  ItemManager* items = catalogue();
  if (!items) return;
  std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(itemdatatext, 4);
  // The whole text is read before RemoveAllItem runs, so a text that cannot be read leaves the
  // inventory as it was.
  if (!entries) return;
  RemoveAllItem();
  for (auto& [item, e] : Known(world(), *items, *entries)) AddItemByItemDataNoLimit(item, e.num, e.numTag, e.shortcut);
}

// Adds to what is already held instead of replacing it. Entries here have three fields and no
// shortcut, so each item is added with -1 in its place.
void CharacterInventory::AddItemFromText(const std::string& itemdatatext) {
  Raise();
  ItemManager* items = catalogue();
  if (!items) return;
  std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(itemdatatext, 3);
  if (!entries) return;
  for (auto& [item, e] : Known(world(), *items, *entries)) AddItemByItemDataNoLimit(item, e.num, e.numTag, -1);
}

// ---- The sticker text.

std::string CharacterInventory::GenStickerTextData() const {
  // The list goes by position, so a missing, empty or hidden sticker still takes its place as -1.
  // Three stickers with the middle one empty might give 4, -1, 7.
  std::vector<int> shown;
  for (const Ref<ItemSticker>& ref : itemStickers) {
    const ItemSticker* s = ref.get();
    shown.push_back(s && !s->IsEmpty() && s->IsVisible ? s->ItemIndex : -1);
  }
  return WriteStickerText(shown);
}

void CharacterInventory::onReceivedStickers(const std::string& text) {
  // An empty text must not set IsReady, or Update would stop waiting for the first real one.
  if (text.empty()) return;
  IsReady = true;
  ItemManager* items = catalogue();
  if (!items) return;
  const std::vector<std::optional<int>> pieces = ReadStickerText(text);
  for (size_t i = 0; i < pieces.size() && i < itemStickers.size(); ++i) {
    ItemSticker* sticker = itemStickers[i].get();
    // A piece that is not a number leaves its sticker untouched, unlike -1, which clears it. The
    // loop ends at the shorter of the two lists, so surplus pieces or stickers are passed over.
    if (!pieces[i] || !sticker) continue;
    const int v = *pieces[i];
    if (ItemData* item = items->GetItem(v)) {
      AttachSticker(sticker, item->ItemEquip.get());
      // GenStickerTextData builds its text from ItemIndex, so the catalogue position has to be
      // recorded for this copy's text to agree with the one received.
      sticker->ItemIndex = v;
    } else if (v == -1) {
      RemoveSticker(sticker);
    } else {
      world().log().Warning("The catalogue has no item at " + std::to_string(v));
    }
  }
}

void CharacterInventory::UpdateSticker(const std::string& text) {
  SetSyncVar<&CharacterInventory::StickerTextData>(text);
  Command<&CharacterInventory::CmdUpdateOtherInventory>(StickerTextData, UpdateCount);
  IsReady = true;
}

void CharacterInventory::UpdateInventoryToAll() {
  IsReady = true;
  Command<&CharacterInventory::CmdUpdateOtherInventory>(GenStickerTextData(), UpdateCount);
}

void CharacterInventory::OnInventoryChanged(std::string text) {
  SetSyncVar<&CharacterInventory::StickerTextData>(text);
  // The owner is where the text comes from. Applying it there could put back an older outfit over
  // a change made since, so it only stores the text.
  if (IsOwner()) return;
  onReceivedStickers(text);
}

// Each frame: renumber, then the owner sends what it wears after any change, and a copy that
// has not yet shown anything keeps comparing with the synchronised text.
void CharacterInventory::Update() {
  for (size_t i = 0; i < Items.size(); ++i) Items[i]->InventoryIndex = static_cast<int>(i);
  // The counters are made equal after sending, so several changes within one frame go out as one
  // command: with UpdateCount 7 and LateUpdateCount 4 one text is sent, and then nothing until the
  // count moves again.
  if (IsOwner() && IsReady && LateUpdateCount != UpdateCount) {
    Command<&CharacterInventory::CmdUpdateOtherInventory>(GenStickerTextData(), UpdateCount);
    LateUpdateCount = UpdateCount;
  }
  if (!IsReady && StickerTextData != GenStickerTextData()) onReceivedStickers(StickerTextData);
}

// ---- Commands: checked here, on the server, before anything changes.

bool CharacterInventory::StickerTextFits(const std::string& text) const {
  ItemManager* items = catalogue();
  // For two stickers, "3,-1," splits into "3", "-1" and an empty last piece: one piece more than
  // there are stickers, the last of them empty.
  const std::vector<std::string_view> pieces = SplitText(text, ',');
  // One entry per sticker, each followed by ",".
  if (!items || pieces.size() != itemStickers.size() + 1 || !pieces.back().empty()) return false;
  for (size_t i = 0; i < itemStickers.size(); ++i) {
    const std::optional<int> v = ParseTextInt(pieces[i]);
    const ItemSticker* sticker = itemStickers[i].get();
    if (!v || !sticker) return false;
    if (*v == -1) continue;
    const ItemData* item = items->GetItem(*v);
    const ItemEquipment* equip = item ? item->ItemEquip.get() : nullptr;
    if (!equip) return false;
    // A PrimaryUse sticker takes any item that has a first-person form, whatever the type of its
    // equipment; the other stickers need the equipment's type to equal their own.
    const bool fits = sticker->equipType == EquipType::PrimaryUse ? item->ItemFPS.get() != nullptr
                                                                  : equip->itemType == sticker->equipType;
    if (!fits) return false;
  }
  return true;
}

std::optional<std::string> CharacterInventory::WithoutUnheld(const std::string& text) const {
  std::vector<int> shown;
  bool changed = false;
  for (const std::optional<int>& piece : ReadStickerText(text)) {
    int v = piece.value_or(-1);
    if (v >= 0 && account().Count(v) < 1) {
      v = -1;
      changed = true;
    }
    shown.push_back(v);
  }
  if (!changed) return std::nullopt;
  return WriteStickerText(shown);
}

// What a remote owner shows may name only what the server's account holds; the rest is shown
// bare everywhere and the owner is told to take it off. A dedicated server has no client of its
// own whose hook would apply the text to its copy, so it applies it here (its copy's hand is
// what its reach and damage checks read).
void CharacterInventory::CmdUpdateOtherInventory(std::string text, int updatecout) {
  if (text == StickerTextData) return;
  if (!StickerTextFits(text)) {
    world().log().Warning("Refused a sticker text that does not fit the stickers of " + object().name + ": " +
                          text.substr(0, 200));
    return;
  }
  if (OwnedByRemoteClient(*this))
    if (std::optional<std::string> held = WithoutUnheld(text)) {
      world().log().Warning("Refused a sticker text naming items " + object().name + " was never given: " + text);
      text = *held;
      TargetRpc<&CharacterInventory::TargetStickersRefused>(connectionToClient(), text);
    }
  SetSyncVar<&CharacterInventory::StickerTextData>(text);
  SetSyncVar<&CharacterInventory::UpdateCount>(updatecout);
  LateUpdateCount = updatecout;
  if (!isClient()) onReceivedStickers(text);
}

// The owner takes off what the server does not know it has; its next text says so.
void CharacterInventory::TargetStickersRefused(NetworkConnection* /*target*/, std::string text) {
  world().log().Warning("The server refused items worn by " + object().name);
  const std::vector<std::optional<int>> allowed = ReadStickerText(text);
  for (size_t i = 0; i < allowed.size() && i < itemStickers.size(); ++i) {
    ItemSticker* sticker = itemStickers[i].get();
    if (!sticker || allowed[i].value_or(-1) != -1 || sticker->ItemIndex == -1) continue;
    if (sticker->itemCollector)
      UnEquipItem(sticker->itemCollector);
    else
      UnEquippedItem(sticker);
  }
}

// A remote owner drops only what the server's account holds, and the account pays for it.
void CharacterInventory::CmdDropitem(std::string itemid, int numtag, int num, Vec3 position, Quat rotation) {
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  const bool finite = std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
                      std::isfinite(rotation.w);
  if (!item || num < 1 || !finite || !(Distance(position, Position()) <= kDropReach) ||
      (OwnedByRemoteClient(*this) && !SpendItem(account(), *item, num, numtag))) {
    world().log().Warning("Refused a drop of " + std::to_string(num) + " " + itemid.substr(0, 64) + " by " +
                          object().name);
    return;
  }
  SceneObject* copy = world().Instantiate(item->object(), position, rotation.normalized());
  if (ItemData* dropped = copy->GetComponent<ItemData>()) dropped->SetupDrop(numtag, num);
  world().service<NetworkPeer>().Spawn(copy);
}

// ---- Trades over an open link (a box, a trader, a station).

bool CharacterInventory::TradeLinkLive() {
  const CharacterInventory* other = PeerTrade.get();
  const CharacterSystem* c = character.get();
  if (!other) return false;
  const bool live = !c || (c->IsAlive && Distance(other->transform().position(), c->ServerPosition()) <= kTradeReach);
  if (!live) {
    world().log().Warning("Closed the trade of " + object().name + " with " + other->object().name +
                          ": dead or out of reach");
    PeerTrade = {};
  }
  return live;
}

bool CharacterInventory::Holds(const ItemData& item, int num) const {
  return OwnedByRemoteClient(*this) ? account().Count(item.ItemIndex) >= num : GetItemNum(&item) >= num;
}

// What the stickers show is worn or in hand: giving it away would write over that stack while
// the body still shows it. Only spare units of an item that does not stack may go.
bool CharacterInventory::GivesWornOrHeld(const ItemData& item, int num) const {
  int shown = 0;
  for (const std::optional<int>& piece : ReadStickerText(StickerTextData)) shown += piece == item.ItemIndex ? 1 : 0;
  if (shown == 0) return false;
  if (item.Stack) return true;
  int units = 0;
  if (OwnedByRemoteClient(*this))
    units = account().Count(item.ItemIndex);
  else
    for (const Stack& stack : Items) units += ItemStacks::IsItem(stack, &item) ? stack->Num : 0;
  return units - shown < num;
}

// The server's own characters' lists are here already: the change is made at once.
void CharacterInventory::TellTradeDone(const ItemData& item, int num, int numtag) {
  if (NetworkConnection* owner = connectionToClient(); owner && isServer())
    TargetRpc<&CharacterInventory::TargetTradeDone>(owner, item.ItemID, num, numtag);
  else
    TargetTradeDone(nullptr, item.ItemID, num, numtag);
}

int CharacterInventory::TakeUnits(const ItemData& item, int numtag, int num) {
  int taken = 0;
  while (taken < num) {
    Stack from;
    for (const Stack& stack : Items)
      if (ItemStacks::IsItem(stack, &item) && stack->Num > 0 && (!from || stack->NumTag == numtag)) from = stack;
    if (!from) break;
    const int units = std::min(num - taken, from->Num);
    RemoveItemByCollector(from, units);
    taken += units;
  }
  return taken;
}

void CharacterInventory::TargetTradeDone(NetworkConnection* /*target*/, std::string itemid, int num, int numtag) {
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  if (!item || num == 0) return;
  // What arrives is worn or held as a pick-up would be, and kept even beyond the list's room.
  if (num > 0 && !AddItemByItemData(item, num, numtag, -1)) AddItemByItemDataNoLimit(item, num, numtag, -1);
  if (num < 0) TakeUnits(*item, numtag, -num);
}

void CharacterInventory::CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut) {
  world().log().Info("***Reciev Trad from " + itemid.substr(0, 64));
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  CharacterInventory* other = PeerTrade.get();
  const bool fits = item && other && num >= 1 && TradeLinkLive() && Holds(*item, num) && !GivesWornOrHeld(*item, num) &&
                    other->AddItemTest(item, num);
  if (!fits || (OwnedByRemoteClient(*this) && !SpendItem(account(), *item, num, numtag))) {
    world().log().Warning("Refused a trade of " + std::to_string(num) + " " + itemid.substr(0, 64));
    return;
  }
  other->AddItemByItemData(item, num, numtag, std::max(shortcut, -1));
  GrantItem(other->account(), *item, num, numtag);
  TellTradeDone(*item, -num, numtag);
}

void CharacterInventory::CmdRemoveItemSync(int index, std::string itemid, int num) {
  CharacterInventory* other = PeerTrade.get();
  if (!other || !TradeLinkLive()) return;
  world().log().Info("Remove " + other->object().name + " index " + std::to_string(index));
  const Stack taken = index >= 0 && static_cast<size_t>(index) < other->Items.size()
                          ? other->Items[static_cast<size_t>(index)] : Stack{};
  ItemData* item = taken ? taken->Item.get() : nullptr;
  if (num < 1 || !item || item->ItemID != itemid || taken->Num < 1) {
    world().log().Warning("Refused taking " + std::to_string(num) + " " + itemid.substr(0, 64) + " of stack " +
                          std::to_string(index));
    return;
  }
  // What leaves the other side comes to this one, as the server saw it there.
  const int units = std::min(num, taken->Num), numtag = taken->NumTag;
  if (OwnedByRemoteClient(*other) && !SpendItem(other->account(), *item, units, numtag)) return;
  other->RemoveItemByCollector(taken, units);
  GrantItem(account(), *item, units, numtag);
  TellTradeDone(*item, units, numtag);
}

// The stack put there is the sender's to give; the one it replaces comes back to the sender.
void CharacterInventory::CmdPutCollector(std::string itemid, int invid, int num, int numtag) {
  CharacterInventory* other = PeerTrade.get();
  if (!other || !TradeLinkLive()) return;
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  if (!item || num < 1 || invid < 0 || static_cast<size_t>(invid) >= other->Items.size() || !Holds(*item, num) ||
      GivesWornOrHeld(*item, num) || (OwnedByRemoteClient(*this) && !SpendItem(account(), *item, num, numtag))) {
    world().log().Warning("Refused putting " + std::to_string(num) + " " + itemid.substr(0, 64) + " at stack " +
                          std::to_string(invid));
    return;
  }
  const Stack replaced = other->Items[static_cast<size_t>(invid)];
  ItemData* old = replaced ? replaced->Item.get() : nullptr;
  const int oldNum = old ? replaced->Num : 0, oldTag = old ? replaced->NumTag : -1;
  other->putCollector(itemid, invid, num, numtag);
  other->Raise();
  GrantItem(other->account(), *item, num, numtag);
  TellTradeDone(*item, -num, numtag);
  if (old && oldNum > 0) {
    SpendItem(other->account(), *old, oldNum, oldTag);
    GrantItem(account(), *old, oldNum, oldTag);
    TellTradeDone(*old, oldNum, oldTag);
  }
}

void CharacterInventory::CmdBuyItem(std::string itemid) {
  ItemManager* items = catalogue();
  ItemData* item = items ? items->GetItemDataByID(itemid) : nullptr;
  const CharacterSystem* c = character.get();
  if (!item || !world().local<ItemsOnSale>().Near(item->ItemIndex, Position(), kTradeReach) || (c && !c->IsAlive)) {
    world().log().Warning("Refused buying " + itemid.substr(0, 64) + " for " + object().name);
    return;
  }
  GrantItem(account(), *item, 1, -1);
  TellTradeDone(*item, 1, -1);
}

// ---- Crafting and fuel: the owner's use, made good by the server.

void CharacterInventory::CmdCraftItem(int recipe) {
  if (!OwnedByRemoteClient(*this)) return;  // a list on this machine made it already
  ItemCrafterManager* crafts = Norvo::Of(world()).itemCraftManager.get();
  const ItemCrafter* r = crafts ? crafts->Recipe(recipe) : nullptr;
  const ItemData* product = r ? r->ItemResult.get() : nullptr;
  const CharacterSystem* c = character.get();
  bool held = product && r->NumResult > 0 && (!c || c->IsAlive);
  const std::map<ItemData*, int> needs = r ? NeedsOf(*r) : std::map<ItemData*, int>{};
  for (const auto& [item, num] : needs) held = held && account().Count(item->ItemIndex) >= num;
  if (held)
    for (const auto& [item, num] : needs) SpendItem(account(), *item, num, -1);
  if (held) GrantItem(account(), *product, r->NumResult, -1);
  else world().log().Warning("Refused a craft of recipe " + std::to_string(recipe) + " by " + object().name);
  if (NetworkConnection* owner = connectionToClient()) TargetRpc<&CharacterInventory::TargetCraftDone>(owner, recipe, held);
}

void CharacterInventory::TargetCraftDone(NetworkConnection* /*target*/, int recipe, bool made) {
  ItemCrafterManager* crafts = Norvo::Of(world()).itemCraftManager.get();
  const ItemCrafter* r = crafts ? crafts->Recipe(recipe) : nullptr;
  if (made || !r) return;
  world().log().Warning("The server refused the craft of " +
                        (r->ItemResult ? r->ItemResult->ItemName : std::string("nothing")));
  UnmakeRecipe(*this, *r);
}

void CharacterInventory::CmdApplyFuel() {
  ItemManager* items = catalogue();
  const ItemData* held = items ? items->GetItem(HeldItemIndex()) : nullptr;
  const auto* tool = held ? dynamic_cast<const FPSItemTool*>(held->ItemFPS.get()) : nullptr;
  const SceneObject* effect = tool ? tool->Item.get() : nullptr;
  const FuelApplying* fuel = effect ? effect->GetComponent<FuelApplying>() : nullptr;
  const ItemData* spent = tool && !tool->InfinityAmmo ? tool->ItemUsed.get() : nullptr;
  const bool paid = fuel && (!OwnedByRemoteClient(*this) ||
                             (account().Paced(held->ItemIndex, world().time.time, tool->FireRate) &&
                              (spent ? account().Spend(spent->ItemIndex, 1) : account().Count(held->ItemIndex) > 0)));
  if (!paid) {
    world().log().Warning("Refused a refuel by " + object().name + ", which holds no fuel it has");
    return;
  }
  FuelApplying::RefuelNearest(world(), Position(), fuel->FuelPlus, fuel->MinDistance);
}

// ---- Pick-ups: offered by the server, answered by the owner.

void CharacterInventory::PickupItemCallback(Ref<ItemData> item) {
  if (!item || !isServer()) return;
  if (offered_.size() >= kOffersWaiting) offered_.pop_front();
  offered_.push_back(item);
}

void CharacterInventory::CmdPickupAnswer(bool taken) {
  if (offered_.empty()) {
    world().log().Warning("An answer to no pick-up from " + object().name);
    return;
  }
  Ref<ItemData> item = offered_.front();
  offered_.pop_front();
  CharacterSystem* c = character.get();
  ItemData* i = item.get();
  if (!i || !c) return;
  const int num = i->Quantity, numtag = i->NumTag;
  ItemData* entry = catalogue() ? catalogue()->CloneItemData(i) : nullptr;
  if (i->OfferAnswered(*c, taken) && entry) GrantItem(account(), *entry, num, numtag);
}

// ---- Trade wrappers.

void CharacterInventory::AddItemByCollectorSync(const ItemCollector& item) {
  AddItemByCollectorSync(item, item.Num, item.Shortcut);
}

void CharacterInventory::AddItemByCollectorSync(const ItemCollector& item, int num, int shortcut) {
  if (const ItemData* entry = item.Item.get())
    Command<&CharacterInventory::CmdAddItemSync>(entry->ItemID, num, item.NumTag, shortcut);
}

bool CharacterInventory::RemoveItemByCollectorSync(const Stack& itemcollector, int num) {
  const CharacterInventory* other = PeerTrade.get();
  ItemData* item = itemcollector ? itemcollector->Item.get() : nullptr;
  if (!other || !item) return false;
  if (!AddItemTest(item, num)) {
    world().log().Info("Inventory is full");
    return false;
  }
  auto it = std::find(other->Items.begin(), other->Items.end(), itemcollector);
  if (it == other->Items.end()) return false;
  Command<&CharacterInventory::CmdRemoveItemSync>(static_cast<int>(it - other->Items.begin()), item->ItemID, num);
  return true;
}

void CharacterInventory::TakeAllFromPeer() {
  const CharacterInventory* other = PeerTrade.get();
  if (!other) return;
  for (const Stack& stack : std::vector<Stack>(other->Items.begin(), other->Items.end()))
    if (stack && stack->Num > 0) RemoveItemByCollectorSync(stack, stack->Num);
}

void CharacterInventory::PutCollectorSync(const ItemCollector& item, int invindex) {
  if (const ItemData* entry = item.Item.get())
    Command<&CharacterInventory::CmdPutCollector>(entry->ItemID, invindex, item.Num, item.NumTag);
}

}  // namespace norvo
