// The order of lifecycle calls, activation, enabling and destruction.
#include <gtest/gtest.h>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "probe.h"

namespace norvo::testing {
namespace {

using Calls = std::vector<std::string>;

// Checks the order and timing of lifecycle calls by comparing the Journal, to which Probe
// components add lines such as "A.Awake". Tests build objects in code or from scene data, run
// ticks and clear the Journal between steps, so that a comparison covers one action. Awake and
// OnEnable come as an object enters the world or is switched on; Start and the per-frame calls
// wait for a Tick, which also carries out pending destruction. Later tests use components that
// throw, to show that the remaining ones still get their calls.
class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override { Journal().clear(); }
  // Keeps the entries that end in the suffix, in journal order. A bare "Update" would also match
  // FixedUpdate and LateUpdate, so pass enough of the name to tell them apart.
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
  // Loading has already made the creation calls; clearing them leaves just the first frame to
  // compare.
  Journal().clear();
  world.time.fixedDeltaTime = 1;  // no physics step in a short frame
  world.Tick(0.016f);
  // The calls go phase by phase across the whole world, not object by object, and within a phase
  // parents come before their children.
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
  // Kid is active itself but sits under an inactive parent, so it does not even get Awake.
  world.Tick(0.02f);
  // A disabled component is created but neither enabled nor called each frame.
  EXPECT_EQ(Journal(), (Calls{"Disabled.Awake"}));

  Journal().clear();
  SceneObject* off = nullptr;
  // The world's object list includes inactive objects, so Off can be found here.
  for (SceneObject* o : world.objects())
    if (o->name == "Off") off = o;
  ASSERT_NE(off, nullptr);
  // The first activation makes up for the Awake that was held back, for the whole subtree, within
  // the call and without a tick.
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
  // Disabled before its first tick, so the component has had Awake and OnEnable but still owes its
  // Start.
  p->SetEnabled(false);
  world.Tick(0.02f);
  Journal().clear();
  p->SetEnabled(true);
  world.Tick(0.02f);
  EXPECT_EQ(only("Start").size(), 1u);
  EXPECT_EQ(Journal().front(), "P.OnEnable");
  // OnEnable comes from SetEnabled itself and Start from the tick after it, ahead of the other
  // calls of that frame.
  EXPECT_EQ(Journal()[1], "P.Start");
}

TEST_F(Lifecycle, DestructionIsDeferredToTheEndOfTheFrameAndTakesChildren) {
  World world;
  SceneObject* parent = world.CreateObject("Parent");
  parent->AddComponent<Probe>();
  SceneObject* child = world.CreateObject("Child");
  child->AddComponent<Probe>();
  // Attached after both were created, so destruction has to follow the hierarchy as it stands, not
  // how the objects were made.
  child->transform().SetParent(&parent->transform());
  // The checks after destruction go through these references, as the raw pointers are then no
  // longer valid.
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
  // 49 ticks make 0.98 s, just short of the delay. The next brings the clock to about 1.0, and one
  // more leaves room for float rounding.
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
  // AddComponent makes these two calls itself; Start has to wait for the next Tick.
  EXPECT_EQ(Journal(), (Calls{"Late.Awake", "Late.OnEnable"}));
  world.Tick(0.02f);
  EXPECT_EQ(only("Start"), (Calls{"Late.Start"}));
}

TEST_F(Lifecycle, PhysicsStepsFollowTheClock) {
  World world;
  world.CreateObject("F")->AddComponent<Probe>();
  // A tick of no length gets Start out of the way and adds nothing to the physics clock, so the
  // steps below are counted from zero.
  world.Tick(0.0f);
  Journal().clear();
  world.Tick(0.05f);  // two whole steps of 0.02 s owed
  EXPECT_EQ(only("FixedUpdate").size(), 2u);
  Journal().clear();
  world.Tick(0.01f);  // 0.01 left over + 0.01 = one more
  EXPECT_EQ(only("FixedUpdate").size(), 1u);
  Journal().clear();
  // At normal speed the 0.1 s tick below would owe about five steps.
  world.time.timeScale = 0;
  world.Tick(0.1f);
  EXPECT_TRUE(only("FixedUpdate").empty()) << "paused time owes no physics steps";
}

// Whether an object is active in the hierarchy follows every change above it, however deep.
TEST_F(Lifecycle, ActivityFollowsTheHierarchy) {
  data.write("templates/arm.json", R"({"object": {"name": "Arm", "children": [{"name": "Hand",
      "components": [{"type": "Probe"}]}]}})");
  data.scene("s", R"({"objects": [{"name": "Off", "template": "templates/arm", "active": false}]})");
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  // The scene holds a single copied tree, so the last object listed is its deepest child. The name
  // check guards that assumption.
  SceneObject* hand = world.objects().back();
  ASSERT_EQ(hand->name, "Hand");
  EXPECT_FALSE(hand->activeInHierarchy()) << "a copy's root made inactive by the scene holds its children";
  // Switches on the root of the copy and leaves Hand's own setting alone.
  hand->transform().root().object().SetActive(true);
  EXPECT_TRUE(hand->activeInHierarchy());

  SceneObject* top = world.CreateObject("Top");
  SceneObject* mid = world.CreateObject("Mid");
  SceneObject* leaf = world.CreateObject("Leaf");
  mid->transform().SetParent(&top->transform());
  leaf->transform().SetParent(&mid->transform());
  leaf->AddComponent<Probe>();
  world.Tick(0.02f);
  // Each call runs one more frame and counts exact matches, so LateUpdate and FixedUpdate entries
  // do not add to the result.
  auto updatesOf = [&](const std::string& who) {
    Journal().clear();
    world.Tick(0.02f);
    return std::count(Journal().begin(), Journal().end(), who + ".Update");
  };
  top->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_EQ(updatesOf("Leaf"), 0);
  // Switched off while its parent is off too, so that turning Top back on alone must not revive
  // Leaf.
  mid->SetActive(false);
  top->SetActive(true);
  EXPECT_FALSE(leaf->activeInHierarchy()) << "its parent is still off";
  // Detached to the top level first; Mid's own switch then decides for Leaf.
  mid->transform().SetParent(nullptr);
  mid->SetActive(true);
  EXPECT_TRUE(leaf->activeInHierarchy());
  EXPECT_EQ(updatesOf("Leaf"), 1);
  // Hand is still active at this point, so it is switching Hand off that has to reach down through
  // Mid to Leaf.
  mid->transform().SetParent(&hand->transform());
  hand->SetActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy()) << "moved under an object that went off";
  EXPECT_EQ(updatesOf("Leaf"), 0);
  // Top has been active since it was switched back on, so the move alone has to make Leaf active
  // again.
  leaf->transform().SetParent(&top->transform());
  EXPECT_TRUE(leaf->activeInHierarchy()) << "moved out from under it";
  EXPECT_EQ(updatesOf("Leaf"), 1);
}

