// Nav-mesh build of a level: 256 x 256 units of rolling terrain plus a few buildings (a
// hollow house with a door gap, and solid blocks), with the default agent and cell sizes.
#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/navigation/nav_mesh.h"
#include "platform/navigation/navigation_service.h"

namespace {

using namespace norvo;
using namespace norvo::nav;

NavGeometry Level() {
  NavGeometry g;
  const int n = 129;
  std::vector<float> heights;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) heights.push_back(1.5f * std::sin(i * 0.08f) * std::cos(j * 0.11f));
  g.AddHeightField({-128, 0, -128}, n, n, 2, 2, heights);
  for (int k = 0; k < 4; ++k) {
    Vec3 at{-60.0f + k * 40, 1.5f, 30};
    g.AddBox(at + Vec3{0, 0, 5}, {10, 5, 0.3f});   // back wall
    g.AddBox(at + Vec3{-5, 0, 0}, {0.3f, 5, 10});  // side walls
    g.AddBox(at + Vec3{5, 0, 0}, {0.3f, 5, 10});
    g.AddBox(at + Vec3{-3.5f, 0, -5}, {3, 5, 0.3f});  // front, with a door between
    g.AddBox(at + Vec3{3.5f, 0, -5}, {3, 5, 0.3f});
    g.AddBox(at + Vec3{0, 2.6f, 0}, {10.5f, 0.3f, 10.5f});  // roof
    g.AddBox({-60.0f + k * 40, 3, -40}, {12, 8, 12});       // a solid block
  }
  return g;
}

void BM_NavMeshBuild(benchmark::State& state) {
  NavGeometry g = Level();
  int polygons = 0, tiles = 0;
  for (auto _ : state) {
    auto mesh = NavMesh::Build(g, {});
    if (!mesh) {
      state.SkipWithError("nav-mesh build failed");
      return;
    }
    polygons = mesh->polygonCount();
    tiles = mesh->tileCount();
  }
  state.counters["triangles"] = static_cast<double>(g.triangleCount());
  state.counters["tiles"] = tiles;
  state.counters["polygons"] = polygons;
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

// The shipped default level, from its static colliders, as a scene load builds it.
void BM_NavMeshBuildWastefield(benchmark::State& state) {
  World world;
  if (!world.scenes().LoadScene("wastefield")) {
    state.SkipWithError("the level does not load");
    return;
  }
  NavigationService& nav = world.service<NavigationService>();
  for (auto _ : state) {
    if (!nav.Build()) {
      state.SkipWithError("nav-mesh build failed");
      return;
    }
  }
  state.counters["tiles"] = nav.mesh()->tileCount();
  state.counters["polygons"] = nav.mesh()->polygonCount();
}
BENCHMARK(BM_NavMeshBuildWastefield)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
