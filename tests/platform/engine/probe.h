#pragma once
// Test components that write what happens to them into a journal.
#include <string>
#include <vector>

#include "platform/engine/world.h"

namespace norvo::testing {

inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}

// Records every lifecycle call as "<object name>.<Hook>".
class Probe : public Component {
 public:
  std::string label;  // defaults to the object's name
  Ref<SceneObject> other;
  Ref<Probe> otherProbe;
  std::vector<Ref<SceneObject>> list;
  int hits = 0;
  int secret = 0;  // not reflected: copied all the same

  std::string who() const { return label.empty() ? object().name : label; }
  void note(const char* hook) const { Journal().push_back(who() + "." + hook); }
  void Awake() override { note("Awake"); }
  void OnEnable() override { note("OnEnable"); }
  void Start() override { note("Start"); }
  void Update() override { note("Update"); }
  void LateUpdate() override { note("LateUpdate"); }
  void FixedUpdate() override { note("FixedUpdate"); }
  void OnDisable() override { note("OnDisable"); }
  void OnDestroy() override { note("OnDestroy"); }
  void OnApplicationQuit() override { note("OnApplicationQuit"); }

  void Hit() { ++hits; }
  void HitBy(int amount) { hits += amount; }
  void Named(std::string text) { Journal().push_back(who() + ".Named(" + text + ")"); }
};

// Receives a message but records nothing else.
class Listener : public Component {
 public:
  int hits = 0;
  void Hit() { ++hits; }
};

}  // namespace norvo::testing
