#include "items/item_equipment.h"

#include "characters/character_system.h"
#include "items/shot_spread.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/render/renderer.h"

namespace norvo {

NORVO_ENUM(EquipType, {{"None", EquipType::None},
                       {"PrimaryUse", EquipType::PrimaryUse},
                       {"Head", EquipType::Head},
                       {"Armor", EquipType::Armor},
                       {"BackPack", EquipType::BackPack},
                       {"Foot", EquipType::Foot},
                       {"FPSItemView", EquipType::FPSItemView},
                       {"PrimaryGun", EquipType::PrimaryGun},
                       {"SecondaryGun", EquipType::SecondaryGun},
                       {"MeleeWeapon", EquipType::MeleeWeapon},
                       {"Grenade", EquipType::Grenade},
                       {"Use", EquipType::Use}});

NORVO_COMPONENT(ItemEquipment, Component) {
  type.fields<&Self::itemType, &Self::AutoToggle, &Self::AutoEquip, &Self::UsingType, &Self::Armor,
              &Self::InventoryPlus>();
}
NORVO_COMPONENT(ItemSoundEquipment, ItemEquipment) {
  type.fields<&Self::audioSource, &Self::SoundFire, &Self::DamageSound>();
}
NORVO_COMPONENT(ItemToggleEquipment, ItemSoundEquipment) { type.fields<&Self::ItemToggle, &Self::IsActive>(); }
NORVO_COMPONENT(ItemWeaponEquipment, ItemSoundEquipment) { type.fields<&Self::MuzzleFX, &Self::ProjectileFX>(); }
NORVO_COMPONENT(ItemSticker, Component) {
  type.fields<&Self::equipType, &Self::Tag, &Self::RotationOffset, &Self::IsVisible>();
}

void ItemEquipment::Action(Vec3, uint8_t, uint8_t, uint8_t) {}

void ItemSoundEquipment::Awake() {
  GetComponentUnlessSet(audioSource);
  // The character is looked up from the root, so the view must already hang under the character
  // when it wakes; otherwise the root is something else and no hit sounds are handed over.
  character = Ref<CharacterSystem>(transform().root().object().GetComponent<CharacterSystem>());
  // This replaces the character's whole list, even with an empty one; of several such views, the
  // last to wake supplies the sounds.
  if (CharacterSystem* c = character.get()) c->DamageSound = DamageSound;
}

void ItemSoundEquipment::PlayFire() {
  AudioSource* source = audioSource.get();
  if (source && source->isActiveAndEnabled() && SoundFire) source->PlayOneShot(SoundFire);
}

void ItemToggleEquipment::Action(Vec3, uint8_t, uint8_t, uint8_t) {
  PlayFire();
  if (SceneObject* toggle = ItemToggle.get()) toggle->SetActive(IsActive);
}

void ItemWeaponEquipment::Action(Vec3 direction, uint8_t num, uint8_t spread, uint8_t seed) {
  PlayFire();
  Transform& at = transform();
  if (SceneObject* muzzle = MuzzleFX.get()) {
    SceneObject* flash = world().Instantiate(*muzzle, at.position(), at.rotation(), &object());
    world().Destroy(flash, 2);
  }
  SceneObject* tracer = ProjectileFX.get();
  if (!tracer || num > 1) return;  // a multi-shot attack draws no tracer
  for (const Vec3 heading : ShotSpread::Pellets(direction, num, spread, seed)) {
    SceneObject* copy = world().Instantiate(*tracer, at.position(), at.rotation());
    copy->transform().setRotation(Quat::LookRotation(heading));
  }
}

void ItemSticker::Visible(bool visible) {
  // The walk starts at the children, leaving a renderer on the sticker itself alone. A view
  // attached after this call is not touched by it.
  for (Transform* child : transform().children())
    for (Renderer* r : child->object().GetComponentsInChildren<Renderer>(true)) r->SetEnabled(visible);
  IsVisible = visible;
}

ItemEquipment* ItemSticker::GetEquipped() const {
  // Only the first child counts; the result is null for an empty sticker and also when that child
  // has no ItemEquipment.
  Transform* first = transform().GetChild(0);
  return first ? first->object().GetComponent<ItemEquipment>() : nullptr;
}

void DestroyDetached(SceneObject& attached) {
  attached.transform().SetParent(nullptr, true);
  // Destruction comes later than this call, so without switching it off the loose view could still
  // be seen where it was detached.
  attached.SetActive(false);
  attached.world().Destroy(&attached);
}

}  // namespace norvo
