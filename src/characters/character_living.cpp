#include "characters/character_living.h"

#include <algorithm>

#include "characters/character_system.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/item_account.h"
#include "platform/engine/world.h"
#include "platform/engine/reflect.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(CharacterLiving, NetworkBehaviour) {
  type.syncVars<&Self::Hungry>();
  type.fields<&Self::HungryMax>();
  type.syncVars<&Self::Water>();
  type.fields<&Self::WaterMax, &Self::character>();
  type.commands<&Self::CmdEatUpdate, &Self::CmdDrinkUpdate, &Self::CmdHealthUpdate>();
  type.methods<&Self::Eating, &Self::Drinking, &Self::Healing, &Self::Respawn, &Self::stomachUpdate,
               &Self::hungryUpdate, &Self::thirstilyUpdate>();
}

namespace {
uint8_t Raised(uint8_t value, uint8_t num, uint8_t max) {
  // The sum is made as an int: 200 + 100 is 300 and is cut to `max`, where eight bits would wrap
  // it to 44.
  return static_cast<uint8_t>(std::min<int>(value + num, max));
}
// Stops at zero; one less than zero would wrap to 255 and fill the level.
uint8_t Lowered(uint8_t value) { return value > 0 ? static_cast<uint8_t>(value - 1) : uint8_t{0}; }
}  // namespace

void CharacterLiving::Start() {
  GetComponentUnlessSet(character);
  InvokeRepeating<&CharacterLiving::stomachUpdate>(1, 1);
  // One point every 15 s empties a food level of 100 in about 25 minutes; water, at one point
  // every 10 s, lasts about 16 and a half.
  InvokeRepeating<&CharacterLiving::hungryUpdate>(1, 15);
  InvokeRepeating<&CharacterLiving::thirstilyUpdate>(1, 10);
}

void CharacterLiving::Update() {
  // Also pulls a level down when its maximum is lowered below it.
  if (Hungry > HungryMax) Hungry = HungryMax;
  if (Water > WaterMax) Water = WaterMax;
}

void CharacterLiving::hungryUpdate() {
  if (isServer()) SetSyncVar<&CharacterLiving::Hungry>(Lowered(Hungry));
}

void CharacterLiving::thirstilyUpdate() {
  if (isServer()) SetSyncVar<&CharacterLiving::Water>(Lowered(Water));
}

// The character is its own attacker: a death by hunger or thirst is nobody else's kill.
void CharacterLiving::stomachUpdate() {
  CharacterSystem* c = character.get();
  if (!isServer() || !c || !c->IsAlive) return;
  // The two checks add up: with both levels empty the character takes 3 damage a second.
  if (Water == 0) c->ApplyDamage(kThirstDamage, Vec3::up(), c->NetID, 0);
  if (Hungry == 0) c->ApplyDamage(kHungerDamage, Vec3::up(), c->NetID, 0);
}

void CharacterLiving::Eating(uint8_t num) { Command<&CharacterLiving::CmdEatUpdate>(num); }

void CharacterLiving::Drinking(uint8_t num) { Command<&CharacterLiving::CmdDrinkUpdate>(num); }

void CharacterLiving::Healing(uint8_t num) {
  if (character) Command<&CharacterLiving::CmdHealthUpdate>(num);
}

void CharacterLiving::CmdEatUpdate(uint8_t num) {
  if (CharacterSystem* c = character.get(); c && (num = GrantedGift(*c, ItemAccount::kFood, num)) > 0)
    SetSyncVar<&CharacterLiving::Hungry>(Raised(Hungry, num, HungryMax));
}

void CharacterLiving::CmdDrinkUpdate(uint8_t num) {
  if (CharacterSystem* c = character.get(); c && (num = GrantedGift(*c, ItemAccount::kWater, num)) > 0)
    SetSyncVar<&CharacterLiving::Water>(Raised(Water, num, WaterMax));
}

void CharacterLiving::CmdHealthUpdate(uint8_t num) {
  if (CharacterSystem* c = character.get(); c && (num = GrantedGift(*c, ItemAccount::kHealth, num)) > 0) c->Heal(num);
}

void CharacterLiving::Respawn() {
  Hungry = HungryMax;
  Water = WaterMax;
}

}  // namespace norvo
