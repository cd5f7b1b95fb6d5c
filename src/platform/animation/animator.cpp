/*
 * Runs the state machines of an animation controller, one per layer, over shared parameter values.
 * Scripts set parameters or call Play; Advance then steps the layers in order, each step choosing
 * a transition, moving time on and sending the events that time passed. The IK pass follows once
 * all layers have stepped. Public calls go through hasController first, which rebuilds the runtime
 * when the controller name has changed, so indices fit the current definition. Events can call
 * back into the animator, so the code after them checks that the controller is still the same.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animation_service.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(AnimatorBone) {
  record.fields<&Self::name, &Self::transform>();
}

NORVO_COMPONENT(Animator, Component) {
  type.fields<&Self::controller, &Self::speed, &Self::bones>();
  type.methods<&Self::Rebind>();
}

namespace {
const char* typeName(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float: return "float";
    case AnimatorParameterType::Int: return "int";
    case AnimatorParameterType::Bool: return "bool";
    case AnimatorParameterType::Trigger: return "trigger";
  }
  return "?";
}
// More loops than this in one step are not worth an event each (a tiny state on a long frame).
constexpr int kMaxCyclesPerStep = 16;
}  // namespace

// ---- controller and parameters ---------------------------------------------------------------

bool Animator::hasController() {
  Runtime& r = *run_;
  // Names are compared, so assigning the field takes effect at the next call that gets here. The
  // name is recorded even when the lookup gives nullptr, which keeps a missing controller from
  // being looked up on every call.
  if (r.loaded != controller) {
    r.loaded = controller;
    r.def = controller.empty() ? nullptr : world().service<AnimationService>().controller(controller);
    r.warned.clear();
    Rebind();
  }
  return r.def != nullptr;
}

// Works on the definition already loaded and does not look at a changed controller name. Layer
// weights return to their defaults too, and events at time 0 of the default states become due
// again.
void Animator::Rebind() {
  Runtime& r = *run_;
  r.values.clear();
  r.layers.clear();
  if (!r.def) return;
  for (const auto& p : r.def->parameters) r.values.push_back(p.defaultValue);
  for (const auto& l : r.def->layers) {
    LayerRun run;
    run.weight = l.weight;
    enter(run, l.defaultState);
    r.layers.push_back(run);
  }
}

// Gives an index valid for both the definition's parameters and the runtime values, which Rebind
// fills in the same order, or -1. Without a controller it gives -1 and logs nothing. Only GetBool
// lets a trigger pass as a bool; SetBool on a trigger is refused with the warning.
int Animator::parameter(std::string_view name, AnimatorParameterType type, bool triggerCountsAsBool) {
  if (!hasController()) return -1;
  Runtime& r = *run_;
  const int i = r.def->parameterIndex(name);
  const bool typeOk = i >= 0 && (r.def->parameters[static_cast<size_t>(i)].type == type ||
                                 (triggerCountsAsBool && r.def->parameters[static_cast<size_t>(i)].type ==
                                                             AnimatorParameterType::Trigger));
  if (typeOk) return i;
  // insert reports true only for a name not seen since the controller was loaded, so a call made
  // every frame logs once.
  if (r.warned.insert(std::string(name)).second) {
    std::string why = i < 0 ? "does not exist" : std::string("is not a ") + typeName(type) + " parameter";
    world().log().Warning("Animator on " + object().name + ": parameter \"" + std::string(name) + "\" " + why +
                          " in controller \"" + r.def->name + "\"");
  }
  return -1;
}

void Animator::SetFloat(std::string_view name, float value) {
  if (int i = parameter(name, AnimatorParameterType::Float); i >= 0) run_->values[static_cast<size_t>(i)] = value;
}
// All values are kept as floats, so integers are exact only up to 16777216 in size; 16777217 reads
// back as 16777216.
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = parameter(name, AnimatorParameterType::Int); i >= 0)
    run_->values[static_cast<size_t>(i)] = static_cast<float>(value);
}
void Animator::SetBool(std::string_view name, bool value) {
  if (int i = parameter(name, AnimatorParameterType::Bool); i >= 0) run_->values[static_cast<size_t>(i)] = value;
}
// The value stays 1 until a transition that lists the trigger is taken, or ResetTrigger or Rebind
// clears it. Setting it twice before that counts once.
void Animator::SetTrigger(std::string_view name) {
  if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) run_->values[static_cast<size_t>(i)] = 1;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = parameter(name, AnimatorParameterType::Trigger); i >= 0) run_->values[static_cast<size_t>(i)] = 0;
}
float Animator::GetFloat(std::string_view name) {
  int i = parameter(name, AnimatorParameterType::Float);
  return i >= 0 ? run_->values[static_cast<size_t>(i)] : 0.0f;
}
int Animator::GetInteger(std::string_view name) {
  int i = parameter(name, AnimatorParameterType::Int);
  return i >= 0 ? static_cast<int>(run_->values[static_cast<size_t>(i)]) : 0;
}
bool Animator::GetBool(std::string_view name) {
  int i = parameter(name, AnimatorParameterType::Bool, true);
  return i >= 0 && run_->values[static_cast<size_t>(i)] != 0;
}
// Accepts a parameter of any type and logs nothing, so it suits probing for optional ones.
bool Animator::HasParameter(std::string_view name) { return hasController() && run_->def->parameterIndex(name) >= 0; }

// ---- layers and states -----------------------------------------------------------------------

int Animator::layerCount() { return hasController() ? static_cast<int>(run_->layers.size()) : 0; }

std::string Animator::GetLayerName(int layer) {
  // layerCount loads a changed controller first, so once this check passes the definition is
  // present and the index fits it.
  if (layer < 0 || layer >= layerCount()) return "";
  return run_->def->layers[static_cast<size_t>(layer)].name;
}

float Animator::GetLayerWeight(int layer) {
  if (layer < 0 || layer >= layerCount()) return 0;
  return run_->layers[static_cast<size_t>(layer)].weight;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (layer >= 0 && layer < layerCount()) run_->layers[static_cast<size_t>(layer)].weight = mathf::Clamp01(weight);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
  AnimatorStateInfo info;
  if (layer < 0 || layer >= layerCount()) return info;
  const LayerRun& run = run_->layers[static_cast<size_t>(layer)];
  const AnimatorStateDef& s = run_->def->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(run.state)];
  info.name = s.name;
  info.normalizedTime = run.time;
  info.loop = s.loop;
  // The absolute value keeps the length positive when playing backwards. A duration of 2 at speeds
  // 1 and 0.5 gives a rate of 0.5 and a length of 4; at rate 0 the plain duration is given, which
  // avoids dividing by zero.
  const float rate = std::fabs(speed * s.speed);
  info.length = rate > 0 ? s.duration / rate : s.duration;
  return info;
}

// Playing the current state restarts it. A negative time counts as 0, and events exactly at the
// start time fire on the next step.
bool Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer < 0 || layer >= layerCount()) return false;
  const int i = run_->def->layers[static_cast<size_t>(layer)].stateIndex(state);
  if (i < 0) return false;
  enter(run_->layers[static_cast<size_t>(layer)], i, std::max(0.0f, normalizedTime));
  return true;
}

void Animator::enter(LayerRun& run, int state, float time) {
  run.state = state;
  run.time = time;
  run.fresh = true;
}

// All conditions must hold; a transition with no conditions and no exit time holds at once.
bool Animator::conditionsHold(const AnimatorTransition& t, const LayerRun& run) const {
  // Time counts whole cycles and is not wrapped: an exit time of 0.8 is met at 0.8 and still at
  // 1.3, while 1.5 waits for the middle of the second cycle.
  if (t.hasExitTime && run.time < t.exitTime) return false;
  for (const auto& c : t.conditions) {
    const float v = run_->values[static_cast<size_t>(c.parameter)];
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::Greater: ok = v > c.value; break;
      case AnimatorConditionMode::Less: ok = v < c.value; break;
      case AnimatorConditionMode::Equals: ok = v == c.value; break;
      case AnimatorConditionMode::NotEqual: ok = v != c.value; break;
      case AnimatorConditionMode::If:
      case AnimatorConditionMode::Trigger: ok = v != 0; break;
      case AnimatorConditionMode::IfNot: ok = v == 0; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Transitions are tested against the time the previous step reached, before this step's dt is
// added.
void Animator::step(size_t layer, float dt) {
  Runtime& r = *run_;
  const AnimatorLayerDef& def = r.def->layers[layer];
  LayerRun& run = r.layers[layer];

  // At most one transition per layer and step; any-state transitions come first.
  const AnimatorTransition* taken = nullptr;
  // Without the self check, a bool left true would re-enter the same state on every step and hold
  // it at its start. The first match in list order wins.
  for (const auto& t : def.anyState)
    if ((t.canTransitionToSelf || t.to != run.state) && conditionsHold(t, run)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (const auto& t : def.states[static_cast<size_t>(run.state)].transitions)
      if (conditionsHold(t, run)) {
        taken = &t;
        break;
      }
  // Layers share the values, so a trigger spent by layer 0 is already 0 when layer 1 is stepped in
  // the same frame. Triggers not named by the taken transition stay set.
  if (taken) {
    // The triggers a transition used are spent.
    for (const auto& c : taken->conditions)
      if (r.def->parameters[static_cast<size_t>(c.parameter)].type == AnimatorParameterType::Trigger)
        r.values[static_cast<size_t>(c.parameter)] = 0;
    enter(run, taken->to);
  }

  const AnimatorStateDef& s = def.states[static_cast<size_t>(run.state)];
  const float from = run.time;
  const bool inclusive = run.fresh;
  // With dt 0.1, speeds 1 and 2 and a duration of 4, time grows by 0.05. A newly entered state
  // gets the full dt. Backward play stops at 0, and time runs past 1 even when the state does not
  // loop.
  run.time = std::max(0.0f, run.time + dt * speed * s.speed / s.duration);
  run.fresh = false;
  // Must stay last: an event may call Play, whose time and fresh flag would be overwritten by
  // later writes, or Rebind, which empties the layers that run refers to.
  fireEvents(layer, run.state, from, run.time, inclusive);
}

// Gathers the events due before sending any, since a handler may change the state. Playing
// backwards sends none.
void Animator::fireEvents(size_t layer, int state, float from, float to, bool inclusive) {
  const AnimatorStateDef& s = run_->def->layers[layer].states[static_cast<size_t>(state)];
  if (s.events.empty() || to < from) return;
  // Event times as absolute normalised times in (from, to] ([from, to] on entering the state),
  // one per cycle for a looping state.
  std::vector<std::pair<float, const AnimationEvent*>> due;
  const int first = static_cast<int>(std::floor(from));
  // A looping step from 0 to 40 covers cycles 0 to 16; events of later cycles are dropped, as the
  // next step starts from 40. A state that does not loop has cycle 0 only, so its events do not
  // repeat as time runs on.
  const int last = s.loop ? std::min(static_cast<int>(std::floor(to)), first + kMaxCyclesPerStep) : 0;
  for (int k = s.loop ? first : 0; k <= last; ++k)
    for (const auto& e : s.events) {
      const float at = static_cast<float>(k) + e.time;
      // For a looping state going from 0.9 to 1.2, an event at 0.1 is due at 1.1. Leaving out the
      // start keeps an event at 0.5 from firing twice when one step ends at 0.5 and the next
      // begins there.
      if ((at > from || (inclusive && at >= from)) && at <= to) due.emplace_back(at, &e);
    }
  // The list need not be in time order; events at equal times keep their listed order.
  std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // The gathered pointers lead into this controller's events, so it must outlive the loop.
  std::shared_ptr<const AnimatorController> keep = run_->def;  // an event may swap the controller
  for (const auto& [at, e] : due) {
    object().SendMessage(e->function, e->arguments);
    // An event that changed the state or controller ends this state's events.
    if (run_->def != keep || run_->layers.size() <= layer || run_->layers[layer].state != state) return;
  }
}

void Animator::Advance(float dt) {
  if (!hasController()) return;
  // Holding the definition keeps it alive while step uses references into it. If it is swapped
  // midway, the remaining layers and the IK pass are left out for this frame.
  const std::shared_ptr<const AnimatorController> def = run_->def;
  for (size_t i = 0; i < def->layers.size() && run_->def == def; ++i) step(i, dt);
  if (run_->def != def) return;
  for (size_t i = 0; i < def->layers.size(); ++i) {
    if (!def->layers[i].ikPass) continue;
    // Loops over a copy, because a handler may add or remove components; the shared pointers keep
    // each one valid for the destroyed check.
    for (const auto& c : std::vector<std::shared_ptr<Component>>(object().components()))
      if (!c->destroyed() && c->enabled()) c->OnAnimatorIK(static_cast<int>(i));
  }
}

// ---- bones -----------------------------------------------------------------------------------

namespace {
// Searches depth first, so a match deep under the first child wins over the second child itself.
// The starting transform is not tested.
Transform* findDescendant(Transform& t, std::string_view name) {
  for (Transform* c : t.children()) {
    if (c->object().name == name) return c;
    if (Transform* f = findDescendant(*c, name)) return f;
  }
  return nullptr;
}
}  // namespace

Transform* Animator::GetBoneTransform(std::string_view bone) {
  // A listed bone decides the result even when its transform is unset: the answer is then nullptr,
  // with no search below.
  for (const auto& b : bones)
    if (b.name == bone) return b.transform.get();
  // Nothing is cached, so each lookup of an unlisted bone walks the hierarchy again.
  return findDescendant(transform(), bone);
}

void Animator::SetBoneLocalRotation(std::string_view bone, Quat rotation) {
  if (Transform* t = GetBoneTransform(bone)) SetBoneLocalRotation(*t, rotation);
}

void Animator::SetBoneLocalRotation(Transform& bone, Quat rotation) { bone.setLocalRotation(rotation); }

// ---- lifecycle -------------------------------------------------------------------------------

void Animator::OnEnable() {
  // Loads early so that states and parameters exist before the first frame. The result is ignored:
  // an animator without a controller is still added, and starts running once one is assigned.
  hasController();
  world().service<AnimationService>().add(*this);
}

void Animator::OnDisable() {
  // The runtime is left alone, so an animator enabled again resumes with its states and
  // parameters, unless its controller name has changed.
  if (auto* s = world().findService<AnimationService>()) s->remove(*this);
}

}  // namespace norvo
