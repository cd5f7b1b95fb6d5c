#pragma once
// What a consumable gives the character that uses it: HP at once, healing reserve, food and water.
#include <cstdint>

namespace norvo {

struct FoodGifts {
  uint8_t DrinkPlus = 0, HealthPlus = 0, FoodPlus = 0, WaterPlus = 0;
};

}  // namespace norvo
