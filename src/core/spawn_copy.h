#pragma once
// The server's way of putting a networked object into the game: a copy of a template at a place,
// prepared (its state set before any machine sees it), then spawned on every machine.
#include <functional>

#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace norvo {

class World;
class SceneObject;

// None, and no copy left behind, off the server or when the copy cannot be spawned.
SceneObject* SpawnCopy(World& world, SceneObject& original, Vec3 position, Quat rotation,
                       const std::function<void(SceneObject&)>& prepare = {});

}  // namespace norvo
