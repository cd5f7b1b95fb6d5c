#pragma once
// The animator on an object: runs its controller's state machines (one per layer) once per
// frame after LateUpdate, fires the animation events of the states it plays (methods called by
// name on the object's components), then gives the object's components their
// inverse-kinematics pass (OnAnimatorIK(layer) for each layer that asks for one), during which
// they may turn bones with SetBoneLocalRotation. Without a controller it does nothing.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"

namespace norvo {

// A named bone and the transform that stands for it.
struct AnimatorBone {
  std::string name;
  Ref<Transform> transform;
};

struct AnimatorStateInfo {
  std::string name;
  float normalizedTime = 0;  // whole cycles played plus the fraction of the current one
  float length = 0;          // seconds of one cycle at the current speeds
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

class Animator : public Component {
 public:
  AssetName<kAnimatorControllerAsset> controller;  // <data>/animation/<controller>.json; may change at any time
  float speed = 1;                 // multiplies every state's speed
  std::vector<AnimatorBone> bones; // bones not listed here are the descendants of that name

  bool hasController();            // loads the controller if it changed
  const AnimatorController* controllerDef() const { return run_->def.get(); }

  // Parameters. A name the controller lacks, or of another type, logs one warning per name.
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name);
  int GetInteger(std::string_view name);
  bool GetBool(std::string_view name);  // bools and triggers
  bool HasParameter(std::string_view name);

  int layerCount();
  std::string GetLayerName(int layer);
  float GetLayerWeight(int layer);
  void SetLayerWeight(int layer, float weight);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
  // Jumps to a state of a layer at the given normalised time; false when there is no such state.
  bool Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  // Back to every parameter's default and every layer's default state.
  void Rebind();

  // Bones: the listed transform, else the first descendant of that name; nullptr when neither.
  Transform* GetBoneTransform(std::string_view bone);
  void SetBoneLocalRotation(std::string_view bone, Quat rotation);
  void SetBoneLocalRotation(Transform& bone, Quat rotation);

  // One step of `dt` seconds: transitions, time, events, then the IK pass (the service calls it).
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct LayerRun {
    int state = 0;
    float time = 0;          // normalised
    bool fresh = true;       // events at the very start of the state are still due
    float weight = 1;
  };
  struct Runtime {
    std::string loaded;      // controller name the runtime was built for
    std::shared_ptr<const AnimatorController> def;
    std::vector<float> values;
    std::vector<LayerRun> layers;
    std::set<std::string, std::less<>> warned;
  };
  int parameter(std::string_view name, AnimatorParameterType type, bool triggerCountsAsBool = false);
  bool conditionsHold(const AnimatorTransition& t, const LayerRun& run) const;
  void enter(LayerRun& run, int state, float time = 0);
  void step(size_t layer, float dt);
  void fireEvents(size_t layer, int state, float from, float to, bool inclusive);
  PerInstance<Runtime> run_;
};

}  // namespace norvo
