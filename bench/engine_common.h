#pragma once
// What the engine benchmarks share: a throw-away data folder, and two small component types
// registered like any game component, whose hooks do a little work the compiler cannot drop.
#include <string>

#include "../tests/support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo::bench {

// Counts its calls; the four per-frame hooks of the frame figure.
class Ticker : public Component {
 public:
  int Step = 1;
  int Fixed = 0, Updates = 0, Lates = 0, Guis = 0;
  void FixedUpdate() override { Fixed += Step; }
  void Update() override { Updates += Step; }
  void LateUpdate() override { Lates += Step; }
  void OnGUI() override { Guis += Step; }
};

// A part of a template: plain values and a reference inside the tree.
class Part : public Component {
 public:
  float Speed = 1;
  Vec3 Axis = Vec3::up();
  std::string Label;
  Ref<SceneObject> Target;
};

NORVO_COMPONENT(Ticker, Component) { type.fields<&Self::Step>(); }
NORVO_COMPONENT(Part, Component) { type.fields<&Self::Speed, &Self::Axis, &Self::Label, &Self::Target>(); }

// The tests' throw-away data folder, with an empty scene to start from.
struct BenchData : testing::TestData {
  BenchData() { write("scenes/empty.json", R"({"objects": []})"); }
};

// A quiet world on a bench data folder.
inline WorldOptions BenchWorld(const BenchData& data) { return WorldOptions{}.withData(data.dir()); }

}  // namespace norvo::bench
