// Several worlds in one process, each with its own objects, clock, state and store.
#include <gtest/gtest.h>

#include <utility>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "probe.h"

namespace norvo::testing {

// Notes which world is current during its own Update, something a test cannot observe from outside
// the tick.
class CurrentWorldProbe : public Component {
 public:
  World* current = nullptr;
  void Update() override { current = World::Current(); }
};
NORVO_COMPONENT(CurrentWorldProbe, Component) {}

namespace {

struct Counter {
  int value = 0;
};

TEST(Worlds, AreIndependentDevices) {
  World host(WorldOptions{}.withName("host").withSeed(1)), client(WorldOptions{}.withName("client").withSeed(1));
  host.CreateObject("Only on host");
  // The limit is a third of a second: the host's 0.5 s is cut to it, while the client's 0.1 s
  // passes unchanged.
  host.Tick(0.5f);
  client.Tick(0.1f);
  EXPECT_EQ(host.objects().size(), 1u);
  EXPECT_TRUE(client.objects().empty());
  EXPECT_FLOAT_EQ(static_cast<float>(host.time.time), 0.3333333f) << "a long frame is cut";
  EXPECT_FLOAT_EQ(static_cast<float>(client.time.time), 0.1f);

  host.local<Counter>().value = 3;
  EXPECT_EQ(client.local<Counter>().value, 0);

  host.prefs().SetString("k", "host");
  EXPECT_EQ(client.prefs().GetString("k"), "");

  LogCapture hostLog(host.log()), clientLog(client.log());
  {
    // Log::Info names no world, so the line goes to the log of the current one; the scope makes
    // that the client for this block alone.
    World::Scope s(client);
    Log::Info("said on the client");
  }
  EXPECT_EQ(clientLog.count("said on the client"), 1);
  EXPECT_EQ(hostLog.count("said on the client"), 0);
}

TEST(Worlds, TheWorldBeingTickedIsCurrent) {
  World a(WorldOptions{}.withName("a")), b(WorldOptions{}.withName("b"));
  auto* seen = a.CreateObject("x")->AddComponent<CurrentWorldProbe>();
  a.Tick(0.02f);
  EXPECT_EQ(seen->current, &a);
  EXPECT_EQ(World::Current(), nullptr) << "no world stays current after its frame";
  World::Scope s(b);
  EXPECT_EQ(World::Current(), &b);
}

// A service that answers a scene load by making others (as an object the load spawns may, taking
// its own slot) moves the list of services under the walk; every one that was there still hears.
struct Spawning : WorldService {
  using WorldService::WorldService;
  int heard = 0;
  void sceneLoaded(const Scene&) override {
    ++heard;
    // Enough that the list must grow, whatever room it had.
    [this]<int... N>(std::integer_sequence<int, N...>) { (world().service<Slot<N>>(), ...); }
    (std::make_integer_sequence<int, 64>{});
  }
  template <int N>
  struct Slot : WorldService {
    using WorldService::WorldService;
  };
};
struct Listening : WorldService {
  using WorldService::WorldService;
  int heard = 0;
  void sceneLoaded(const Scene&) override { ++heard; }
};

TEST(Worlds, AServiceMadeWhileASceneLoadIsToldLeavesTheOthersToldToo) {
  TestData data;
  data.scene("s", R"({"objects": []})");
  World world(WorldOptions{}.withData(data.dir()));
  world.service<Spawning>();
  world.service<Listening>();
  ASSERT_TRUE(world.scenes().LoadScene("s"));
  world.Tick(0.02f);
  EXPECT_EQ(world.service<Spawning>().heard, 1);
  EXPECT_EQ(world.service<Listening>().heard, 1);
}

TEST(Random, RangesAndSeeds) {
  World a(WorldOptions{}.withSeed(7)), b(WorldOptions{}.withSeed(7));
  bool sawMin = false, sawTop = false;
  for (int i = 0; i < 2000; ++i) {
    // The two generators stay in step only because each draws once per pass; an extra draw from
    // one of them would shift the comparisons that follow.
    int v = a.random.Range(0, 3);
    EXPECT_EQ(v, b.random.Range(0, 3)) << "same seed, same numbers";
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3) << "the upper bound of an integer range is excluded";
    sawMin |= v == 0;
    sawTop |= v == 2;
  }
  EXPECT_TRUE(sawMin && sawTop);
  // An integer range whose bounds are equal gives that bound back instead of failing.
  EXPECT_EQ(a.random.Range(5, 5), 5);
  // Starting the low mark at 1 and the high mark at 0 lets the draws pull both towards the real
  // extremes.
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    float f = a.random.Range(0.0f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
    Vec2 c = a.random.insideUnitCircle();
    ASSERT_LE(c.sqrMagnitude(), 1.0f);
  }
  EXPECT_GE(lo, 0.0f);
  EXPECT_LE(hi, 1.0f);
  // With 20000 evenly spread draws about 20 should exceed 0.999, and the fixed seed gives the same
  // draws on each run.
  EXPECT_GT(hi, 0.999f);
}

}  // namespace
}  // namespace norvo::testing

