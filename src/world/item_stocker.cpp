#include "world/item_stocker.h"

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/prefs/preferences.h"
#include "platform/replication/network_peer.h"
#include "ui/player_hud_canvas.h"
#include "world/object_placing.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ItemStocker, NetworkBehaviour) {
  type.fields<&Self::StockID, &Self::inventory, &Self::placing, &Self::DistanceLimit, &Self::Offset, &Self::ActiveText,
              &Self::characterTemp>();
  type.syncVar<&Self::DataText, &Self::OnStockChanged>();
  type.fields<&Self::AddStarterItem, &Self::DestroyIfEmpty, &Self::DestroyDelay>();
  type.methods<&Self::Pickup, &Self::OnStockOpened, &Self::GetInfo, &Self::RemoveBox>();
}

bool ItemStocker::persistent() const { return placing.get() != nullptr; }

// Starter items first: a stored stock loaded later replaces them, and a box with nothing stored
// saves them as its first stock.
void ItemStocker::Awake() {
  GetComponentUnlessSet(inventory);
  GetComponentUnlessSet(placing);
  stockLoaded = !persistent();
  if (CharacterInventory* inv = inventory.get(); inv && AddStarterItem) inv->SetupStarterItem();
}

// The server gives a placed copy its identity after making it and before the network knows it:
// here, at the server's start, it is set.
void ItemStocker::OnStartServer() {
  updateTemp = inventory ? inventory->UpdateCount - 1 : 0;
  const ObjectPlacing* placed = placing.get();
  if (!placed) return;
  if (placed->ItemUID.empty()) {
    world().log().Warning("The placed box " + object().name + " has no identity: its stock is not kept");
    return;
  }
  StockID = placed->ItemUID;
  LoadStock();
}

// A copy made from the whole state got the text without its hook.
void ItemStocker::OnStartClient() { GetUpdateStock(); }

void ItemStocker::LoadStock() {
  CharacterInventory* inv = inventory.get();
  if (!inv || !persistent() || StockID.empty()) return;
  Preferences& prefs = world().prefs();
  if (prefs.HasKey(StockID)) inv->SetItemsFromText(prefs.GetString(StockID));
  stockLoaded = true;
  SaveStock();
}

void ItemStocker::SaveStock() {
  CharacterInventory* inv = inventory.get();
  if (!inv || !persistent() || StockID.empty() || !stockLoaded) return;
  SetSyncVar<&ItemStocker::DataText>(inv->GetItemDataText());
  world().prefs().SetString(StockID, DataText);
}

void ItemStocker::UpdateStock() {
  if (CharacterInventory* inv = inventory.get()) SetSyncVar<&ItemStocker::DataText>(inv->GetItemDataText());
}

void ItemStocker::Update() {
  CharacterInventory* inv = inventory.get();
  if (!inv) return;
  if (isServer() && stockLoaded && inv->UpdateCount != updateTemp) {
    UpdateStock();
    SaveStock();
    updateTemp = inv->UpdateCount;
  }
  if (const CharacterSystem* user = characterTemp.get();
      user && Distance(transform().position(), user->transform().position() + Offset) > DistanceLimit)
    OnExit();
  // Only the server's own list says the box is empty, and only after its stock was loaded.
  if (isServer() && stockLoaded && DestroyIfEmpty && inv->Items.empty() && !*leaving_) {
    *leaving_ = true;
    Invoke<&ItemStocker::RemoveBox>(DestroyDelay);
  }
}

void ItemStocker::RemoveBox() { world().service<NetworkPeer>().Destroy(&object()); }

void ItemStocker::Pickup(Ref<CharacterSystem> character) {
  if (CharacterSystem* c = character.get(); c && isServer() && inventory)
    c->object().SendMessage<&CharacterSystem::PickupStockCallback>(inventory);
}

void ItemStocker::PickUpStock(CharacterSystem* character) {
  if (character) character->Interactive(&object());
}

void ItemStocker::OnStockOpened(Ref<CharacterSystem> character) {
  characterTemp = character;
  if (CharacterSystem* c = character.get(); c && c->IsMine) OpenStock();
}

// The server's list is the stock itself; only the clients' copies are rebuilt from the text.
void ItemStocker::GetUpdateStock() {
  CharacterInventory* inv = inventory.get();
  if (!inv || isServer()) return;
  inv->SetItemsFromText(DataText);
}

void ItemStocker::OpenStock() {
  GetUpdateStock();
  world().log().Info("Stock " + object().name + ": " + DataText);
  PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get();
  if (hud && !hud->IsPanelOpened(PlayerHUDCanvas::kTradePage)) hud->OpenSecondInventory(inventory.get(), "Stock");
}

void ItemStocker::OnStockChanged(std::string datatext) {
  SetSyncVar<&ItemStocker::DataText>(std::move(datatext));
  GetUpdateStock();
}

void ItemStocker::OnExit() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get(); hud && characterTemp && characterTemp->IsMine &&
                                                         hud->SecondInventory.get() == inventory.get())
    hud->CloseSecondInventory();
  if (CharacterSystem* c = characterTemp.get())
    if (CharacterInventory* theirs = c->inventory.get()) theirs->PeerTrade = {};
  characterTemp = {};
  world().log().Info("Closed the stock of " + object().name);
}

void ItemStocker::GetInfo() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ShowInfo(ActiveText, transform().position());
}

}  // namespace norvo
