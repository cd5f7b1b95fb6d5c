/*
 * Turns a JSON document into a read-only AnimatorController, replacing parameter and state names
 * by indices on the way. ParseAnimatorController reads the parameters first, because conditions
 * look them up, and then the layers. For a layer, readLayer reads the states with their events and
 * transitions, then the any-state transitions, and resolves target names last. The DataContext
 * carries the current path through the document: At objects extend it while they are in scope, and
 * fail() reports a mistake at that place. Code after a fail() call counts on it not returning, so
 * parsing ends at the first mistake.
 */
#include "platform/animation/animator_controller.h"

#include <algorithm>
#include <initializer_list>

#include "platform/engine/data_file.h"
#include "platform/engine/reflect.h"

namespace norvo {

// Compares names exactly and returns the first match. readLayer refuses duplicate names, so in a
// parsed layer there is no second one.
int AnimatorLayerDef::stateIndex(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

// Also works on a half-built controller: parsing uses it to spot duplicate parameters and to
// resolve the ones that conditions name.
int AnimatorController::parameterIndex(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

namespace {

// Refuses keys outside the list, so a misspelt "exittime" is reported instead of quietly leaving
// the default in place.
void requireObject(const Json& v, DataContext& ctx, std::initializer_list<const char*> keys) {
  if (!v.is_object()) ctx.fail("expected an object");
  for (auto it = v.begin(); it != v.end(); ++it)
    if (std::none_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; })) {
      DataContext::At at(ctx, it.key());
      ctx.fail("unknown key \"" + it.key() + "\"");
    }
}

// An absent key leaves `out` untouched, so whatever the caller put there beforehand is the
// default.
template <class T>
void readKey(const Json& v, const char* key, T& out, DataContext& ctx) {
  if (!v.contains(key)) return;
  DataContext::At at(ctx, key);
  readValue(out, ValueOf(v[key]), ctx);
}

// An absent key counts as an empty list, but a key holding something other than an array is an
// error. `fn` runs with the key and the index on the path, which lets readLayer save ctx.path() as
// the place of a transition.
template <class F>
void forEachIn(const Json& v, const char* key, DataContext& ctx, F&& fn) {
  if (!v.contains(key)) return;
  DataContext::At at(ctx, key);
  const Json& list = v[key];
  if (!list.is_array()) ctx.fail("expected an array");
  for (size_t i = 0; i < list.size(); ++i) {
    DataContext::At atIndex(ctx, i);
    fn(list[i]);
  }
}

// A missing key is reported at the enclosing object, an empty name at the key itself.
std::string requiredName(const Json& v, const char* key, DataContext& ctx) {
  if (!v.contains(key)) ctx.fail(std::string("\"") + key + "\" is missing");
  std::string s;
  readKey(v, key, s, ctx);
  if (s.empty()) {
    DataContext::At at(ctx, key);
    ctx.fail("expected a name");
  }
  return s;
}

AnimatorParameter readParameter(const Json& v, DataContext& ctx) {
  requireObject(v, ctx, {"name", "type", "default"});
  AnimatorParameter p;
  p.name = requiredName(v, "name", ctx);
  std::string type = "float";
  readKey(v, "type", type, ctx);
  DataContext::At at(ctx, "type");
  if (type == "float") p.type = AnimatorParameterType::Float;
  else if (type == "int") p.type = AnimatorParameterType::Int;
  else if (type == "bool") p.type = AnimatorParameterType::Bool;
  else if (type == "trigger") p.type = AnimatorParameterType::Trigger;
  else ctx.fail("unknown parameter type \"" + type + "\" (float, int, bool, trigger)");
  if (v.contains("default")) {
    DataContext::At atDefault(ctx, "default");
    const Json& d = v["default"];
    // defaultValue is one float for the four parameter types, so a JSON true becomes 1 and false
    // becomes 0, whatever type was declared.
    if (d.is_boolean()) p.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
    else readValue(p.defaultValue, ValueOf(d), ctx);
  }
  return p;
}

// Needs the parameter list to be complete, since it stores an index into it and checks the mode
// against that parameter's type. For example, "greater" on a bool is refused, while "if" takes a
// bool or a trigger.
AnimatorCondition readCondition(const Json& v, const AnimatorController& c, DataContext& ctx) {
  requireObject(v, ctx, {"parameter", "mode", "value"});
  AnimatorCondition cond;
  const std::string param = requiredName(v, "parameter", ctx);
  cond.parameter = c.parameterIndex(param);
  if (cond.parameter < 0) {
    DataContext::At at(ctx, "parameter");
    ctx.fail("no parameter \"" + param + "\"");
  }
  const AnimatorParameterType type = c.parameters[static_cast<size_t>(cond.parameter)].type;
  const std::string mode = requiredName(v, "mode", ctx);
  static const std::pair<const char*, AnimatorConditionMode> kModes[] = {
      {"greater", AnimatorConditionMode::Greater}, {"less", AnimatorConditionMode::Less},
      {"equals", AnimatorConditionMode::Equals},   {"notEqual", AnimatorConditionMode::NotEqual},
      {"if", AnimatorConditionMode::If},           {"ifnot", AnimatorConditionMode::IfNot},
      {"trigger", AnimatorConditionMode::Trigger}};
  auto it = std::find_if(std::begin(kModes), std::end(kModes), [&](const auto& m) { return mode == m.first; });
  DataContext::At at(ctx, "mode");
  if (it == std::end(kModes)) ctx.fail("unknown condition mode \"" + mode + "\"");
  cond.mode = it->second;
  const bool numeric = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
  const bool needsValue = cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less ||
                          cond.mode == AnimatorConditionMode::Equals || cond.mode == AnimatorConditionMode::NotEqual;
  if (needsValue && !numeric) ctx.fail("\"" + mode + "\" needs a float or int parameter");
  if ((cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot) &&
      type != AnimatorParameterType::Bool && type != AnimatorParameterType::Trigger)
    ctx.fail("\"" + mode + "\" needs a bool parameter");
  if (cond.mode == AnimatorConditionMode::Trigger && type != AnimatorParameterType::Trigger)
    ctx.fail("\"trigger\" needs a trigger parameter");
  // A "value" next to if, ifnot or trigger passes the key check but is not read; cond.value then
  // stays 0.
  if (needsValue) {
    if (!v.contains("value")) ctx.fail("\"" + mode + "\" needs a \"value\"");
    readKey(v, "value", cond.value, ctx);
  }
  return cond;
}

// A transition whose target name is still to be looked up. The pointer leads into a vector of the
// layer being read, so that vector must not reallocate before the lookup. `place` is a copy of the
// path, because the At objects that built it are gone by then.
struct PendingTransition {
  AnimatorTransition* transition;
  std::string to;
  std::vector<std::string> place;
};

// Hands the target's name back through `to`; the transition's own index stays 0 until readLayer
// resolves it.
AnimatorTransition readTransition(const Json& v, const AnimatorController& c, DataContext& ctx, std::string& to) {
  requireObject(v, ctx, {"to", "conditions", "exitTime", "canTransitionToSelf"});
  AnimatorTransition t;
  to = requiredName(v, "to", ctx);
  forEachIn(v, "conditions", ctx, [&](const Json& cv) { t.conditions.push_back(readCondition(cv, c, ctx)); });
  // Three cases: a given exitTime applies along with any conditions; conditions alone leave
  // hasExitTime false; with neither, hasExitTime is set and exitTime keeps its default of 1.
  if (v.contains("exitTime")) {
    t.hasExitTime = true;
    readKey(v, "exitTime", t.exitTime, ctx);
    if (t.exitTime < 0) {
      DataContext::At at(ctx, "exitTime");
      ctx.fail("exit time must not be negative");
    }
  } else if (t.conditions.empty()) {
    t.hasExitTime = true;
  }
  readKey(v, "canTransitionToSelf", t.canTransitionToSelf, ctx);
  return t;
}

AnimationEvent readEvent(const Json& v, DataContext& ctx) {
  requireObject(v, ctx, {"time", "function", "argument"});
  AnimationEvent e;
  readKey(v, "time", e.time, ctx);
  if (e.time < 0 || e.time > 1) {
    DataContext::At at(ctx, "time");
    ctx.fail("event time is normalised: 0 to 1");
  }
  e.function = requiredName(v, "function", ctx);
  if (v.contains("argument")) {
    DataContext::At at(ctx, "argument");
    const Json& a = v["argument"];
    // The integer test has to come before is_number(), which is true for integers as well: 3 is
    // stored as an int, 3.0 as a float.
    if (a.is_boolean()) e.arguments.emplace_back(a.get<bool>());
    else if (a.is_number_integer()) e.arguments.emplace_back(a.get<int>());
    else if (a.is_number()) e.arguments.emplace_back(a.get<float>());
    else if (a.is_string()) e.arguments.emplace_back(a.get<std::string>());
    else ctx.fail("expected a number, string or bool");
  }
  // Events reach components by name: a name no component answers is a mistake in the file.
  const int arity = static_cast<int>(e.arguments.size());
  // The lookup runs while the file is read, so component types must be registered before a
  // controller that names their methods is parsed.
  if (!TypeRegistry::Instance().anyMethod(e.function, arity)) {
    DataContext::At at(ctx, "function");
    ctx.fail("no component has a method \"" + e.function + "\" taking " + std::to_string(arity) + " argument(s)");
  }
  return e;
}

// With `topLevel`, `v` is the whole document, hence "parameters" among the allowed keys. Such a
// layer is called "Base Layer" and keeps weight 1, as "weight" is not accepted there.
AnimatorLayerDef readLayer(const Json& v, const AnimatorController& c, DataContext& ctx, bool topLevel) {
  if (topLevel) requireObject(v, ctx, {"parameters", "states", "default", "anyState", "ikPass", "name"});
  else requireObject(v, ctx, {"name", "weight", "ikPass", "default", "states", "anyState"});
  AnimatorLayerDef layer;
  layer.name = topLevel ? "Base Layer" : requiredName(v, "name", ctx);
  if (!topLevel) readKey(v, "weight", layer.weight, ctx);
  readKey(v, "ikPass", layer.ikPass, ctx);

  std::vector<PendingTransition> pending;
  // Reserve first: transitions keep pointers into the states while their targets are resolved.
  if (v.contains("states") && v["states"].is_array()) layer.states.reserve(v["states"].size());
  forEachIn(v, "states", ctx, [&](const Json& sv) {
    requireObject(sv, ctx, {"name", "duration", "loop", "speed", "events", "transitions"});
    AnimatorStateDef s;
    s.name = requiredName(sv, "name", ctx);
    // Names must be unique because transitions and "default" refer to states by name.
    if (layer.stateIndex(s.name) >= 0) ctx.fail("two states named \"" + s.name + "\"");
    readKey(sv, "duration", s.duration, ctx);
    if (s.duration <= 0) {
      DataContext::At at(ctx, "duration");
      ctx.fail("duration must be positive");
    }
    readKey(sv, "loop", s.loop, ctx);
    readKey(sv, "speed", s.speed, ctx);
    forEachIn(sv, "events", ctx, [&](const Json& ev) { s.events.push_back(readEvent(ev, ctx)); });
    // A stable sort keeps events that share a time in the order of the file.
    std::stable_sort(s.events.begin(), s.events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    if (sv.contains("transitions") && sv["transitions"].is_array()) s.transitions.reserve(sv["transitions"].size());
    layer.states.push_back(std::move(s));
    // Transitions are added to the stored state, whose vector took over the room reserved above.
    // The push_backs below therefore do not reallocate, and the pointers kept in `pending` stay
    // valid.
    AnimatorStateDef& stored = layer.states.back();
    forEachIn(sv, "transitions", ctx, [&](const Json& tv) {
      std::string to;
      stored.transitions.push_back(readTransition(tv, c, ctx, to));
      pending.push_back({&stored.transitions.back(), to, ctx.path()});
    });
  });
  if (layer.states.empty()) ctx.fail("a layer needs at least one state");
  if (v.contains("anyState") && v["anyState"].is_array()) layer.anyState.reserve(v["anyState"].size());
  forEachIn(v, "anyState", ctx, [&](const Json& tv) {
    std::string to;
    layer.anyState.push_back(readTransition(tv, c, ctx, to));
    pending.push_back({&layer.anyState.back(), to, ctx.path()});
  });
  // Resolving waits until the layer's states are known, so a state can name one further down: with
  // Idle at 0 and Fire at 1, Idle's transition to "Fire" gets index 1.
  for (const auto& p : pending) {
    p.transition->to = layer.stateIndex(p.to);
    if (p.transition->to < 0) {
      std::vector<std::string> place = p.place;
      // The saved path starts with the steps that lead to this layer, and those are on the
      // context's path again. Cutting as many steps as ctx.path() holds leaves the part from
      // "states" or "anyState" on, which At then appends.
      place.erase(place.begin(), place.begin() + static_cast<std::ptrdiff_t>(ctx.path().size()));
      DataContext::At at(ctx, place);
      DataContext::At atTo(ctx, "to");
      ctx.fail("no state \"" + p.to + "\" in layer \"" + layer.name + "\"");
    }
  }
  // Without "default" the first state is used; front() relies on the check above that the layer
  // has one.
  std::string def = layer.states.front().name;
  readKey(v, "default", def, ctx);
  layer.defaultState = layer.stateIndex(def);
  if (layer.defaultState < 0) {
    DataContext::At at(ctx, "default");
    ctx.fail("no state \"" + def + "\"");
  }
  return layer;
}

}  // namespace

std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string name, const DataValue& value,
                                                                 DataContext& ctx) {
  const Json& doc = JsonOf(value);
  auto c = std::make_shared<AnimatorController>();
  c->name = std::move(name);
  if (!doc.is_object()) ctx.fail("expected an object");
  // Must come before the layers: readCondition turns parameter names into indices of this list.
  forEachIn(doc, "parameters", ctx, [&](const Json& pv) {
    AnimatorParameter p = readParameter(pv, ctx);
    if (c->parameterIndex(p.name) >= 0) ctx.fail("two parameters named \"" + p.name + "\"");
    c->parameters.push_back(std::move(p));
  });
  // The presence of "layers" picks the layout. With it, "states" or "anyState" at the top is
  // refused as an unknown key.
  if (doc.contains("layers")) {
    requireObject(doc, ctx, {"parameters", "layers"});
    forEachIn(doc, "layers", ctx, [&](const Json& lv) { c->layers.push_back(readLayer(lv, *c, ctx, false)); });
    // An empty array passes forEachIn without a call, so it has to be caught here.
    if (c->layers.empty()) {
      DataContext::At at(ctx, "layers");
      ctx.fail("a controller needs at least one layer");
    }
  } else {
    c->layers.push_back(readLayer(doc, *c, ctx, true));
  }
  return c;
}

}  // namespace norvo
