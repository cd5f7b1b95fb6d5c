#pragma once
// The character this device's player plays: the copy that is the local player's own. The player
// control, the position trace and the cameras ask here, so the network game's record of the
// playing character can take its place in one spot once it exists.
namespace norvo {

class CharacterSystem;
class World;

CharacterSystem* LocalPlayerCharacter(World& world);

}  // namespace norvo