// Enables another component from its Start.
class Enabler : public Component {
 public:
  // Must be set before the first tick, because Start uses it then.
  Ref<Probe> target;
  void Start() override { target->SetEnabled(true); }
};
NORVO_COMPONENT(Enabler, Component) {}

// The start pass runs in creation order: a component enabled from a Start starts in the same
// pass when it comes later in creation order, in the next frame when it came earlier.
TEST_F(Lifecycle, EnabledFromAStartItStartsInCreationOrder) {
  for (bool enabledOneComesFirst : {false, true}) {
    SCOPED_TRACE(enabledOneComesFirst ? "created before its enabler" : "created after its enabler");
    Journal().clear();
    World world;
    // Longer than the tick, so no physics step adds FixedUpdate entries to the exact comparison.
    world.time.fixedDeltaTime = 1;
    Enabler* e = nullptr;
    if (!enabledOneComesFirst) e = world.CreateObject("E")->AddComponent<Enabler>();
    auto* p = world.CreateObject("P")->AddComponent<Probe>();
    // Disabled before any tick, so Start is still owed when the enabler switches it on.
    p->SetEnabled(false);
    if (enabledOneComesFirst) e = world.CreateObject("E")->AddComponent<Enabler>();
    e->target = Ref<Probe>(p);
    // Drops the calls made while setting up, so that what remains comes from a single tick.
    Journal().clear();
    world.Tick(0.02f);
    // The start pass had already gone past P, and a component that has not started gets no Update
    // or LateUpdate in that frame either.
    if (enabledOneComesFirst) EXPECT_EQ(Journal(), (Calls{"P.OnEnable"}));
    else EXPECT_EQ(Journal(), (Calls{"P.OnEnable", "P.Start", "P.Update", "P.LateUpdate"}));
  }
}

