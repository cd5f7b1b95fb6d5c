#pragma once
// A thrown thing with a fuse: it lives `Duration` seconds, then the server removes it from every
// peer, and where it goes each peer leaves its `Spawn` (a grenade's explosion) credited to the
// thrower. A projectile that goes with its scene or with the application leaves nothing.
#include "characters/damage_base.h"

namespace norvo {

class Projectile : public DamageBase {
 public:
  float Duration = 3;      // seconds
  Ref<SceneObject> Spawn;  // template left behind
  float timeTemp = 0;      // when it started
  bool isQuitting = false;

  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  void PositionUpdate(Vec3 position, Quat rotation, int id);
};

}  // namespace norvo
