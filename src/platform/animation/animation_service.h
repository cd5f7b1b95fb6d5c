#pragma once
// Runs the world's enabled animators once per frame, after LateUpdate, in the order they were
// enabled; and keeps the controllers read from data, one copy per name.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/animation/animator_controller.h"
#include "platform/engine/world.h"

namespace norvo {

class Animator;

class AnimationService : public WorldService {
 public:
  using WorldService::WorldService;

  // The controller <data>/animation/<name>.json, read on first use; nullptr (one error line per
  // name, naming the file and place) when it is missing or malformed.
  std::shared_ptr<const AnimatorController> controller(const std::string& name);
  // Makes a controller built by code available under `name` (tools and tests).
  void registerController(const std::string& name, std::shared_ptr<const AnimatorController> controller);

  void add(Animator& animator);
  void remove(Animator& animator);

  void lateFrame() override;

 private:
  std::map<std::string, std::shared_ptr<const AnimatorController>> controllers_;
  std::vector<Ref<Animator>> animators_;
};

}  // namespace norvo
