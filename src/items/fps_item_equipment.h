#pragma once
// What the owner holds in first person, under the view anchor. The held-item kinds (guns, melee
// weapons, throwables, consumables, placeables) derive from it and replace the operations their
// kind answers; the player's controller and the computer-controlled holders call the same ones.
// The catalogue writes the identity of its entry into the template when it is created.
#include <string>

#include "items/item_types.h"
#include "platform/audio/audio_clip.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace norvo {

class AudioSource;
class CharacterSystem;

class FPSItemEquipment : public Component {
 public:
  std::string ItemID;
  int ItemIndex = -1;
  std::string Info;      // short status text for the heads-up display (guns: their ammunition)
  Stack CollectorSlot;   // the inventory stack this copy represents (guns only)
  bool OnFire1 = false;  // the primary trigger is held
  bool OnFire2 = false;  // the secondary trigger is held
  bool IsVisible = true; // false for computer-controlled holders, who see no first-person view

  // Primary trigger pressed (sets OnFire1) and released.
  virtual void Trigger();
  virtual void Trigger2();
  virtual void OnTriggerRelease();
  virtual void OnTrigger2Release();
  virtual void Reload() {}
  // Called by the item's own animations, by name.
  virtual void ReloadComplete() {}
  virtual void OnAction() {}
  // The template the server spawns for this item's action (a thrown or placed object), if any.
  virtual SceneObject* ServerSpawned() const { return nullptr; }

  // Every renderer under the item on or off; IsVisible stays.
  void Hide(bool visible);
  void SetItemID(std::string id) { ItemID = std::move(id); }

 protected:
  // The gate of a trigger press: with `holdFire` a held trigger keeps acting, without it a press
  // acts once; it also needs `ready` (the parts the action uses) and more than `fireRate` seconds
  // since `lastAction`, which it moves to now when the press acts.
  bool PassesGate(bool alreadyHeld, bool holdFire, bool ready, float fireRate, float& lastAction) const;
  float Now() const;
  // A part of the holder: on the root object, else under it.
  template <class T>
  T* FindOnHolder() const {
    SceneObject& root = const_cast<Transform&>(transform()).root().object();
    if (T* found = root.GetComponent<T>()) return found;
    return root.GetComponentInChildren<T>();
  }
  // Plays `clip` once on `source` when both exist and the source is enabled.
  static void PlayOnce(AudioSource* source, const AudioClip& clip, float volume = 1);
  // The holder's attack animation of pose `usingType`, seen on every machine.
  static void AttackSeenByAll(CharacterSystem* holder, int usingType);
};

}  // namespace norvo
