#pragma once
// The effect a used consumable leaves on its holder: at its creation it gives the holder what it
// carries (HP, healing reserve, food, water) and goes at once. It acts on the holder's own
// machine; the server holds each gift to what the catalogue's consumables can give.
#include <cstdint>

#include "characters/food_gifts.h"
#include "platform/engine/component.h"

namespace norvo {

class ItemManager;

class ApplyFood : public Component {
 public:
  uint8_t DrinkPlus = 10;   // into the healing reserve
  uint8_t HealthPlus = 10;  // HP at once
  uint8_t FoodPlus = 0;     // food level
  uint8_t WaterPlus = 0;    // water level

  void Start() override;

  // The most that any consumable of the catalogue gives of each: what the server lets a single
  // use ask for. Nothing without a catalogue.
  static FoodGifts Largest(const ItemManager* items);
};

}  // namespace norvo
