#pragma once
// What the world's drops share: the chance of a drop, a point in an object's drop area, the
// ground under a point, and a pick-up spawned on every machine. All of it runs on the server.
#include "platform/math/vector.h"

namespace norvo {

class ItemData;
class SceneObject;
class Transform;
class World;

// A roll r of 0..99 drops at `rate` (0..1) when r >= (1 - rate) * 99: rate 1 always, 0 only at 99.
bool DropRolls(float rate, int r);
bool RollDrop(World& world, float rate);
// A point of the area `area` spans: its x scale wide along x and its z scale deep along z, in
// whole units from its position.
Vec3 AreaPoint(World& world, const Transform& area);
// Straight down from `position`, at most 1000 units: the ground hit plus `offset`, else
// `position` as it is.
Vec3 DetectGround(Vec3 position, Vec3 offset);
// A copy of `item`'s template at `at` carrying `num` units (tag `numtag`), spawned everywhere.
SceneObject* SpawnItemPickup(World& world, const ItemData& item, int numtag, int num, Vec3 at);
// Whether this machine runs the server.
bool RunsServer(World& world);

}  // namespace norvo
