#pragma once
// What the character kinds share: the switch of a player's parts at death and revival, the drops
// of a dead character's belongings, and the death count of the match.
namespace norvo {

class CharacterSystem;

// Player view, first-person controller, motor (reset), collision capsule and transform sync of
// the character's object, each when present, follow `enable`; a seated character gets out.
void SwitchPlayerParts(CharacterSystem& character, bool enable);
// At the death, on every machine: the character's drop components answer "DropItem" (a player's
// belongings, a creature's loot), each on the machine it acts on.
void DropBelongings(CharacterSystem& character);
// A player's death, and a point for the killer when that is someone else.
void CountDeath(const CharacterSystem& character);

}  // namespace norvo
