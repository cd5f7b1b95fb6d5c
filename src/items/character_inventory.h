#pragma once
// What a character (or a storage box) carries: an ordered list of stacks, the items worn on its
// body's stickers, the one item held in hand and the quick slots. The list lives on the owner's
// machine; every other machine learns only the sticker text, which the owner sends to the server
// after each change and the server synchronises to all. The server also runs the drop and trade
// commands, each checked first: a client names only items the catalogue has, counts of at least
// one, positions near itself and stickers that fit what it puts on them.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "items/fps_item_equipment.h"
#include "items/item_account.h"
#include "items/item_equipment.h"
#include "items/item_stacks.h"
#include "items/item_types.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;
class FPSWeaponEquipment;
class ItemData;
class ItemManager;

class CharacterInventory : public NetworkBehaviour {
 public:
  Ref<CharacterSystem> character;  // on the same object, found at creation
  Ref<FPSItemEquipment> DefaultHand;  // template held when nothing else is
  std::vector<Ref<ItemSticker>> itemStickers;  // found at creation, in search order
  ItemStacks Items;                   // the stack rules own the list
  Ref<FPSItemEquipment> FPSEquipment;  // the held view under the view anchor
  Ref<ItemEquipment> TDEquipment;      // the held view on the hand sticker
  std::string StickerTextData;         // synchronised, hook OnInventoryChanged
  bool Toggle = false;
  std::vector<ItemDataPackage> StarterItems;
  int UpdateCount = 0;                 // synchronised
  bool Limited = false;
  int LimitedSlot = 30;
  bool IsReady = false;
  Ref<ItemSticker> FPSObject;          // the view anchor, found at creation
  Ref<Transform> Pointer;              // the aim point of the owner's camera, found at start
  bool EquipStarter = false;
  Ref<CharacterInventory> PeerTrade;   // the other side of an open trade
  Ref<ItemSticker> stickerTarget;      // chosen in the screens for the next pick-up
  Stack previousPrimaryItem;
  Stack collectorAttachedTemp;
  int LateUpdateCount = 0;

