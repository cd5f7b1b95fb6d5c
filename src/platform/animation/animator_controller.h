#pragma once
// Animator controllers: named parameters and layers of states with transitions, read from
// <data>/animation/<name>.json. A controller is shared by every animator that uses it and never
// changes once read.
//
//   {
//     "parameters": [{"name": "Velocity", "type": "float"}, {"name": "Shoot", "type": "trigger"},
//                    {"name": "BodyState", "type": "int", "default": 0}, {"name": "IsOpen", "type": "bool"}],
//     "layers": [{
//       "name": "Base", "ikPass": true, "default": "Idle",
//       "states": [
//         {"name": "Idle", "duration": 1, "loop": true,
//          "transitions": [{"to": "Fire", "conditions": [{"parameter": "Shoot", "mode": "trigger"}]}]},
//         {"name": "Fire", "duration": 0.4, "speed": 1,
//          "events": [{"time": 0.5, "function": "OnAction"}],
//          "transitions": [{"to": "Idle", "exitTime": 1}]}],
//       "anyState": [{"to": "Idle", "conditions": [{"parameter": "BodyState", "mode": "equals", "value": 3}]}]
//     }]
//   }
//
// A file without "layers" is one layer: its "states", "default", "anyState" and "ikPass" sit at
// the top. Condition modes: greater, less, equals, notEqual (numbers against "value"), if, ifnot
// (bools) and trigger. A transition fires when all its conditions hold and, with "exitTime", once
// the state's normalised time has reached it; one without conditions waits for exit time 1.
// Event "argument" (optional) is a number, string or bool handed to the method; "function" names a
// method that some component type answers with that many parameters, or the file is refused.
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/data.h"

namespace norvo {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { Greater, Less, Equals, NotEqual, If, IfNot, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // float and int parameters; bools and triggers: non-zero is true
};

struct AnimatorCondition {
  int parameter = 0;  // index into the controller's parameters
  AnimatorConditionMode mode = AnimatorConditionMode::If;
  float value = 0;
};

struct AnimatorTransition {
  int to = 0;  // state index in the same layer
  std::vector<AnimatorCondition> conditions;
  bool hasExitTime = false;
  float exitTime = 1;
  bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimationEvent {
  float time = 0;  // normalised, 0..1
  std::string function;
  std::vector<std::any> arguments;  // none or one
};

struct AnimatorStateDef {
  std::string name;
  float duration = 1;  // seconds at speed 1
  bool loop = false;
  float speed = 1;
  std::vector<AnimationEvent> events;  // sorted by time
  std::vector<AnimatorTransition> transitions;
};

struct AnimatorLayerDef {
  std::string name;
  float weight = 1;
  bool ikPass = false;
  int defaultState = 0;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> anyState;
  int stateIndex(std::string_view name) const;  // -1 when absent
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimatorLayerDef> layers;  // at least one
  int parameterIndex(std::string_view name) const;  // -1 when absent
};

// Throws DataError naming the place in `ctx` when the document is not a valid controller.
std::shared_ptr<const AnimatorController> ParseAnimatorController(std::string name, const DataValue& doc,
                                                                 DataContext& ctx);

}  // namespace norvo
