// The registry as code uses it: names come from the members themselves, uses that the registry
// does not back stop a world from starting, singletons, and finding components by type.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/reflect.h"
#include "platform/engine/template_library.h"
#include "probe.h"

namespace norvo::testing {
namespace {

// Never registered, so member names can be read from it, but using it as a component type is
// reported.
struct Holder {
  int counter = 0;
  void Count() {}
};

TEST(MemberNames, ComeFromTheCompilersSpellingOfTheMember) {
  // The name is known at compile time, so a wrong one stops the build before any test runs.
  static_assert(detail::MemberName<&Holder::counter>() == "counter");
  static_assert(detail::MemberName<&Probe::HitBy>() == "HitBy");
  // A cast, as needed to pick one overload, must leave no trace in the name.
  static_assert(detail::MemberName<static_cast<void (Probe::*)(int)>(&Probe::HitBy)>() == "HitBy");
  // What each compiler writes around the argument.
  EXPECT_EQ(detail::MemberNameIn("f() [with auto Member = &norvo::A<int>::b; std::string_view = x]"), "b");
  // The name is what follows the last "::" of the Member argument, up to the ";" or "]" that ends
  // it. Text without a Member argument gives an empty name.
  EXPECT_EQ(detail::MemberNameIn("f() [Member = &norvo::physics::Tuning::mass]"), "mass");
  EXPECT_EQ(detail::MemberNameIn("f() [with auto Other = 3]"), "");
}

// Registered as a component, but neither a singleton nor with Count() as a method.
class Unbacked : public Component {
 public:
  void Count() {}
};
NORVO_COMPONENT(Unbacked, Component) {}

class Lonely : public Component {};
NORVO_COMPONENT(Lonely, Component) { type.singleton(); }

class LonelierStill : public Lonely {};
// Not marked as a singleton itself. It takes that from Lonely, and the tests below ask for it by
// either type.
NORVO_COMPONENT(LonelierStill, Lonely) {}

TEST(RegistryUses, EachUnbackedUseIsNamed) {
  EXPECT_EQ(detail::TypeUseProblem<Probe>(), "");
  EXPECT_NE(detail::TypeUseProblem<Holder>().find("Holder, which is not a registered component type"),
            std::string::npos);
  EXPECT_EQ(detail::SingletonUseProblem<Lonely>(), "");
  EXPECT_EQ(detail::SingletonUseProblem<Unbacked>(),
            "World::Singleton<Unbacked>: Unbacked is not registered as a singleton");
  EXPECT_EQ(detail::MessageUseProblem<&Probe::HitBy>(), "");
  EXPECT_EQ(detail::MessageUseProblem<&Unbacked::Count>(),
            "the message Unbacked::Count is sent by member, but the method is not registered on Unbacked");
}

bool g_broken = false;
// The check is a function without arguments, so a global flag switches its answer. An empty string
// means there is no problem.
std::string BrokenWhenAsked() { return g_broken ? "SetSyncVar on Thing::hp, which is not registered" : ""; }

TEST(RegistryUses, AWorldDoesNotStartOnAnUnbackedUse) {
  // Recorded for the whole process, not for one world, so the flag has to be false again before
  // any further World is made, or that one would throw too.
  detail::RecordUse(&BrokenWhenAsked);
  g_broken = true;
  try {
    World world;
    // Reached only if the constructor did not throw.
    ADD_FAILURE() << "the world started";
  } catch (const std::logic_error& e) {
    EXPECT_NE(std::string(e.what()).find("SetSyncVar on Thing::hp, which is not registered"), std::string::npos);
  }
  g_broken = false;
  World world;  // and starts again once the code and the registry agree
}

TEST(Singletons, TheLastToWakeIsTheOneUntilItGoes) {
  World world;
  LogCapture log(world.log());
  EXPECT_EQ(world.Singleton<Lonely>(), nullptr);
  SceneObject* sleeper = world.CreateObject("Sleeper");
  // Switched off before the component is added, so its Awake does not run.
  sleeper->SetActive(false);
  sleeper->AddComponent<Lonely>();
  EXPECT_EQ(world.Singleton<Lonely>(), nullptr) << "one that never woke is not the one";

  Lonely* first = world.CreateObject("First")->AddComponent<Lonely>();
  EXPECT_EQ(world.Singleton<Lonely>(), first);
  // The first one is still alive. The newer takes its place with one warning, which names the
  // registered singleton type Lonely and not the derived class.
  LonelierStill* second = world.CreateObject("Second")->AddComponent<LonelierStill>();
  EXPECT_EQ(world.Singleton<Lonely>(), second) << "a derived type is one too";
  EXPECT_EQ(world.Singleton<LonelierStill>(), second);
  EXPECT_EQ(log.count(LogLevel::Warning, "A second Lonely woke in world \"world\"; the newest is the one from now on"),
            1);

  second->object().SetActive(false);
  EXPECT_EQ(world.Singleton<Lonely>(), second) << "inactive, but still there";
  world.Destroy(&second->object());
  // Destroy takes effect within the frame. After it the answer falls back to the earlier one that
  // still lives, so the world has to remember more than the newest.
  world.Tick(0.02f);
  EXPECT_EQ(world.Singleton<Lonely>(), first);
  EXPECT_EQ(world.Singleton<LonelierStill>(), nullptr);

  World other;
  EXPECT_EQ(other.Singleton<Lonely>(), nullptr) << "each world has its own";
}

TEST(FindByType, TheFirstInCreationOrderAmongTheTypeAndItsSubtypes) {
  World world;
  LonelierStill* derived = world.CreateObject("Derived")->AddComponent<LonelierStill>();
  SceneObject* hidden = world.CreateObject("Hidden");
  Lonely* inactive = hidden->AddComponent<Lonely>();
  // Unlike the sleeper above, this component woke before its object was switched off. Being
  // inactive now is enough to leave it out of a search by default.
  hidden->SetActive(false);
  Lonely* base = world.CreateObject("Base")->AddComponent<Lonely>();
  world.templates().Register("templates/unused", {world.newObject("Template")});
  // Puts a Lonely on the template itself, so it would turn up in the lists below if templates were
  // searched.
  world.templates().Load("templates/unused")->AddComponent<Lonely>();

  EXPECT_EQ(world.FindObjectOfType<Lonely>(), derived);
  // The order is that of creation, not of class: the derived component comes first because it was
  // made first.
  EXPECT_EQ(world.FindObjectsOfType<Lonely>(), (std::vector<Lonely*>{derived, base}));
  EXPECT_EQ(world.FindObjectsOfType<Lonely>(true), (std::vector<Lonely*>{derived, inactive, base}))
      << "templates are never found";
  EXPECT_EQ(world.FindObjectOfType<LonelierStill>(), derived);
  world.Destroy(&derived->object());
  world.Tick(0.02f);
  // The inactive one is older than base but is passed over.
  EXPECT_EQ(world.FindObjectOfType<Lonely>(), base);
  EXPECT_EQ(world.FindObjectOfType<LonelierStill>(), nullptr);
  // With inactive objects included, the oldest one left is Hidden's component, made before Base.
  EXPECT_EQ(world.FindObjectOfType<Component>(true), inactive) << "every component is a Component";
}

}  // namespace
}  // namespace norvo::testing