namespace norvo::testing {

class QuitListener : public Component {
 public:
  // Stays false both when the hook is not called and when it is called before isQuitting is set,
  // so true proves the call and its order.
  bool quittingSeen = false;
  void OnApplicationQuit() override { quittingSeen = world().application.isQuitting; }
};
NORVO_COMPONENT(QuitListener, Component) {}

namespace {
TEST(Application, QuitMarksTheApplicationQuittingBeforeTellingComponents) {
  World world(WorldOptions{}.withName("app"));
  world.application.version = "1.2.3";
  auto* listener = world.CreateObject("Q")->AddComponent<QuitListener>();
  EXPECT_FALSE(world.application.isQuitting);
  world.Quit();
  EXPECT_TRUE(world.application.isQuitting);
  EXPECT_TRUE(listener->quittingSeen);
  EXPECT_EQ(world.application.version, "1.2.3");
}

// Quitting is news about the application, not a step of a component's life: a damageable
// thing waiting on an inactive root must know, or it reacts to the teardown as to a death.
TEST(Application, QuitReachesEveryLiveComponentActiveOrNot) {
  World world;
  auto listenerOn = [&](const char* name) { return world.CreateObject(name)->AddComponent<QuitListener>(); };
  QuitListener* active = listenerOn("Active");
  QuitListener* deactivated = listenerOn("Deactivated");
  deactivated->object().SetActive(false);
  // This object is inactive before its component is added, whereas Deactivated got its component
  // while still active.
  SceneObject* inactive = world.CreateObject("InactiveFromTheStart");
  inactive->SetActive(false);
  auto* neverWoken = inactive->AddComponent<QuitListener>();
  SceneObject* child = world.CreateObject("Child");
  // The child's own active state is left alone; it is inactive only through its parent, which is a
  // separate case from being switched off itself.
  child->transform().SetParent(&inactive->transform());
  auto* underInactive = child->AddComponent<QuitListener>();
  QuitListener* disabled = listenerOn("Disabled");
  disabled->SetEnabled(false);
  // Built with newObject and handed to the template library instead of being placed in the world
  // by CreateObject, so quitting must pass it by.
  auto tree = std::vector<std::shared_ptr<SceneObject>>{world.newObject("Template")};
  auto* inTemplate = tree.front()->AddComponent<QuitListener>();
  world.templates().Register("templates/quit", tree);
  world.Tick(0.02f);

  world.Quit();
  for (QuitListener* l : {active, deactivated, neverWoken, underInactive, disabled}) {
    SCOPED_TRACE(l->object().name);
    EXPECT_TRUE(l->quittingSeen);
  }
  EXPECT_FALSE(inTemplate->quittingSeen) << "a template is no live object";
}
}  // namespace
}  // namespace norvo::testing
