#pragma once
// An item: the catalogue entry on an object template, and the same component on every copy lying
// in the world, where it is the pick-up. A world copy is taken at most once: the server reserves
// it for the first character that touches or uses it and offers it to that character's owner,
// whose inventory takes it or not; taken, it vanishes on every machine, refused, it stays.
#include <string>

#include "items/fps_item_equipment.h"
#include "items/item_equipment.h"
#include "platform/audio/audio_clip.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;

class ItemData : public NetworkBehaviour {
 public:
  std::string ImageSprite;  // icon texture
  std::string ItemName;
  std::string Description;
  int Price = 0;
  bool Stack = true;          // more of it merge into one stack
  bool UniqueItem = false;    // at most one per equip slot is carried
  bool HideOnUse = true;      // the screens leave a worn stack out of their list
  Ref<FPSItemEquipment> ItemFPS;  // held in hand; none = cannot be held
  Ref<ItemEquipment> ItemEquip;   // shown on the body; none = cannot be worn
  int Quantity = 1;  // synchronised: units this world copy gives
  int NumTag = -1;   // synchronised
  AudioClip SoundPickup;
  std::string ItemID;  // set by the catalogue
  int ItemIndex = -1;  // set by the catalogue
  bool SavePreviousUse = true;

  void Start() override;
  void OnTriggerStay(Collider& other) override;

  // Server: offers this copy to the character's owner ("PickupItemCallback" to the character),
  // unless it is already offered or that character refused it a moment ago.
  virtual void Pickup(Ref<CharacterSystem> character);
  // Server, on a fresh copy before it is spawned.
  void SetupDrop(int numtag, int num);
  // Server: the copy goes, on every machine.
  void RemoveItem();
  // What the aim ray shows of it: "<name> x <quantity>".
  std::string InfoText() const;
  // The aim ray's "GetInfo": the display shows InfoText at the pick-up while it is aimed at.
  void GetInfo();

  // Server: the answer of the owner it was offered to; true when the character took it. Refused,
  // it is offered again to that character only after a moment, so standing on a pick-up one
  // cannot take costs little. An offer left unanswered for kOfferLapse lapses (the owner may be
  // gone, or have nowhere to put it); a late "taken" still counts while nobody else has it.
  bool OfferAnswered(CharacterSystem& character, bool taken);
  bool offered() const;
  // Whether a touch or use by this character now makes an offer.
  bool Offerable(const CharacterSystem* character) const;

  static constexpr float kRefusedFor = 1;  // seconds
  static constexpr double kOfferLapse = 3;  // seconds

 private:
  PerInstance<Ref<CharacterSystem>> offeredTo_;
  PerInstance<Ref<CharacterSystem>> refusedBy_;
  PerInstance<double> refusedUntil_;
  PerInstance<double> offeredAt_;
  PerInstance<bool> removed_;
};

// On a character's hand trigger (tag "Mao"): whose hand it is.
class CharacterPick : public Component {
 public:
  Ref<CharacterSystem> Player;
};

}  // namespace norvo
