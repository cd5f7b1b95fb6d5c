#pragma once
// The camera that watches a dead player's body: it looks at a point or follows an object, and
// once that object turns out to be a dead body it follows the body's falling root part, keeping
// a fixed offset from what it looks at.
#include "platform/engine/component.h"
#include "platform/math/vector.h"

namespace norvo {

class AudioListener;

class SpectreCamera : public Component {
 public:
  Vec3 LookAtPosition;
  Vec3 PositionOffset{0, 2, 3};
  Ref<SceneObject> LookAtObject;
  bool useragdoll = false;       // LookAtObject is a dead body: its root part is followed
  bool lookAtSomething = false;
  Ref<AudioListener> audioList;  // found at start when not set

  void Start() override;
  void Update() override;

  // The camera (and its listener) on or off.
  void Active(bool active);
  void LookingAt(Vec3 position);
  void LookingAtObject(SceneObject* object);

 private:
  void Follow(const SceneObject& object);
};

}  // namespace norvo
