#pragma once
// Food and water of a character: both fall slowly on the server, and an empty one hurts the
// character every second until it eats, drinks, dies or is revived. Eating and drinking never
// go past the maxima.
#include <cstdint>

#include "platform/replication/network_behaviour.h"

namespace norvo {

class CharacterSystem;

class CharacterLiving : public NetworkBehaviour {
 public:
  uint8_t Hungry = 100;  // synchronised: food level
  uint8_t HungryMax = 100;
  uint8_t Water = 100;   // synchronised
  uint8_t WaterMax = 100;
  Ref<CharacterSystem> character;  // found at start on the same object

  // What an empty level costs each second.
  static constexpr uint8_t kThirstDamage = 2;
  static constexpr uint8_t kHungerDamage = 1;

  void Start() override;
  void Update() override;

  // On the owning client: ask the server for more food, water or HP.
  void Eating(uint8_t num);
  void Drinking(uint8_t num);
  void Healing(uint8_t num);
  void CmdEatUpdate(uint8_t num);
  void CmdDrinkUpdate(uint8_t num);
  void CmdHealthUpdate(uint8_t num);

  // "Respawn" message: full again.
  void Respawn();

  // Repeating timers: they run on every machine and act on the server.
  void stomachUpdate();
  void hungryUpdate();
  void thirstilyUpdate();

};

}  // namespace norvo
