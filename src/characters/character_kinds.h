#pragma once
// What the character kinds share: the switch of a player's parts at death and revival, the drops
// of a dead character's belongings, and the death count of the match.
namespace norvo {

class CharacterSystem;

// Player view, first-person controller, motor (reset), collision capsule and transform sync of
// the character's object, each when present, follow `enable`; a seated character gets out.
void SwitchPlayerParts(CharacterSystem& character, bool enable);
// On the owner's copy: every stack of the inventory is dropped where the character fell.
void DropBelongings(CharacterSystem& character);
// A player's death, and a point for the killer when that is someone else.
void CountDeath(const CharacterSystem& character);

}  // namespace norvo
