// NavMeshAgent on scene objects: the nav-mesh is built from the static colliders at scene
// load and the agent walks its object round an obstacle.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/test_data.h"
#include "platform/engine/scene_manager.h"
#include "platform/navigation/nav_mesh_agent.h"
#include "platform/navigation/navigation_service.h"

namespace norvo {
namespace {

// Height is dropped on both sides, so a small vertical offset between the mesh surface and the
// object does not count as distance.
float Flat(Vec3 a, Vec3 b) { return Distance({a.x, 0, a.z}, {b.x, 0, b.z}); }

// Returns the first object with the name, or nullptr when there is none. The tests use the result
// without a check, so the name has to exist in the scene they load.
SceneObject* Find(World& w, const std::string& name) {
  for (SceneObject* o : w.objects())
    if (o->name == name) return o;
  return nullptr;
}

// A floor, a long box across the middle, a trigger (not an obstacle) and a moving body (not
// part of the level) in the way, and an agent south of the box.
const char* kScene = R"({"settings": {"navigation": {"agentRadius": 0.4, "cellSize": 0.25}}, "objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
  {"name": "Block", "position": [0, 1, 0], "components": [{"type": "BoxCollider", "size": [8, 2, 2]}]},
  {"name": "Zone", "position": [0, 1, 8], "components": [{"type": "BoxCollider", "size": [30, 2, 2], "isTrigger": true}]},
  {"name": "Crate", "position": [0, 1, 5], "components": [{"type": "Rigidbody", "isKinematic": true},
                                                         {"type": "BoxCollider", "size": [30, 2, 1]}]},
  {"name": "Walker", "position": [0, 0, -8], "components": [{"type": "NavMeshAgent", "speed": 4}]}
]})";

// The walk goes from z = -8 to z = 10, with Block across the direct line. Loading the scene is
// what builds the mesh, so the service is only asked for it afterwards.
TEST(NavMeshAgent, BuiltAtLoadFromStaticCollidersAndWalksRoundTheBlock) {
  testing::TestData data;
  data.scene("s", kScene);
  World w(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(w.scenes().LoadScene("s"));
  auto& service = w.service<NavigationService>();
  ASSERT_NE(service.mesh(), nullptr);
  EXPECT_FLOAT_EQ(service.settings.agentRadius, 0.4f);
  SceneObject* walker = Find(w, "Walker");
  auto* agent = walker->GetComponent<NavMeshAgent>();
  EXPECT_TRUE(agent->isOnNavMesh());
  ASSERT_TRUE(agent->SetDestination({0, 0, 10}));
  bool turned = false;
  // 400 ticks of 0.02 are 8 seconds, which at speed 4 allows at most 32 units. The direct distance
  // is 18, so there is room for the detour round Block.
  for (int i = 0; i < 400; ++i) {
    w.Tick(0.02f);
    Vec3 p = walker->transform().position();
    // Block reaches 4 in x and 1 in z from the origin. The limits add 0.2, half the agent radius
    // of 0.4, so cutting a corner fails while a normal close pass does not.
    EXPECT_FALSE(std::fabs(p.x) < 4.2f && std::fabs(p.z) < 1.2f) << p.x << " " << p.z;
    turned |= std::fabs(walker->transform().forward().x) > 0.3f;
  }
  // Zone and Crate both span x from -15 to 15 between Block and the goal. Walking round their ends
  // would take about 40 units, more than the 32 available, so arriving in time shows that neither
  // was built into the mesh.
  EXPECT_LT(Distance(walker->transform().position(), {0, 0, 10}), 0.5f) << "trigger and body were no obstacles";
  EXPECT_TRUE(turned) << "the object faces where it walks";
  EXPECT_LT(agent->remainingDistance(), 0.5f);

  // Moving the object by code warps the agent there.
  walker->transform().setPosition({10, 0, -10});
  // The agent notices the moved transform during a tick, so one has to run before nextPosition is
  // read.
  w.Tick(0.02f);
  EXPECT_LT(Flat(agent->nextPosition(), {10, 0, -10}), 0.05f);
  agent->isStopped = true;
  agent->SetDestination({10, 0, 10});
  // One second at speed 4 would cover up to 4 units, far beyond the 0.05 tolerance, so an agent
  // that ignored isStopped would show.
  for (int i = 0; i < 50; ++i) w.Tick(0.02f);
  EXPECT_LT(Flat(walker->transform().position(), {10, 0, -10}), 0.05f) << "stopped keeps it standing";
}

TEST(NavMeshAgent, LevelWithoutGroundLeavesAgentsOffTheMeshWithAWarning) {
  testing::TestData data;
  data.scene("s", R"({"objects": [{"name": "Walker", "components": [{"type": "NavMeshAgent"}]}]})");
  World w(WorldOptions{}.withData(data.dir()));
  // Attached before the load, so that lines logged while loading are captured too.
  LogCapture capture(w.log());
  ASSERT_TRUE(w.scenes().LoadScene("s"));
  auto* agent = Find(w, "Walker")->GetComponent<NavMeshAgent>();
  EXPECT_FALSE(agent->isOnNavMesh());
  EXPECT_FALSE(agent->SetDestination({1, 0, 1}));
  w.Tick(0.02f);
  bool warned = false;
  for (const LogLine& l : capture.lines()) warned |= l.level == LogLevel::Warning && l.text == "navigation: nav-mesh: no geometry";
  EXPECT_TRUE(warned);
}

TEST(NavMeshAgent, BadNavigationSettingsFailTheLoadNamingThePlace) {
  struct Case {
    const char* settings;
    const char* error;
  };
  const Case cases[] = {
      {R"({"agentRadius": "wide"})", "/settings/navigation/agentRadius: expected a number"},
      {R"({"agentSpeed": 3})", "/settings/navigation/agentSpeed: unknown navigation setting"},
      {R"([1, 2])", "/settings/navigation: expected an object"},
  };
  for (const Case& c : cases) {
    testing::TestData data;
    // The std::string comes first so that + joins text instead of adding pointers. The second case
    // gives {"settings": {"navigation": {"agentSpeed": 3}}, "objects": []}.
    data.scene("s", std::string(R"({"settings": {"navigation": )") + c.settings + R"(}, "objects": []})");
    World w(WorldOptions{}.withData(data.dir()));
    LogCapture capture(w.log());
    w.scenes().LoadScene("s");
    bool reported = false;
    // A substring is enough here: the logged line may carry more text around the path and the
    // reason.
    for (const LogLine& l : capture.lines())
      reported |= l.level == LogLevel::Error && l.text.find(c.error) != std::string::npos;
    EXPECT_TRUE(reported) << c.error;
  }
}

}  // namespace
}  // namespace norvo
