#pragma once
// What a dead player leaves: its owner sends the list it held, and the server drops what of it
// the server knows the character had (its account), once per death and only while it holds the
// character dead: every stack as its own pick-up (DropSplit) or all of it in one bag.
#include <string>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;

class CharacterItemDroper : public NetworkBehaviour {
 public:
  bool DropSplit = true;
  Ref<SceneObject> Backpack;  // the bag's template
  Ref<CharacterSystem> character;

  void Awake() override;
  void Update() override;
  // Every machine, at the character's death ("DropItem"); only the owner goes on.
  void DropItem();
  void CmdDropItem(std::string itemdata);

 private:
  PerInstance<bool> dropped_;  // server: this death's drop was made
};

}  // namespace norvo
