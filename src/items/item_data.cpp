#include "items/item_data.h"

#include "characters/character_system.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/physics/collider.h"
#include "platform/replication/network_peer.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ItemData, NetworkBehaviour) {
  type.fields<&Self::ImageSprite, &Self::ItemName, &Self::Description, &Self::Price, &Self::Stack,
              &Self::UniqueItem, &Self::HideOnUse, &Self::ItemFPS, &Self::ItemEquip>();
  type.syncVars<&Self::Quantity, &Self::NumTag>();
  type.fields<&Self::SoundPickup, &Self::SavePreviousUse>();
  type.methods<&Self::Pickup, &Self::RemoveItem, &Self::GetInfo>();
}
NORVO_COMPONENT(CharacterPick, Component) { type.fields<&Self::Player>(); }

void ItemData::Start() { object().tag = "Pickup"; }

void ItemData::OnTriggerStay(Collider& other) {
  if (!isServer() || other.object().tag != "Mao") return;
  CharacterPick* pick = other.GetComponent<CharacterPick>();
  if (!pick || !Offerable(pick->Player.get())) return;
  world().log().Info("Entrou");
  Pickup(pick->Player);
}

void ItemData::Pickup(Ref<CharacterSystem> picker) {
  CharacterSystem* character = picker.get();
  if (!Offerable(character)) return;
  *offeredTo_ = Ref<CharacterSystem>(character);
  *offeredAt_ = world().time.time;
  character->object().SendMessage("PickupItemCallback", {std::any(Ref<ItemData>(this))});
}

bool ItemData::Offerable(const CharacterSystem* character) const {
  if (!character || !isServer() || *removed_ || offered()) return false;
  // Only the latest refuser is held back: after a refusal at time 10, that character passes again
  // from 11, any other at once.
  return refusedBy_->get() != character || world().time.time >= *refusedUntil_;
}

bool ItemData::offered() const {
  return offeredTo_->get() != nullptr && world().time.time < *offeredAt_ + kOfferLapse;
}

bool ItemData::OfferAnswered(CharacterSystem& character, bool taken) {
  const bool mine = offeredTo_->get() == &character || (!offered() && !*removed_);
  if (!mine) return false;
  offeredTo_->reset();
  if (taken) {
    RemoveItem();
    return true;
  }
  *refusedBy_ = Ref<CharacterSystem>(&character);
  *refusedUntil_ = world().time.time + kRefusedFor;
  return false;
}

void ItemData::SetupDrop(int numtag, int num) {
  SetSyncVar<&ItemData::NumTag>(numtag);
  SetSyncVar<&ItemData::Quantity>(num);
}

void ItemData::RemoveItem() {
  *removed_ = true;
  if (isServer())
    world().service<NetworkPeer>().Destroy(&object());
  else
    world().Destroy(&object());
}

std::string ItemData::InfoText() const { return ItemName + " x " + std::to_string(Quantity); }

void ItemData::GetInfo() {
  if (PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get()) hud->ShowInfo(InfoText(), transform().position());
}

}  // namespace norvo