TEST_F(Lifecycle, RemovingAComponentDisablesAndDestroysOnlyIt) {
  World world;
  SceneObject* o = world.CreateObject("Two");
  auto* a = o->AddComponent<Probe>();
  // The label stands in for the object's name in the Journal, so this probe's entries can be told
  // from others on the same object.
  a->label = "a";
  auto* b = o->AddComponent<Listener>();
  Ref<Probe> aRef(a);
  Ref<Listener> bRef(b);
  world.Tick(0.02f);
  Journal().clear();
  // Destroys the component, not its object: the object and its other component must outlast the
  // tick.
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

// Fails in the hook it is told to.
class FailsIn : public Component {
 public:
  std::string hook;
  void OnDisable() override { failIf("OnDisable"); }
  void OnDestroy() override { failIf("OnDestroy"); }
  void OnApplicationQuit() override { failIf("OnApplicationQuit"); }
  // Three hooks ask here, so any other name in hook makes nothing throw. The hook's name goes into
  // the message, which the tests look for in the log.
  void failIf(const std::string& h) const {
    if (hook == h) throw std::runtime_error("broken in " + h);
  }
};
NORVO_COMPONENT(FailsIn, Component) {}

namespace {
TEST(LifecycleFaults, AFailingComponentIsLoggedAndTheFrameGoesOn) {
  Journal().clear();
  World world;
  // Created before Good, so the failure comes first in the frame and Good's Update shows that the
  // rest was still run.
  world.CreateObject("Bad")->AddComponent<Faulty>();
  world.CreateObject("Good")->AddComponent<Probe>();
  LogCapture capture(world.log());
  world.Tick(0.02f);
  // The log line is made of the component type, the object's name and the exception's text. One
  // frame gives one error.
  EXPECT_EQ(capture.count(LogLevel::Error, "Faulty on \"Bad\" failed: broken"), 1);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Good.Update"), Journal().end());
}

// The hooks of leaving are guarded like the others: the failure is logged and the component
// after it on the same object still hears the hook.
struct LeavingCase {
  // Used three ways: to tell FailsIn where to throw, to find the log line and to find the Probe's
  // entry. It must match the hook's name exactly.
  const char* hook;
  // Becomes part of the test's name, where GoogleTest allows letters, digits and underscores.
  const char* how;
  // A plain function pointer, so the lambdas below cannot capture and get the world and the object
  // passed in.
  void (*act)(World&, SceneObject&);
  // GoogleTest finds this by argument-dependent lookup and uses it to show the case in its
  // messages.
  friend void PrintTo(const LeavingCase& c, std::ostream* os) { *os << c.hook << " when " << c.how; }
};

class LeavingHookFaults : public ::testing::TestWithParam<LeavingCase> {};

TEST_P(LeavingHookFaults, AreLoggedAndTheOthersStillHearTheHook) {
  const LeavingCase& c = GetParam();
  Journal().clear();
  {
    World world;
    LogCapture capture(world.log());
    SceneObject* o = world.CreateObject("Bad");
    o->AddComponent<FailsIn>()->hook = c.hook;
    o->AddComponent<Probe>();
    // Lets both components start and live through a frame before the hook of leaving is provoked.
    world.Tick(0.02f);
    // The failure has to be caught inside the engine; nothing may come out to the caller.
    EXPECT_NO_THROW(c.act(world, *o));
    EXPECT_EQ(capture.count(LogLevel::Error, std::string("FailsIn on \"Bad\" failed: broken in ") + c.hook), 1);
  }
  // Read once the world is gone, because when just the FailsIn component is destroyed, the Probe
  // beside it gets its OnDestroy not then but when the world is torn down.
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), std::string("Bad.") + c.hook), Journal().end());
}

// Cases that use the deferred Destroy run a tick themselves, so the hook has been called by the
// time the log is counted. SetActive and DestroyImmediate act within the call.
INSTANTIATE_TEST_SUITE_P(
    Hooks, LeavingHookFaults,
    ::testing::Values(
        LeavingCase{"OnDisable", "Deactivated", [](World&, SceneObject& o) { o.SetActive(false); }},
        LeavingCase{"OnDisable", "DestroyedAtFrameEnd", [](World& w, SceneObject& o) { w.Destroy(&o); w.Tick(0.02f); }},
        LeavingCase{"OnDestroy", "DestroyedAtFrameEnd", [](World& w, SceneObject& o) { w.Destroy(&o); w.Tick(0.02f); }},
        LeavingCase{"OnDestroy", "DestroyedAtOnce", [](World& w, SceneObject& o) { w.DestroyImmediate(&o); }},
        LeavingCase{"OnDestroy", "ComponentDestroyed",
                    [](World& w, SceneObject& o) { w.Destroy(o.GetComponent<FailsIn>()); w.Tick(0.02f); }},
        LeavingCase{"OnApplicationQuit", "Quit", [](World& w, SceneObject&) { w.Quit(); }}),
    [](const ::testing::TestParamInfo<LeavingCase>& info) {
      // Neither part is unique: OnDestroy occurs with several ways of leaving, and
      // DestroyedAtFrameEnd with two hooks. Together they give distinct names such as
      // OnDestroy_DestroyedAtOnce, which GoogleTest requires.
      return std::string(info.param.hook) + "_" + info.param.how;
    });

// The world going away still tells every component, even after one fails.
TEST(LeavingHookFaultsAtTheEnd, AWorldGoingAwayTellsEveryComponent) {
  Journal().clear();
  {
    World world;
    SceneObject* o = world.CreateObject("Bad");
    // This throws while the world's destructor runs. An exception that left the destructor would
    // end the program, so the check after the block is reached only if the failure was caught.
    o->AddComponent<FailsIn>()->hook = "OnDestroy";
    o->AddComponent<Probe>();
    world.Tick(0.02f);
  }
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "Bad.OnDestroy"), Journal().end());
}
}  // namespace
}  // namespace norvo::testing
