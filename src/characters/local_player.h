#pragma once
// The character this device's player plays: the first copy, in creation order, that is the local
// player's own. The one place to ask: the player control, the heads-up display, the position
// trace, the cameras and the network game's record of the playing character all ask here.
namespace norvo {

class CharacterSystem;
class World;

CharacterSystem* LocalPlayerCharacter(World& world);

}  // namespace norvo
