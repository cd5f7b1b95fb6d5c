#pragma once
// What an item looks like on a character's body, and the points of the body it is shown on.
// An item is shown on a sticker by a copy of its worn view as the sticker's child; the held
// item's view on the hand sticker also plays the third-person effects of each attack.
#include <cstdint>
#include <string>
#include <vector>

#include "items/item_types.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class AudioSource;
class CharacterSystem;

class ItemEquipment : public Component {
 public:
  EquipType itemType = EquipType::None;  // the slot it fits
  bool AutoToggle = false;  // taken in hand when added or worn
  bool AutoEquip = false;   // worn at once when added
  int UsingType = 0;        // animation pose told to the character when attached
  float Armor = 0;          // fraction of a hit's damage it takes away where it is worn
  int InventoryPlus = 0;

  // The third-person effect of one attack of the character holding it, on every peer.
  virtual void Action(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed);
};

// Worn views that sound when used, and give the character who wears them their hit sounds.
class ItemSoundEquipment : public ItemEquipment {
 public:
  Ref<CharacterSystem> character;  // of the root object, found at creation
  Ref<AudioSource> audioSource;
  AudioClip SoundFire;
  std::vector<AudioClip> DamageSound;

  void Awake() override;

 protected:
  void PlayFire();
};

// A tool switched on and off with each use (a lamp).
class ItemToggleEquipment : public ItemSoundEquipment {
 public:
  Ref<SceneObject> ItemToggle;
  bool IsActive = false;

  void Action(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) override;
};

// A gun in third person: a muzzle flash and, for single shots, a tracer along the shot.
class ItemWeaponEquipment : public ItemSoundEquipment {
 public:
  Ref<SceneObject> MuzzleFX;      // template
  Ref<SceneObject> ProjectileFX;  // template of the visible tracer

  void Action(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) override;
};

// An attachment point on a character's body.
class ItemSticker : public Component {
 public:
  int Index = 0;  // position in the inventory's sticker array
  EquipType equipType = EquipType::None;
  Stack itemCollector;  // the stack shown here
  std::string Tag;
  Vec3 RotationOffset;  // degrees added to the sticker's orientation for what is attached
  int ItemIndex = -1;   // catalogue index of what is shown, -1 = none
  bool IsVisible = true;

  // Switches the renderers of everything attached.
  void Visible(bool visible);
  ItemEquipment* GetEquipped() const;
  bool IsEmpty() const { return transform().childCount() == 0; }
};

// Takes an attached view off its parent at once (so the parent reads as empty in this very
// frame) and destroys it at the end of the frame.
void DestroyDetached(SceneObject& attached);

}  // namespace norvo
