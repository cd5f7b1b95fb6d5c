// Loading a scene file of 10,000 objects against reading and parsing the same file into a
// JSON tree (goal: at most 1.5).
// - BM_LoadScene: the world's scene manager loads the file as the game does — reads it, parses
//   it, checks every value, builds the objects and components, creates them in the world — and
//   frees the parsed tree, all inside the time. Unloading the objects again (loading an empty
//   scene) is outside it.
// - BM_ReadAndParseJson: reads the same file into a string, parses it into a JSON tree and frees
//   the tree, all inside the time.
// The ratio is what checking, building and creating the objects cost beyond the parse.
#include <benchmark/benchmark.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine_common.h"
#include "platform/engine/scene_manager.h"

namespace {

using namespace norvo;
using namespace norvo::bench;

constexpr int kRoots = 2000;
constexpr int kChildrenPerRoot = 4;  // 10,000 objects

std::string objectText(int index, const std::string& children) {
  const std::string n = std::to_string(index);
  return R"({"id": "o)" + n + R"(", "name": "Crate )" + n + R"(", "position": [)" + std::to_string(index % 100) +
         R"(, 0.5, )" + std::to_string(index / 100) + R"(], "rotation": [0, )" + std::to_string(index % 360) +
         R"(, 0], "components": [{"type": "Ticker", "Step": 2}, {"type": "Part", "Speed": 2.5, "Axis": [0, 0, 1], )"
         R"("Label": "crate", "Target": {"ref": "o)" + n + R"("}}])" + children + "}";
}

std::string sceneText() {
  std::string objects;
  int index = 0;
  for (int r = 0; r < kRoots; ++r) {
    std::string children;
    const int root = index++;
    for (int c = 0; c < kChildrenPerRoot; ++c) children += (c ? ", " : "") + objectText(index++, "");
    objects += (r ? ",\n" : "") + objectText(root, R"(, "children": [)" + children + "]");
  }
  return "{\"objects\": [\n" + objects + "\n]}\n";
}

struct Level {
  Level() : world(BenchWorld(data)) {
    world.log().setLevel(LogLevel::Warning);
    data.write("scenes/big.json", sceneText());
  }
  BenchData data;
  World world;
};

void BM_LoadScene(benchmark::State& state) {
  Level level;
  for (auto _ : state) {
    if (!level.world.scenes().LoadScene("big")) state.SkipWithError("the scene did not load");
    state.PauseTiming();
    level.world.scenes().LoadScene("empty");
    state.ResumeTiming();
  }
  state.counters["objects"] = kRoots * (1 + kChildrenPerRoot);
}

void BM_ReadAndParseJson(benchmark::State& state) {
  Level level;
  const std::string file = level.data.path("scenes/big.json");
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    std::string text(static_cast<size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, true, /*ignore_comments=*/true);
    benchmark::DoNotOptimize(doc["objects"].size());
  }
  state.counters["objects"] = kRoots * (1 + kChildrenPerRoot);
}

BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndParseJson)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
