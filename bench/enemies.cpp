// Enemies thinking on a dedicated server of the default level (as norvo-server serves it):
// - BM_ServerFrameWithEnemies/N: the server's frame with N enemies (bots and zombies, drawn at
//   random, the bots armed with their rifles) that find, chase and fight each other. Hits count
//   for nothing (the battle has not begun), so N stays N for the whole run. N = 0 is the same
//   level and server without them: the baseline. Counters: the enemies alive, the tags the AI
//   manager searches, and how many scene searches it made per second for each of those tags
//   (the bound is one every UpdateInterval: 10 a second, however many brains ask).
// - BM_ServerFrameWithEnemiesInASmallZone/N: the same, inside a match's safe circle of radius 40
//   round the level's middle, as a match's last stages hold it: every random destination is drawn
//   in the circle (a ray down onto the ground), and a bot that patrols without a target hunts the
//   nearest one left in it. Counter: the brains hunting, on average over the frames (this crowd
//   is so dense that nearly every brain has a target in sight).
// - BM_SearchesWhilePatrolling/N: the same N enemies looking for a tag that nothing in reach
//   bears, so that every brain asks for it at every thinking step (8 a second each, N x 8 in
//   all): the AI manager still searches the scene for it at most 10 times a second.
// Every frame is 1/60 s of game time, as a headless program runs.
// Run: bench_enemies --benchmark_format=json
#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

#include "ai/ai_character_shooter_nav.h"
#include "ai/ai_manager.h"
#include "ai/enemy_spawner.h"
#include "ai/safe_zone.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "multiplayer/game_network.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"

namespace {

using namespace norvo;

constexpr float kDt = 1.0f / 60;

struct EnemyServer {
  explicit EnemyServer(int enemies) {
    world.log().setLevel(LogLevel::Error);
    World::Scope scope(world);
    world.scenes().LoadScene("wastefield");
    GameNetwork* network = Norvo::Of(world).gameNetwork.get();
    network->LevelAlone = false;
    network->networkAddress = "127.0.0.1";
    network->networkPort = 0;
    network->ServeLevel(false);
    world.Tick(kDt);
    Norvo::Of(world).gameManager->IsBattleStart = false;
    EnemySpawner* bots = nullptr;
    for (EnemySpawner* s : world.FindObjectsOfType<EnemySpawner>()) {
      if (!s->AutoSpawn) bots = s;
      s->AutoSpawn = false;  // the count stays as made
    }
    bots->ObjectSpawn.emplace_back(world.templates().Load("templates/characters/zombie"));
    bots->MaxObject = enemies;
    for (SceneObject* enemy : bots->Spawn(enemies))
      if (CharacterInventory* inventory = enemy ? enemy->GetComponent<CharacterInventory>() : nullptr)
        inventory->ApplyStarterItem();
    for (int i = 0; i < 120; ++i) world.Tick(kDt);  // they find each other
  }
  int alive() {
    int n = 0;
    for (AICharacterShooterNav* brain : world.FindObjectsOfType<AICharacterShooterNav>())
      n += brain->character->IsAlive;
    return n;
  }
  World world{WorldOptions{}.withName("server")};
};

// Counts, frame by frame, the scene searches of the AI manager's refreshes.
struct SearchCount {
  explicit SearchCount(AIManager& manager) : ai(manager), last(manager.timeTmp) {}
  void afterFrame() {
    if (ai.timeTmp == last) return;
    last = ai.timeTmp;
    refills += ai.TargetTypeCount;
  }
  AIManager& ai;
  float last;
  long refills = 0;
};

// The timed frames of `server`: the scene searches counted meanwhile, and the game seconds run.
struct TimedRun {
  long searches;
  double seconds;
};
TimedRun RunFrames(benchmark::State& state, EnemyServer& server, const std::function<void()>& afterFrame = {}) {
  SearchCount searches(*Norvo::Of(server.world).aiManager.get());
  const double start = server.world.time.time;
  for (auto _ : state) {
    server.world.Tick(kDt);
    searches.afterFrame();
    if (afterFrame) {
      state.PauseTiming();
      afterFrame();
      state.ResumeTiming();
    }
  }
  return {searches.refills, server.world.time.time - start};
}

void BM_ServerFrameWithEnemies(benchmark::State& state) {
  EnemyServer server(static_cast<int>(state.range(0)));
  const TimedRun run = RunFrames(state, server);
  const auto tags = static_cast<double>(Norvo::Of(server.world).aiManager->TargetList.size());
  state.counters["enemies"] = server.alive();
  state.counters["tags"] = tags;
  state.counters["searches_per_s_per_tag"] = tags > 0 ? run.searches / run.seconds / tags : 0;
}
// The zone the match would plug in; the level's middle is the origin.
struct SmallZone : SafeZone {
  Vec3 SafeCentre() const override { return Vec3{}; }
  float SafeRadius() const override { return 40; }
};
void BM_ServerFrameWithEnemiesInASmallZone(benchmark::State& state) {
  EnemyServer server(static_cast<int>(state.range(0)));
  SmallZone zone;
  SafeZone::Plug(server.world, &zone);
  std::vector<Ref<AICharacterShooterNav>> brains;
  for (AICharacterShooterNav* brain : server.world.FindObjectsOfType<AICharacterShooterNav>()) brains.emplace_back(brain);
  long huntingFrames = 0, frames = 0;
  const TimedRun run = RunFrames(state, server, [&] {
    ++frames;
    for (const Ref<AICharacterShooterNav>& brain : brains) huntingFrames += brain && brain->ObjectHunted ? 1 : 0;
  });
  SafeZone::Unplug(server.world, &zone);
  const auto tags = static_cast<double>(Norvo::Of(server.world).aiManager->TargetList.size());
  state.counters["enemies"] = server.alive();
  state.counters["hunting_per_frame"] = frames > 0 ? static_cast<double>(huntingFrames) / frames : 0;
  state.counters["searches_per_s_per_tag"] = tags > 0 ? run.searches / run.seconds / tags : 0;
}
void BM_SearchesWhilePatrolling(benchmark::State& state) {
  EnemyServer server(static_cast<int>(state.range(0)));
  {
    World::Scope scope(server.world);
    server.world.CreateObject("Far away")->tag = "Quarry";
    for (AICharacterShooterNav* brain : server.world.FindObjectsOfType<AICharacterShooterNav>()) {
      brain->TargetTag = {"Quarry"};
      brain->ObjectTarget = nullptr;
    }
  }
  const TimedRun run = RunFrames(state, server);
  state.counters["asks_per_s"] = state.range(0) * 8.0;
  state.counters["searches_per_s"] = run.searches / run.seconds;
}

BENCHMARK(BM_ServerFrameWithEnemies)->Arg(0)->Arg(25)->Arg(50)->Arg(100)->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(BM_ServerFrameWithEnemiesInASmallZone)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_SearchesWhilePatrolling)->Arg(25)->Arg(100)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