  // A drop lands within this distance of the dropping character, or is refused by the server.
  static constexpr float kDropReach = 5;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  // ---- adding (each gives the stack that received the items, or none)
  Stack AddItemByItemData(ItemData* item, int num, int numtag, int shortcut);
  Stack AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut);
  Stack AddItemByIndex(int index, int num, int numtag);
  Stack AddItemByCollector(const ItemCollector& item);
  Stack AddItemByCollector(const ItemCollector& item, int num);
  Stack AddItemByCollector(const ItemCollector& item, int num, int shortcut);

  // ---- testing and counting
  bool AddItemTest(ItemData* itemdata, int num);
  bool AddItemTest(const ItemCollector& item, int num);
  int GetItemNum(const ItemData* itemdata) const;
  int GetItemNumByIndex(int index) const;
  bool CheckItem(const ItemData* itemdata, int num) const;
  bool CheckItemByIndex(int index, int num) const;

  // ---- removing (true when units were taken)
  bool RemoveItem(const ItemData* itemdata, int num);
  bool RemoveItemByCollector(const Stack& itemcollector, int num);
  bool RemoveItemByIndex(int index, int num);
  bool RemoveItemByCollectorIndex(int index, int num);
  void RemoveAllItem();

  // ---- dropping: the units removed reappear as a pick-up the server spawns
  void DropItemByCollector(const Stack& item, int num);
  void DropItem(const ItemData* itemdata, int num, int numtag);
  bool DropItemBySticker(const ItemSticker* sticker);
  bool DropItemBySameEquipType(const ItemData* itemdata);

  // ---- receiving a picked-up item on the owner's machine: makes room as the pick-up rules say
  // and adds it; the server hears whether it was taken.
  Stack ReceiveItem(const std::string& itemid, int numtag, int num);

  // ---- wearing
  void EquipItem(const Stack& itemCollector);
  bool EquipItem(const Stack& itemCollector, const std::string& tag);
  bool EquipItemToStickerByCollector(const Stack& itemCollector, ItemSticker* sticker);
  bool EquipItemToStickerByCollector(const Stack& itemCollector, const std::string& Tag);
  void EquipItemByCollector(const Stack& itemCollector);
  void EquipItemByItemIndex(int index);
  void AutoEquiping(const ItemData* itemdata);
  void UnEquipItem(const Stack& itemCollector);
  void RemoveEquipItemByCollector(const Stack& itemCollector);
  void RemoveEquippedItem(ItemSticker* sticker);
  void UnEquippedItem(ItemSticker* sticker);
  void RemoveSticker(ItemSticker* sticker);
  void RemovePrimaryEquip(const Stack& itemCollector);
  void SwapEquppedSticker(ItemSticker* sticker1, ItemSticker* sticker2);
  void AttachSticker(ItemSticker* sticker, ItemEquipment* equip);

  // ---- holding in hand
  void ToggleUseEquipped(const Stack& collector);
  void EquipPrimaryItem(const Stack& collector);
  void UpdatePrimaryInUse();
  void EquipPreviousPrimary();
  void ToggleInUseEquipped();
  void OnViewChanged();
  void AttachFPSItemView(FPSItemEquipment* item);
  void AttachFPSItemViewAndCollector(FPSItemEquipment* item, const Stack& itemcollector);
  // Hands the stack to the held copy when it is a gun, which keeps its magazine in the stack.
  static void SaveDataToItemCollector(FPSWeaponEquipment* gun, const Stack& item);
  // The catalogue index of the item in hand: the held view's, else the hand sticker's (what the
  // other machines learn from the sticker text); -1 for none.
  int HeldItemIndex() const;
  bool IsFreeHanded() const;
  void MeleeMode();
  void FreeHandsChecker();
  void IsPrimaryCollectorStillExist();
  int GetCollectorFPSindex() const;
  void EquipmentOnAction(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed);

  // ---- arranging stacks and quick slots
  void SwarpCollector(const Stack& item1, const Stack& item2);
  static void CopyCollector(ItemCollector& item, const ItemCollector& source);
  void PutCollector(const ItemCollector& item, int invindex);
  void putCollector(const std::string& itemid, int invid, int num, int numtag);
  void SwarpShortcut(const Stack& item1, const Stack& item2);
  static void CopyShortcut(ItemCollector& item, const ItemCollector& source);
  void DeleteShortcut(const Stack& itemCollector, int shortcut);

  // ---- look-ups (first match in list order)
  Stack GetItemCollectorByItemIndex(int index) const;
  Stack GetItemCollectorByShortCutIndex(int index) const;
  Stack GetItemCollectorByEquipIndex(int index) const;
  ItemSticker* GetStickerByItemCollector(const Stack& collector) const;
  ItemSticker* GetItemSticker(EquipType type, const std::string& tag) const;
  Stack GetLatestItemCollector() const;
  std::vector<Stack> GetAllItemAround(float radius) const;

  // ---- starter items
  void SetupStarterItem();
  void ApplyStarterItem();
  // Server: the account holds the starter items and nothing else.
  void GrantStarterItems();

  // ---- text forms and synchronisation
  std::string GetItemDataText() const;
  void SetItemsFromText(const std::string& itemdatatext);
  void AddItemFromText(const std::string& itemdatatext);
  std::string GenStickerTextData() const;
  void UpdateSticker(const std::string& text);
  void UpdateInventoryToAll();
  void OnInventoryChanged(std::string text);
  void onReceivedStickers(const std::string& text);

  // ---- trade wrappers (the owner's side of an open trade). Each asks the server, which moves
  // the units between the two sides and then tells the owner what left or reached its list
  // (TargetTradeDone); the owner's list changes only then.
  void AddItemByCollectorSync(const ItemCollector& item);
  void AddItemByCollectorSync(const ItemCollector& item, int num, int shortcut);
  // False (and "Inventory is full") when this list has no room for what it would take.
  bool RemoveItemByCollectorSync(const Stack& itemcollector, int num);
  void PutCollectorSync(const ItemCollector& item, int invindex);
  // Asks for every stack of the other side, each that this list has room for.
  void TakeAllFromPeer();

  // ---- commands. A trade goes through only over the link the server made when the character
  // opened the other side, while the character lives and stands within kTradeReach of it; a
  // take names the stack by position and the item it expects there, so two takers of one stack
  // cannot both have it. A full side refuses before anything moves.
  static constexpr float kTradeReach = 6;
  void CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut);
  void CmdRemoveItemSync(int index, std::string itemid, int num);
  // A recipe of the scene's crafting manager, made in the owner's list already: the server makes
  // it from the account, or refuses and the owner unmakes it (TargetCraftDone).
  void CmdCraftItem(int recipe);
  void TargetCraftDone(NetworkConnection* target, int recipe, bool made);
  // A fuel can used by the owner: the server refuels from what it knows is in the hand.
  void CmdApplyFuel();
  // One unit of an item a shop of this world offers (items_on_sale.h), to a living character
  // standing within kTradeReach of that shop.
  void CmdBuyItem(std::string itemid);
  void CmdDropitem(std::string itemid, int numtag, int num, Vec3 position, Quat rotation);
  void CmdPutCollector(std::string itemid, int invid, int num, int numtag);
  void CmdUpdateOtherInventory(std::string text, int updatecout);
  // The owner's answer to the oldest pick-up the server offered it.
  void CmdPickupAnswer(bool taken);

  // Server: a pick-up was offered to this character (the message every item offer sends).
  void PickupItemCallback(Ref<ItemData> item);

  // The owner's machine: the local player's character, or whoever drives an inventory that
  // belongs to no character.
  bool IsOwner() const;
  // Counts one more change of what the inventory holds or wears.
  void Raise();

  // Server: what it granted this character and has not seen spent (item_account.h).
  ItemAccount& account() { return *account_; }
  const ItemAccount& account() const { return *account_; }
  // Offers the owner has not answered yet, at most: an owner that never answers keeps no more.
  static constexpr size_t kOffersWaiting = 16;
  void TargetStickersRefused(NetworkConnection* target, std::string text);
  // The owner: `num` units of the item reached its list (num > 0) or left it (num < 0).
  void TargetTradeDone(NetworkConnection* target, std::string itemid, int num, int numtag);
  // Server: whether the open trade may move anything now; a link that may not is closed.
  bool TradeLinkLive();

 private:
  static ItemEquipment* EquipOf(const Stack& stack);  // how the stack's item is worn, if it is
  ItemManager* catalogue() const;
  Stack Add(ItemData* item, int num, int numtag, int shortcut, bool capacityChecked);
  Stack AddEquipping(ItemData* item, int num, int numtag, int shortcut, bool toggleWears);
  bool RemoveFrom(const Stack& stack, int num, bool sayEmpty);
  void RemoveStack(const Stack& stack);
  int capacity() const;  // of the stack rules: LimitedSlot when Limited
  void DestroyChildren(ItemSticker& sticker, bool inHandViews);
  void AskDrop(const ItemData& item, int numtag, int num, Vec3 position, Quat rotation);
  void EquipOnSticker(const Stack& stack, ItemSticker& sticker);
  ItemSticker* freeSticker(EquipType kind) const;  // the first empty sticker of that kind, or none
  // Whether the text names, per sticker, nothing or an item that fits it.
  bool StickerTextFits(const std::string& text) const;
  Vec3 Position() const;
  // Server: whether this side has `num` of the item to give: a remote owner's account says so,
  // else the list here (the server's own characters and boxes).
  bool Holds(const ItemData& item, int num) const;
  void TellTradeDone(const ItemData& item, int num, int numtag);
  // Server: whether giving `num` of the item would take a stack the stickers show.
  bool GivesWornOrHeld(const ItemData& item, int num) const;
  // Takes `num` units of the item, the stacks with `numtag` first; the units it found.
  int TakeUnits(const ItemData& item, int numtag, int num);

  std::deque<Ref<ItemData>> offered_;  // server: pick-ups offered to the owner, oldest first
  PerInstance<ItemAccount> account_;
  // The entries of a sticker text the account does not hold, made -1; nothing when all are held.
  std::optional<std::string> WithoutUnheld(const std::string& text) const;
};

}  // namespace norvo
