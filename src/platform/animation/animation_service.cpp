/*
 * Loads animator controllers from JSON on first request, keeps them by name, and advances the
 * registered animators each frame. Animators add themselves when enabled, remove themselves when
 * disabled, and ask here for their controller when its name changes.
 */
#include "platform/animation/animation_service.h"

#include <algorithm>

#include "platform/animation/animator.h"
#include "platform/engine/data_file.h"

namespace norvo {

std::shared_ptr<const AnimatorController> AnimationService::controller(const std::string& name) {
  auto it = controllers_.find(name);
  if (it != controllers_.end()) return it->second;
  std::shared_ptr<const AnimatorController> loaded;
  const std::string file = world().dataDir() + "/animation/" + name + ".json";
  // The name becomes part of a file path, so it is checked before anything is opened.
  if (!IsSafeDataPath(name)) {
    world().log().Error("Animator controller \"" + name + "\" is not a controller name");
  } else {
    try {
      DataContext ctx(world(), file);
      const Json doc = ReadDataFile(file);
      loaded = ParseAnimatorController(name, ValueOf(doc), ctx);
    } catch (const DataError& e) {
      world().log().Error(std::string("Animator controller \"") + name + "\": " + e.what());
    }
  }
  // A failed load is stored as nullptr too, so later requests neither read the file nor log again.
  controllers_[name] = loaded;
  return loaded;
}

void AnimationService::registerController(const std::string& name,
                                          std::shared_ptr<const AnimatorController> controller) {
  // Replaces an earlier entry, even a failed one. Animators already running the old controller
  // keep it through their own pointer.
  controllers_[name] = std::move(controller);
}

void AnimationService::add(Animator& animator) {
  // An animator listed twice would advance twice per frame.
  if (std::none_of(animators_.begin(), animators_.end(), [&](const Ref<Animator>& r) { return r.get() == &animator; }))
    animators_.emplace_back(&animator);
}

void AnimationService::remove(Animator& animator) {
  // Also drops entries whose animator is gone.
  std::erase_if(animators_, [&](const Ref<Animator>& r) { return !r || r.get() == &animator; });
}

void AnimationService::lateFrame() {
  const float dt = world().time.deltaTime;
  // An event or IK pass may enable or disable animators; this frame runs the ones enabled now.
  const std::vector<Ref<Animator>> list = animators_;
  for (const auto& ref : list)
    if (Animator* a = ref.get(); a && a->isActiveAndEnabled()) a->Advance(dt);
}

}  // namespace norvo
