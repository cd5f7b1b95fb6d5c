#pragma once
// Gives a level's own character to the local player when the level is played without a network
// game (a level opened directly): it starts a host that only this machine plays on and makes the
// character the host's own player, so the character is driven exactly as in a network game. In a
// network game it does nothing and the character stays the server's.
//
// It also keeps that character's save, through the host as a network game does: the record is
// loaded once the character is the local player's, saved every SaveInterval seconds while it is
// alive and once more when the game quits. The player manager takes this over when it comes.
#include "characters/character_system.h"
#include "platform/engine/component.h"

namespace norvo {

class LevelPlayer : public Component {
 public:
  float SaveInterval = 5;  // seconds

  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

 private:
  PerInstance<Ref<CharacterSystem>> played_;  // set once the host plays it
  PerInstance<bool> loaded_;
  PerInstance<double> savedAt_;
};

}  // namespace norvo
