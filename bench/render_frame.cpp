// Frame cost of a terrain with a few boxes: the world's frame alone (headless) and the frame
// drawn by the window front end (run under a display, e.g. xvfb-run -a -s "-screen 0 1280x1024x24").
// Arguments: terrain samples per side.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "window_common.h"

namespace norvo {
namespace {

// `samples` changes only how finely the ground is divided; its size, the boxes and the view stay
// the same across arguments.
void BuildScene(World& world, int samples) {
  SceneObject* eye = world.CreateObject("Eye");
  eye->tag = "MainCamera";
  eye->transform().SetPositionAndRotation({0, 12, -40}, Quat::Euler(15, 0, 0));
  eye->AddComponent<Camera>();
  world.CreateObject("Sun")->AddComponent<Light>()->transform().setRotation(Quat::Euler(50, 30, 0));

  auto* terrain = world.CreateObject("Ground")->AddComponent<TerrainRenderer>();
  // Half of the 200 size, to centre the ground on the origin.
  terrain->transform().setPosition({-100, 0, -100});
  terrain->size = {200, 12, 200};
  // Widened before multiplying, so the product isn't computed in int.
  HeightGrid grid{samples, samples, std::vector<float>(static_cast<size_t>(samples) * samples)};
  // Rows run along z with x fastest, and heights stay within 0.25 to 0.75.
  for (int z = 0; z < samples; ++z)
    for (int x = 0; x < samples; ++x)
      grid.heights[static_cast<size_t>(z) * samples + x] = 0.5f + 0.25f * std::sin(x * 0.2f) * std::cos(z * 0.15f);
  terrain->SetHeights(std::move(grid));

  // Boxes stand at x = -20, -14, up to 22, with z cycling through 0, 5 and 10. Eight keep the
  // colours in range: the last has red 0.9 and blue 0.24.
  for (int i = 0; i < 8; ++i) {
    SceneObject* box = world.CreateObject("Box" + std::to_string(i));
    box->transform().setPosition({-20.0f + 6 * i, 9, static_cast<float>(i % 3) * 5});
    box->AddComponent<MeshRenderer>()->material.color = {0.2f + 0.1f * i, 0.3f, 0.8f - 0.08f * i, 1};
  }
}

// From 64 to 256 samples per side the grid grows 16 times, from 4,096 to 65,536 heights.
void BM_FrameHeadless(benchmark::State& state) {
  World world;
  World::Scope scope(world);
  BuildScene(world, static_cast<int>(state.range(0)));
  for (auto _ : state) world.Tick(1.0f / 60);
}
BENCHMARK(BM_FrameHeadless)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_FrameDrawn(benchmark::State& state) {
  World world;
  World::Scope scope(world);
  auto frontend = bench::OpenBenchWindow(world, state);
  if (!frontend) return;
  BuildScene(world, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    world.Tick(1.0f / 60);
    frontend->pumpEvents(world);
    frontend->present(world);
  }
}
BENCHMARK(BM_FrameDrawn)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace norvo

BENCHMARK_MAIN();
