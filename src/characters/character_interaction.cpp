// What a character does with the world around it and with its player's record: the use and look
// rays, item and backpack receipt, the save and load requests through the host, and the chat.
#include <algorithm>

#include "characters/character_system.h"
#include "core/chat_calls.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "characters/character_living.h"
#include "items/item_account.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "items/item_text.h"
#include "multiplayer/player_manager.h"
#include "persistence/player_save.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/net/utf8.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "platform/ui/rich_text.h"

namespace norvo {

namespace {

// One line of at most `max` bytes, cut before a character rather than inside one: a line break
// or other control character in a chat text would let it pass for a line of its own.
std::string ChatLine(const std::string& text, size_t max) {
  std::string line = utf8::CutToBytes(text, max);
  for (char& c : line)
    if (utf8::IsControl(c)) c = ' ';
  return line;
}

// A typed line or a name shows as plain text: colour tags in it would let a player dress a line
// as someone else's. Tags are taken out until none is left, so that one hidden inside another
// does not come together once the outer one is gone.
std::string WithoutMarkup(std::string text) {
  for (std::string shown = StripRichText(text); shown != text; shown = StripRichText(text)) text = std::move(shown);
  return text;
}

}  // namespace

// ---- Interaction.

void CharacterSystem::Interactive(Vec3 origin, Vec3 direction) {
  if (!IsMine) return;
  // The use is cast twice: by the command on the server, through ActiveRay, and on this machine
  // through ActiveLocalRay.
  Command<&CharacterSystem::CmdInteractive>(origin, direction);
  if (HitCaster* caster = rayActive.get()) caster->ActiveLocalRay(origin, direction);
}

void CharacterSystem::Interactive(SceneObject* target) {
  const NetworkIdentity* identity = target ? target->GetComponent<NetworkIdentity>() : nullptr;
  // An object reaches the server by its network id, so a null target, one without an identity or
  // one with id zero is ignored.
  if (identity && identity->netId()) Command<&CharacterSystem::CmdDirectObjectInteractive>(identity->netId());
}

void CharacterSystem::Checking(Vec3 origin, Vec3 direction) {
  if (HitCaster* caster = rayActive.get()) caster->CheckingRay(origin, direction);
}

void CharacterSystem::CmdInteractive(Vec3 origin, Vec3 direction) {
  HitCaster* caster = rayActive.get();
  if (!caster) return;
  if (!(Distance(origin, ServerPosition()) <= kHeldReach) || direction.magnitude() == 0) {
    world().log().Warning("Refused a use ray of " + object().name + " from beyond its reach");
    return;
  }
  caster->ActiveRay(origin, direction.normalized());
}

void CharacterSystem::CmdDirectObjectInteractive(NetId objectid) {
  NetworkIdentity* thing = world().service<NetworkPeer>().Find(objectid);
  if (!thing) return;
  if (!(Distance(thing->transform().position(), ServerPosition()) <= kUseReach)) {
    world().log().Warning("Refused the use of \"" + thing->object().name + "\" by " + object().name +
                          ", out of reach");
    return;
  }
  thing->object().SendMessage<&ItemData::Pickup>(Ref<CharacterSystem>(this));
}

// ---- Receipt: the server tells the owner what it touched.

void CharacterSystem::PickupItemCallback(Ref<ItemData> item) {
  const ItemData* i = item.get();
  NetworkConnection* owner = isServer() ? connectionToClient() : nullptr;
  // The id, tag and quantity travel rather than the item itself; the owner's copy puts them into
  // its inventory. Without an owning connection nothing is sent.
  if (i && owner) TargetRpc<&CharacterSystem::TargetReciveItem>(owner, i->ItemID, i->NumTag, i->Quantity);
}

void CharacterSystem::TargetReciveItem(NetworkConnection* /*target*/, std::string itemid, int numtag, int num) {
  if (auto* inv = inventory.get()) inv->ReceiveItem(itemid, numtag, num);
}

void CharacterSystem::TargetReciveItemBackpack(NetworkConnection* /*target*/, std::string itemdata) {
  CharacterInventory* inv = inventory.get();
  if (!inv || itemdata.empty()) return;
  inv->Raise();
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  const std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(itemdata, 3);
  if (!items || !entries) return;
  // An id the item manager does not know is skipped, and the entries after it are still added.
  for (const ItemListEntry& entry : *entries)
    if (ItemData* item = items->GetItemDataByID(entry.itemId))
      inv->AddItemByItemDataNoLimit(item, entry.num, entry.numTag, -1);
}

void CharacterSystem::PickupItemBackpackCallback(std::string itemdata) {
  CharacterInventory* inv = inventory.get();
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  if (!isServer() || !inv || !items || !IsAlive) return;
  if (const std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(itemdata, 3))
    for (const ItemListEntry& entry : *entries)
      if (const ItemData* item = items->GetItemDataByID(entry.itemId))
        GrantItem(inv->account(), *item, entry.num, entry.numTag);
  if (NetworkConnection* owner = connectionToClient())
    TargetRpc<&CharacterSystem::TargetReciveItemBackpack>(owner, itemdata);
  else
    TargetReciveItemBackpack(nullptr, itemdata);
}

void CharacterSystem::PickupStockCallback(Ref<CharacterInventory> stock) {
  CharacterInventory* mine = inventory.get();
  CharacterInventory* other = stock.get();
  if (!isServer() || !mine || !other || !IsAlive) return;
  mine->PeerTrade = stock;
  other->PeerTrade = inventory;
  const NetworkIdentity* identity = other->object().GetComponent<NetworkIdentity>();
  NetworkConnection* owner = connectionToClient();
  if (identity && owner) TargetRpc<&CharacterSystem::TargetReciveStock>(owner, identity->netId());
}

void CharacterSystem::TargetReciveStock(NetworkConnection* /*target*/, NetId objectid) {
  NetworkIdentity* thing = world().service<NetworkPeer>().Find(objectid);
  CharacterInventory* other = thing ? thing->object().GetComponent<CharacterInventory>() : nullptr;
  CharacterInventory* mine = inventory.get();
  if (!other || !mine) return;
  mine->PeerTrade = Ref<CharacterInventory>(other);
  other->PeerTrade = inventory;
  thing->object().SendMessage("OnStockOpened", {std::any(Ref<CharacterSystem>(this))});
}

// ---- The player's save.

void CharacterSystem::SaveCharacterData(bool saveToHost) {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  const std::string text = save ? save->GetPlayerSaveToText(this) : "";
  // An empty text also stands for a missing save service, so `save` is not null below this line.
  if (text.empty()) return;
  if (saveToHost) Command<&CharacterSystem::CmdSaveCharacterData>(text);
  else save->SaveToLocal(text);
}

void CharacterSystem::LoadCharacterData(bool saveToHost) {
  if (!IsMine) return;
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  if (!save) return;
  const std::string key = save->SuffixOf(UserID, CharacterKey, UserName);
  if (saveToHost) {
    Command<&CharacterSystem::CmdGetSaveData>(key);
    return;
  }
  save->ReceiveDataAndApply(save->GetDataFromLocal(key), this);
  *saveApplied_ = true;
  // Sent after the local record has been applied, so it reports the HP this copy then has. The
  // server accepts it through ApplyLoadedHealth, under the same once-a-life rule as a record of
  // its own.
  Command<&CharacterSystem::CmdLoadedHealth>(HP);
}

bool CharacterSystem::SaveIdentityFits() const {
  // An empty UserID fails without a warning; the log line is kept for identities whose text would
  // not fit the record format.
  const bool fits = !UserID.empty() && PlayerSave::RecordIdentityFits(UserID, UserName, CharacterKey);
  if (!fits && !UserID.empty())
    world().log().Warning("Refused a save of " + object().name + ": its name or key holds \"^\" or its UID \",\"");
  return fits;
}

void CharacterSystem::CmdSaveCharacterData(std::string savedata) {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  if (!save || !SaveIdentityFits()) return;
  // OnKilled deletes the record on the server, so a save that arrives after the death would bring
  // it back.
  if (!IsAlive) {
    world().log().Warning("Dropped a save of " + object().name + ", which is dead");
    return;
  }
  std::optional<PlayerSaveData> record = ReadSaveText(savedata);
  if (!record) {
    world().log().Warning("Refused a save text of " + std::to_string(savedata.size()) + " bytes from " +
                          object().name);
    return;
  }
  // Identity and health are overwritten from the server's copy, so the sender's text decides just
  // the remaining fields.
  record->UID = UserID;
  record->CharacterKey = CharacterKey;
  record->PlayerName = UserName;
  record->Health = HP;
  save->WriteData(*record);
}

void CharacterSystem::CmdGetSaveData(std::string hasKey) {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  NetworkConnection* owner = connectionToClient();
  if (!save || !owner || !SaveIdentityFits()) return;
  const std::string own = save->SuffixOf(UserID, CharacterKey, UserName);
  if (hasKey != own)
    world().log().Warning("A load of " + object().name + " named another record; it gets its own");
  const PlayerSaveData record = save->ReadData(own);
  ApplyLoadedHealth(record.Health, IsBlank(record));
  ApplyLoadedAccount(record);
  TargetRpc<&CharacterSystem::TargetGetData>(owner, WriteSaveText(record));
}

// What the owner will do with the record it is sent, the server does with what it keeps of the
// character: the needs, the items (the record's list, else the starter items), and the place.
void CharacterSystem::ApplyLoadedAccount(const PlayerSaveData& record) {
  const bool blank = IsBlank(record);
  if (auto* living = GetComponent<CharacterLiving>()) {
    living->SetSyncVar<&CharacterLiving::Hungry>(blank ? living->HungryMax : std::min(record.Food, living->HungryMax));
    living->SetSyncVar<&CharacterLiving::Water>(blank ? living->WaterMax : std::min(record.Water, living->WaterMax));
  }
  CharacterInventory* inv = inventory.get();
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  if (inv && items) {
    if (std::optional<std::vector<ItemListEntry>> entries = ReadItemListText(record.ItemData, 4))
      GrantList(inv->account(), *items, *entries);
    else
      inv->GrantStarterItems();
  }
  if (std::optional<Vec3> at = ReadPositionText(record.Position)) movementCheck_->AllowArrival({*at});
}

void CharacterSystem::TargetGetData(NetworkConnection* /*target*/, std::string data) {
  if (PlayerSave* save = Norvo::Of(world()).playerSave.get()) {
    save->ReceiveDataAndApply(data, this);
    *saveApplied_ = true;
  }
}

// A record from the owner's own store can only say less than the server holds: it never heals.
void CharacterSystem::CmdLoadedHealth(uint8_t health) { ApplyLoadedHealth(std::min(health, HP), false); }

// A record's health reaches HP once a life: a second load would heal back to the last save.
void CharacterSystem::ApplyLoadedHealth(uint8_t health, bool blank) {
  if (*healthLoaded_ || !IsAlive) return;
  *healthLoaded_ = true;
  // With HPmax 100 a recorded 250 becomes 100. A blank record has no health to restore and gives
  // the full HPmax.
  SetSyncVar<&DamageManager::HP>(blank ? HPmax : std::min(health, HPmax));
}

void CharacterSystem::RemoveCharacterData() {
  PlayerSave* save = Norvo::Of(world()).playerSave.get();
  if (save && !UserID.empty()) save->DeleteSave(UserID, CharacterKey, UserName);
}

void CharacterSystem::OnKilled(int killer, int me, std::string killtype) {
  // Death costs the player the saved record. Clients run this method too, so the deletion is
  // limited to the server.
  if (isServer()) RemoveCharacterData();
  DamageManager::OnKilled(killer, me, std::move(killtype));
}

// The owner picks the spawn point it comes back at, among the level's.
void CharacterSystem::OnRespawn() {
  *healthLoaded_ = false;
  if (PlayerManager* players = Norvo::Of(world()).playerManager.get(); players && isServer())
    movementCheck_->AllowArrival(players->SpawnPoints());
  DamageManager::OnRespawn();
}

// ---- Chat.

// A line with nothing to read (empty, blanks, only colour tags) would show as the sender's name
// alone; the server drops it and says so, as the box never sends one.
void CharacterSystem::CmdSendMessage(std::string text) {
  const std::string line = ChatLine(WithoutMarkup(text), kChatTextMax);
  if (line.find_first_not_of(' ') == std::string::npos) {
    world().log().Info("Dropped a chat line from " + WithoutMarkup(UserName) + ": nothing to show");
    return;
  }
  Rpc<&CharacterSystem::RpcGotMessage>("<color=yellow>" + WithoutMarkup(UserName) + " : </color>" + line);
}

// The log line lets a headless run see the chat.
void CharacterSystem::RpcGotMessage(std::string text) {
  world().log().Info("Chat " + text);
  if (ChatCalls* log = ChatCalls::Of(world())) log->AddLog(std::move(text));
}

}  // namespace norvo
