// 100 crowd agents updated once per frame on a 100 x 100 yard with a few buildings, each sent
// to a new random goal on arrival. seconds_per_agent is one agent's share of an update.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/navigation/nav_crowd.h"

namespace {

using namespace norvo;
using namespace norvo::nav;

constexpr int kAgents = 100;

void BM_CrowdUpdate(benchmark::State& state) {
  NavGeometry g;
  g.AddBox({0, -0.5f, 0}, {100, 1, 100});
  for (int x = -30; x <= 30; x += 20)
    for (int z = -30; z <= 30; z += 20) g.AddBox({static_cast<float>(x), 2, static_cast<float>(z)}, {8, 4, 8});
  auto mesh = NavMesh::Build(g, {});
  if (!mesh) {
    state.SkipWithError("nav-mesh build failed");
    return;
  }
  NavCrowd crowd(*mesh);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> xz(-45, 45);
  std::uniform_int_distribution<int> priority(0, 99);
  auto goal = [&] { return Vec3{xz(rng), 0, xz(rng)}; };
  std::vector<AgentId> agents;
  for (int i = 0; i < kAgents; ++i) {
    AgentSettings s;
    s.avoidancePriority = priority(rng);
    AgentId a = crowd.AddAgent(*mesh->SamplePosition(goal(), 10), s);
    crowd.SetDestination(a, goal());
    agents.push_back(a);
  }
  for (auto _ : state) {
    crowd.Update(0.02f);
    for (AgentId a : agents)
      if (crowd.GetState(a).remainingDistance < 0.5f) crowd.SetDestination(a, goal());
  }
  state.counters["seconds_per_agent"] =
      benchmark::Counter(kAgents, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
