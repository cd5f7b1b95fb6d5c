// The order of lifecycle calls, activation, enabling and destruction.
#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "probe.h"

namespace norvo::testing {
namespace {

using Calls = std::vector<std::string>;

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  std::vector<std::string> only(const std::string& suffix) {
    std::vector<std::string> out;
    for (const auto& j : Journal())
      if (j.size() >= suffix.size() && j.compare(j.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(j);
    return out;
  }
  TestData data;
};

TEST_F(Lifecycle, SceneObjectsAreAllCreatedBeforeAnyStartsAndStartPrecedesUpdate) {
  data.scene("s", R"({"objects": [
    {"name": "A", "components": [{"type": "Probe"}]},
    {"name": "B", "components": [{"type": "Probe"}], "children": [{"name": "C", "components": [{"type": "Probe"}]}]}
  ]})");
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  EXPECT_EQ(Journal(), (Calls{"A.Awake", "A.OnEnable", "B.Awake", "B.OnEnable", "C.Awake", "C.OnEnable"}));
  Journal().clear();
  world.time.fixedDeltaTime = 1;  // no physics step in a short frame
  world.Tick(0.016f);
  EXPECT_EQ(Journal(), (Calls{"A.Start", "B.Start", "C.Start", "A.Update", "B.Update", "C.Update", "A.LateUpdate",
                              "B.LateUpdate", "C.LateUpdate"}));
}

TEST_F(Lifecycle, InactiveObjectsAndDisabledComponentsAreSkipped) {
  data.scene("s", R"({"objects": [
    {"name": "Off", "active": false, "components": [{"type": "Probe"}], "children": [{"name": "Kid", "components": [{"type": "Probe"}]}]},
    {"name": "Disabled", "components": [{"type": "Probe", "enabled": false}]}
  ]})");
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  world.Tick(0.02f);
  // A disabled component is created but neither enabled nor called each frame.
  EXPECT_EQ(Journal(), (Calls{"Disabled.Awake"}));

  Journal().clear();
  SceneObject* off = nullptr;
  for (SceneObject* o : world.objects())
    if (o->name == "Off") off = o;
  ASSERT_NE(off, nullptr);
  off->SetActive(true);
  EXPECT_EQ(Journal(), (Calls{"Off.Awake", "Off.OnEnable", "Kid.Awake", "Kid.OnEnable"}));
  Journal().clear();
  off->SetActive(false);
  EXPECT_EQ(Journal(), (Calls{"Off.OnDisable", "Kid.OnDisable"}));
}

TEST_F(Lifecycle, EnablingAComponentLaterStartsItBeforeItsFirstUpdate) {
  World world;
  SceneObject* o = world.CreateObject("P");
  auto* p = o->AddComponent<Probe>();
  p->SetEnabled(false);
  world.Tick(0.02f);
  Journal().clear();
  p->SetEnabled(true);
  world.Tick(0.02f);
  EXPECT_EQ(only("Start").size(), 1u);
  EXPECT_EQ(Journal().front(), "P.OnEnable");
  EXPECT_EQ(Journal()[1], "P.Start");
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  World world;
  SceneObject* parent = world.CreateObject("Parent");
  parent->AddComponent<Probe>();
  SceneObject* child = world.CreateObject("Child");
  child->AddComponent<Probe>();
  child->transform().SetParent(&parent->transform());
  Ref<SceneObject> parentRef(parent), childRef(child);
  world.Tick(0.02f);

  Journal().clear();
  world.Destroy(parent);
  EXPECT_TRUE(parentRef) << "still there until the frame ends";
  world.Tick(0.02f);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  auto destroyed = only("OnDestroy");
  EXPECT_EQ(destroyed, (Calls{"Parent.OnDestroy", "Child.OnDestroy"}));
  // Disable comes before any destroy, and the frame's update ran before both.
  EXPECT_EQ(Journal().back(), "Child.OnDestroy");
  EXPECT_TRUE(std::find(Journal().begin(), Journal().end(), "Parent.Update") < std::find(Journal().begin(), Journal().end(), "Parent.OnDisable"));
  EXPECT_TRUE(world.objects().empty());
}

TEST_F(Lifecycle, DelayedDestructionWaitsForGameTime) {
  World world;
  Ref<SceneObject> o(world.CreateObject("Timed"));
  world.Destroy(o.get(), 1.0f);
  for (int i = 0; i < 49; ++i) world.Tick(0.02f);
  EXPECT_TRUE(o);
  world.Tick(0.02f);
  world.Tick(0.02f);
  EXPECT_FALSE(o);
}

TEST_F(Lifecycle, ComponentsCreatedDuringAFrameStartInTheNext) {
  World world;
  SceneObject* o = world.CreateObject("Late");
  world.Tick(0.02f);
  Journal().clear();
  o->AddComponent<Probe>();
  EXPECT_EQ(Journal(), (Calls{"Late.Awake", "Late.OnEnable"}));
  world.Tick(0.02f);
  EXPECT_EQ(only("Start"), (Calls{"Late.Start"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowTheClock) {
  World world;
  world.CreateObject("F")->AddComponent<Probe>();
  world.Tick(0.0f);
  Journal().clear();
  world.Tick(0.05f);  // two whole steps of 0.02 s owed
  EXPECT_EQ(only("FixedUpdate").size(), 2u);
  Journal().clear();
  world.Tick(0.01f);  // 0.01 left over + 0.01 = one more
  EXPECT_EQ(only("FixedUpdate").size(), 1u);
  Journal().clear();
  world.time.timeScale = 0;
  world.Tick(0.1f);
  EXPECT_TRUE(only("FixedUpdate").empty()) << "paused time owes no physics steps";
}

TEST_F(Lifecycle, RemovingAComponentDisablesAndDestroysOnlyIt) {
  World world;
  SceneObject* o = world.CreateObject("Two");
  auto* a = o->AddComponent<Probe>();
  a->label = "a";
  auto* b = o->AddComponent<Listener>();
  Ref<Probe> aRef(a);
  Ref<Listener> bRef(b);
  world.Tick(0.02f);
  Journal().clear();
  world.Destroy(a);
  world.Tick(0.02f);
  EXPECT_FALSE(aRef);
  EXPECT_TRUE(bRef);
  EXPECT_EQ(o->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(only("OnDestroy"), (Calls{"a.OnDestroy"}));
}

}  // namespace
}  // namespace norvo::testing

namespace norvo::testing {

// Fails in every frame.
class Faulty : public Component {
 public:
  void Update() override { throw std::runtime_error("broken"); }
};
NORVO_COMPONENT(Faulty, Component) {}

namespace {
TEST(LifecycleFaults, AFailingComponentIsLoggedAndTheFrameGoesOn) {
  Journal().clear();
  World world;
  world.CreateObject("Bad")->AddComponent<Faulty>();
  world.CreateObject("Good")->AddComponent<Probe>();
  LogCapture capture(world.log());
  world.Tick(0.02f);
  EXPECT_EQ(capture.count(LogLevel::Error, "Faulty on \"Bad\" failed: broken"), 1);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Good.Update"), Journal().end());
}
}  // namespace
}  // namespace norvo::testing
