// Instantiating a template of 50 objects and 100 components against building the same tree
// through the public API (create, parent, place, add components, set their fields). The ratio
// is what copying costs beyond building (goal: at most 1.25).
// The baseline is the fastest honest way to build that tree by hand: AddComponent<T> finds each
// type once and keeps it, as any game code calling it does, so neither side pays a registry
// look-up per component; both end with the same live, awake objects in the active scene.
#include <benchmark/benchmark.h>

#include <string>

#include "engine_common.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"

namespace {

using namespace norvo;
using namespace norvo::bench;

constexpr int kArms = 7;
constexpr int kPartsPerArm = 6;  // 1 + 7 + 42 = 50 objects, two components each
constexpr int kCopies = 20;      // per timed batch

// Both trees take part positions from here, so they stay identical: arm 2, part 3 gives {2, 1.5,
// 1}.
Vec3 placeOf(int arm, int part) { return {static_cast<float>(arm), static_cast<float>(part) * 0.5f, 1}; }

// JSON twin of addParts: the types, their order and the field values must match there, or the two
// benchmarks no longer build the same tree. The ref names the id that templateText gives its
// outermost object.
std::string componentsText(int step) {
  return R"("components": [{"type": "Ticker", "Step": )" + std::to_string(step) +
         R"(}, {"type": "Part", "Speed": 2.5, "Axis": [0, 0, 1], "Label": "hull", "Target": {"ref": "root"}}])";
}

// Assembled from the inside out: each arm's parts are joined first, then wrapped in the arm, then
// all arms in the root. The separator goes before every element except the first, so no trailing
// comma breaks the JSON.
std::string templateText() {
  std::string arms;
  for (int a = 0; a < kArms; ++a) {
    std::string parts;
    for (int p = 0; p < kPartsPerArm; ++p) {
      Vec3 v = placeOf(a, p);
      parts += std::string(p ? ", " : "") + R"({"name": "Part", "position": [)" + std::to_string(v.x) + ", " +
               std::to_string(v.y) + ", " + std::to_string(v.z) + "], " + componentsText(3) + "}";
    }
    arms += std::string(a ? ", " : "") + R"({"name": "Arm", "position": [)" + std::to_string(a) + ", 0, 0], " +
            componentsText(2) + R"(, "children": [)" + parts + "]}";
  }
  return R"({"object": {"id": "root", "name": "Ship", )" + componentsText(1) + R"(, "children": [)" + arms + "]}}";
}

// Target points at the root of the tree being built, so the root must exist before any part is
// filled in; buildShip passes the root even for itself.
void addParts(SceneObject& o, int step, SceneObject& root) {
  o.AddComponent<Ticker>()->Step = step;
  Part* part = o.AddComponent<Part>();
  part->Speed = 2.5f;
  part->Axis = {0, 0, 1};
  part->Label = "hull";
  part->Target = Ref<SceneObject>(&root);
}

// The template's tree, built by hand.
SceneObject* buildShip(World& world) {
  SceneObject* root = world.CreateObject("Ship");
  addParts(*root, 1, *root);
  for (int a = 0; a < kArms; ++a) {
    SceneObject* arm = world.CreateObject("Arm");
    arm->transform().SetParent(&root->transform(), false);
    arm->transform().setLocalPosition({static_cast<float>(a), 0, 0});
    addParts(*arm, 2, *root);
    for (int p = 0; p < kPartsPerArm; ++p) {
      SceneObject* part = world.CreateObject("Part");
      part->transform().SetParent(&arm->transform(), false);
      part->transform().setLocalPosition(placeOf(a, p));
      addParts(*part, 3, *root);
    }
  }
  return root;
}

// Member order matters: world is constructed from data, so data must be declared first, and it
// also outlives world on destruction.
struct Level {
  Level() : world(BenchWorld(data)) {
    world.log().setLevel(LogLevel::Warning);
    // The file has to be written before Load reads it; Load takes the same path without the
    // extension.
    data.write("templates/bench/ship.json", templateText());
    ship = world.templates().Load("templates/bench/ship");
  }
  // Unloads the copies by loading another scene. The template in ship is used again afterwards, so
  // it has to survive this.
  void clear() { world.scenes().LoadScene("empty"); }
  BenchData data;
  World world;
  SceneObject* ship = nullptr;
};

void BM_InstantiateTemplate(benchmark::State& state) {
  Level level;
  if (!level.ship) {
    state.SkipWithError("the template did not load");
    return;
  }
  for (auto _ : state) {
    for (int i = 0; i < kCopies; ++i) benchmark::DoNotOptimize(level.world.Instantiate(*level.ship));
    // Unloading is kept off the clock, and each batch starts without the previous batch's 20 x 50
    // = 1000 objects.
    state.PauseTiming();
    level.clear();
    state.ResumeTiming();
  }
  // Items are single ships, while the reported time per iteration covers a batch of 20.
  state.SetItemsProcessed(state.iterations() * kCopies);
}

void BM_BuildTreeByHand(benchmark::State& state) {
  // The template is loaded here too, though unused, so both benchmarks start from the same world.
  Level level;
  for (auto _ : state) {
    for (int i = 0; i < kCopies; ++i) benchmark::DoNotOptimize(buildShip(level.world));
    state.PauseTiming();
    level.clear();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kCopies);
}

BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildTreeByHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
