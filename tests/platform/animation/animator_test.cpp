// Animators: parameters, transitions, animation events at normalised times and the IK pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/animation/animation_service.h"
#include "platform/animation/animator.h"
#include "platform/engine/data_file.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

// Records what the animator calls on its object.
class AnimProbe : public Component {
 public:
  std::vector<std::string> calls;       // "OnAction@<state>:<normalised time>" etc.
  std::vector<int> ikLayers;
  std::vector<std::string> ikStates;    // the layer-0 state seen during each IK call
  Quat chestRotation = Quat::Euler(0, 0, -30);

  // Three handlers with no argument, an int and a string, one for each form of event argument used
  // in the controllers below.
  void OnAction() { record("OnAction"); }
  void Hit(int power) { record("Hit" + std::to_string(power)); }
  void Say(std::string text) { record("Say:" + text); }
  // Notes the state before touching the bone, so a test can tell whether transitions were settled
  // by then. The bone is turned on each call, so two layers with an IK pass set the same rotation
  // twice.
  void OnAnimatorIK(int layer) override {
    ikLayers.push_back(layer);
    auto* a = GetComponent<Animator>();
    ikStates.push_back(a->GetCurrentAnimatorStateInfo(0).name);
    a->SetBoneLocalRotation("UpperChest", chestRotation);
  }

 private:
  // Stamps the call with the time the state has when the handler runs, not the time of the event.
  // An event at 0 is recorded as 0.25 if the frame that fired it advanced the state that far.
  void record(const std::string& what) {
    auto info = GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0);
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", info.normalizedTime);
    calls.push_back(what + "@" + info.name + ":" + t);
  }
};

NORVO_COMPONENT(AnimProbe, Component) {
  // Controllers name their event functions as text. Registering the methods lets the parser find
  // them and check the argument count; an unregistered name is reported as an error.
  type.methods<&Self::OnAction, &Self::Hit, &Self::Say>();
}

namespace {

class AnimatorTest : public ::testing::Test {
 protected:
  // Relies on world being declared above scope, since members are built in that order.
  AnimatorTest() : scope(world) {}

  // Registers `json` as controller `name` and puts an animator with it (and a probe) on a new object.
  Animator* make(const std::string& json, const std::string& name = "test") {
    DataContext ctx(world, name);
    // Registered before the animator is given the name, so the controller is known by then.
    world.service<AnimationService>().registerController(name, ParseAnimatorController(name, ValueOf(Json::parse(json)), ctx));
    SceneObject* o = world.CreateObject("Body");
    // The probe of the latest object replaces the one before, so a test that calls this repeatedly
    // can inspect only its last body.
    probe = o->AddComponent<AnimProbe>();
    auto* a = o->AddComponent<Animator>();
    a->controller = name;
    return a;
  }
  // A frame of 0.1 s advances Fire, which lasts 0.4 s, by 0.25 and Idle, which lasts 1 s, by 0.1.
  // The expected times below come from these steps.
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }

  World world;
  World::Scope scope;
  AnimProbe* probe = nullptr;
};

// The way to Fire needs the trigger and has no exit time, so it is taken at once; the way back has
// no condition and waits for the end of the state. The events of Fire are listed out of time
// order, yet the one at 0 is expected first.
constexpr const char* kGun = R"({
  "parameters": [{"name": "shoot", "type": "trigger"}, {"name": "shoot_type", "type": "int", "default": 2},
                 {"name": "Velocity", "type": "float", "default": 0.5}, {"name": "Aim", "type": "bool"}],
  "states": [
    {"name": "Idle", "duration": 1, "loop": true,
     "transitions": [{"to": "Fire", "conditions": [{"parameter": "shoot", "mode": "trigger"}]}]},
    {"name": "Fire", "duration": 0.4,
     "events": [{"time": 0.5, "function": "OnAction"}, {"time": 0, "function": "Hit", "argument": 7}],
     "transitions": [{"to": "Idle", "exitTime": 1}]}]
})";

TEST_F(AnimatorTest, ParametersKeepTheirTypeAndDefaults) {
  Animator* a = make(kGun);
  EXPECT_EQ(a->GetInteger("shoot_type"), 2);
  EXPECT_FLOAT_EQ(a->GetFloat("Velocity"), 0.5f);
  EXPECT_FALSE(a->GetBool("Aim"));
  a->SetInteger("shoot_type", 5);
  a->SetFloat("Velocity", 3.25f);
  a->SetBool("Aim", true);
  a->SetTrigger("shoot");
  EXPECT_EQ(a->GetInteger("shoot_type"), 5);
  EXPECT_FLOAT_EQ(a->GetFloat("Velocity"), 3.25f);
  EXPECT_TRUE(a->GetBool("Aim"));
  EXPECT_TRUE(a->GetBool("shoot"));
  a->ResetTrigger("shoot");
  EXPECT_FALSE(a->GetBool("shoot"));
  EXPECT_TRUE(a->HasParameter("Aim"));
  EXPECT_FALSE(a->HasParameter("Nope"));

  // Three refused writes give two lines: the repeated "Nope" is silent, and the second line is for
  // the int parameter set as a float, which keeps its 5.
  LogCapture log(world.log());
  a->SetFloat("Nope", 1);
  a->SetFloat("Nope", 2);
  a->SetFloat("shoot_type", 1);  // an int parameter
  EXPECT_EQ(a->GetInteger("shoot_type"), 5);
  ASSERT_EQ(log.lines().size(), 2u) << "one warning per name";
  EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(log.lines()[0].text.find("\"Nope\" does not exist"), std::string::npos) << log.lines()[0].text;

  // Rebinding drops the values set so far and goes back to the defaults of the controller, here
  // from 5 to 2.
  a->Rebind();
  EXPECT_EQ(a->GetInteger("shoot_type"), 2);
}

TEST_F(AnimatorTest, WithoutControllerEverythingIsQuiet) {
  LogCapture log(world.log());
  auto* a = world.CreateObject("Plain")->AddComponent<Animator>();
  a->SetTrigger("x");
  a->SetInteger("BodyState", 2);
  // Without a controller there are no parameters, so the 2 just set is not kept and the answer is
  // 0. Unlike a wrong name on a real controller, this logs nothing.
  EXPECT_EQ(a->GetInteger("BodyState"), 0);
  EXPECT_EQ(a->layerCount(), 0);
  frames(2);
  EXPECT_TRUE(log.lines().empty());
}

// One condition on the way from A to B: value is the threshold written into the controller, set is
// what the test gives the parameter. For a bool or trigger, a set of 0 means off or not fired.
struct ConditionCase {
  const char* type;
  const char* mode;
  float value;
  float set;
  bool fires;
};

TEST_F(AnimatorTest, ConditionModes) {
  // The pairs with 0.4 on both sides show that greater and less are strict: equality satisfies
  // neither.
  const ConditionCase cases[] = {
      {"float", "greater", 0.4f, 0.5f, true},  {"float", "greater", 0.4f, 0.4f, false},
      {"float", "less", 0.4f, 0.3f, true},     {"float", "less", 0.4f, 0.4f, false},
      {"int", "equals", 3, 3, true},           {"int", "equals", 3, 2, false},
      {"int", "notEqual", 3, 2, true},         {"int", "notEqual", 3, 3, false},
      {"int", "greater", 1, 2, true},          {"bool", "if", 0, 1, true},
      {"bool", "if", 0, 0, false},             {"bool", "ifnot", 0, 0, true},
      {"bool", "ifnot", 0, 1, false},          {"trigger", "trigger", 0, 1, true},
      {"trigger", "trigger", 0, 0, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A name per case, so that a new object does not pick up the controller of the case before.
    const std::string name = "case" + std::to_string(n++);
    // The threshold is written with six decimals, so 0.4 becomes 0.400000. It has to read back as
    // the same float that SetFloat receives, or the cases on the boundary would not compare equal.
    const std::string json = std::string(R"({"parameters": [{"name": "p", "type": ")") + c.type +
                             R"("}], "states": [{"name": "A", "transitions": [{"to": "B", "conditions": [
                             {"parameter": "p", "mode": ")" + c.mode + R"(", "value": )" +
                             std::to_string(c.value) + R"(}]}]}, {"name": "B"}]})";
    Animator* a = make(json, name);
    const std::string type = c.type;
    if (type == "float") a->SetFloat("p", c.set);
    else if (type == "int") a->SetInteger("p", static_cast<int>(c.set));
    else if (type == "bool") a->SetBool("p", c.set != 0);
    else if (c.set != 0) a->SetTrigger("p");
    // A has no exit time on its transition, so a single frame is enough to take it.
    frames(1);
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, c.fires ? "B" : "A") << c.type << " " << c.mode << " " << c.set;
  }
}

TEST_F(AnimatorTest, TriggerIsSpentByItsTransitionAndExitTimeReturns) {
  Animator* a = make(kGun);
  // Three frames without the trigger also show that Idle does not leave by itself.
  frames(3);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.3f, 1e-4f);

  a->SetTrigger("shoot");
  frames(1);
  auto info = a->GetCurrentAnimatorStateInfo(0);
  EXPECT_TRUE(info.IsName("Fire"));
  EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-4f) << "entered and advanced in the same frame";
  EXPECT_NEAR(info.length, 0.4f, 1e-5f);
  EXPECT_FALSE(a->GetBool("shoot")) << "the transition spent the trigger";

  frames(3);  // 1.0: exit time reached, the return happens on the next step
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Fire");
  frames(1);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");

  // A trigger nobody uses stays set; a reset one never fires.
  a->SetTrigger("shoot");
  a->ResetTrigger("shoot");
  frames(1);
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).name, "Idle");
}

TEST_F(AnimatorTest, SpeedScalesTime) {
  Animator* a = make(kGun);
  a->speed = 2;
  // 0.2 s at double speed is 0.4 of the one-second state. The reported length shrinks with the
  // speed as well, from 1 to 0.5.
  frames(2);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).length, 0.5f, 1e-5f);
  a->SetTrigger("shoot");
  frames(1);  // 0.1 s at double speed of a 0.4 s state
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, EventsFireAtTheirNormalisedTimesWithArguments) {
  Animator* a = make(kGun);
  a->SetTrigger("shoot");
  frames(1);  // Fire 0 -> 0.25: the event at 0 is due on entry
  ASSERT_EQ(probe->calls, (std::vector<std::string>{"Hit7@Fire:0.25"}));
  // The event at 0.5 is due in the frame that reaches 0.5 exactly, so the end of a frame's span
  // belongs to it. The start must not, or the next frame would fire the event again.
  frames(1);  // 0.25 -> 0.5
  ASSERT_EQ(probe->calls.size(), 2u);
  EXPECT_EQ(probe->calls[1], "OnAction@Fire:0.50");
  frames(3);  // past the end of a state that does not loop: nothing more
  EXPECT_EQ(probe->calls.size(), 2u);

  // Each entry of the state plays its events again.
  a->SetTrigger("shoot");
  // Enters Fire once more and runs to 0.75, past both events, which makes four calls in total.
  frames(3);
  EXPECT_EQ(probe->calls.size(), 4u);
}

TEST_F(AnimatorTest, LoopingStateFiresEachCycleEvenOnALongFrame) {
  Animator* a = make(R"({"states": [{"name": "Walk", "duration": 0.25, "loop": true,
      "events": [{"time": 0.25, "function": "Say", "argument": "left"},
                 {"time": 0.75, "function": "Say", "argument": "right"}]}]})");
  // The events fall at 0.25, 0.75, 1.25 and 1.75 on the running time, which goes on counting past
  // 1 in a looping state.
  frames(5);  // 0.5 s = two cycles
  EXPECT_EQ(probe->calls.size(), 4u);
  probe->calls.clear();
  // The span from 2.0 to 3.2 holds 2.25 and 2.75, while 3.25 is not reached yet. An event check
  // that looked only at the fraction of the cycle, 0.0 to 0.2, would miss both.
  frames(1, 0.3f);  // one frame of 1.2 cycles: 2.0 -> 3.2
  ASSERT_EQ(probe->calls.size(), 2u);
  EXPECT_EQ(probe->calls[0].substr(0, 9), "Say:left@");
  EXPECT_EQ(probe->calls[1].substr(0, 10), "Say:right@");
  EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 3.2f, 1e-3f);
}

TEST_F(AnimatorTest, IkPassRunsAfterTheStateUpdateAndTurnsBones) {
  // Layer 0 has no IK pass, so the calls expected are for 1 and 2. The transition sits in layer 2,
  // the last one.
  Animator* a = make(R"({"parameters": [{"name": "go", "type": "trigger"}],
    "layers": [
      {"name": "Lower", "states": [{"name": "Stand"}]},
      {"name": "Upper", "ikPass": true, "states": [{"name": "Rest"}]},
      {"name": "Base", "ikPass": true, "states": [{"name": "A", "transitions": [
          {"to": "B", "conditions": [{"parameter": "go", "mode": "trigger"}]}]}, {"name": "B"}]}]})");
  SceneObject* chest = world.CreateObject("UpperChest");
  // Hanging the chest below the animator is what makes it findable: a bone that is not listed is
  // looked up by name among the descendants.
  chest->transform().SetParent(&a->transform());
  a->SetTrigger("go");
  frames(1);
  EXPECT_EQ(probe->ikLayers, (std::vector<int>{1, 2}));
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(2).name, "B");
  EXPECT_LT(Angle(chest->transform().localRotation(), probe->chestRotation), 0.01f);

  // A disabled component gets no IK call; a bone listed in data wins over a descendant's name.
  probe->SetEnabled(false);
  // The count stays at the two calls of the first frame.
  frames(1);
  EXPECT_EQ(probe->ikLayers.size(), 2u);
  SceneObject* spine = world.CreateObject("Spine_03");
  // The listed name is that of the bone, and the transform behind it may be called something else,
  // here "Spine_03".
  a->bones.push_back({"UpperChest", Ref<Transform>(&spine->transform())});
  probe->SetEnabled(true);
  probe->chestRotation = Quat::Euler(10, 0, 0);
  frames(1);
  EXPECT_LT(Angle(spine->transform().localRotation(), probe->chestRotation), 0.01f);
  // The chest keeps its earlier turn of -30 degrees about another axis, so it was not turned
  // together with the spine.
  EXPECT_GT(Angle(chest->transform().localRotation(), probe->chestRotation), 1.0f);
}

TEST_F(AnimatorTest, IkSeesTheStateChosenThisFrame) {
  // States given directly, without a list of layers, make up layer 0, and here the IK flag stands
  // beside them.
  Animator* a = make(R"({"parameters": [{"name": "go", "type": "trigger"}], "ikPass": true,
      "states": [{"name": "A", "transitions": [{"to": "B", "conditions": [{"parameter": "go", "mode": "trigger"}]}]},
                 {"name": "B"}]})");
  a->SetTrigger("go");
  frames(1);
  EXPECT_EQ(probe->ikStates, (std::vector<std::string>{"B"}));
}

TEST_F(AnimatorTest, CopiesStartFromTheDefaults) {
  Animator* a = make(kGun);
  a->SetTrigger("shoot");
  a->SetInteger("shoot_type", 9);
  frames(1);
  // The original is in Fire with shoot_type 9 at this point. The copy takes over the name of the
  // controller but none of that running state, so it begins in Idle with 2.
  SceneObject* copy = world.Instantiate(a->object());
  auto* b = copy->GetComponent<Animator>();
  EXPECT_EQ(b->controller, "test");
  EXPECT_EQ(b->GetInteger("shoot_type"), 2);
  EXPECT_EQ(b->GetCurrentAnimatorStateInfo(0).name, "Idle");
  // Play reports whether the state exists, and an unknown name returns false. The last check shows
  // that moving the copy leaves the original at 0.25.
  EXPECT_TRUE(b->Play("Fire", 0, 0.5f));
  EXPECT_FALSE(b->Play("Nope"));
  EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
}

TEST_F(AnimatorTest, ControllerFilesAndTheirErrors) {
  // The process ID keeps test runs at the same time out of each other's folder. Controllers are
  // looked up by name as .json files under "animation" in the data folder.
  const auto dir = std::filesystem::temp_directory_path() / ("norvo_anim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "animation");
  // The stream is a temporary that closes at the end of the statement, so the file is complete
  // before a world reads it. The note inside the text shows that controller files may hold
  // comments.
  std::ofstream(dir / "animation" / "door.json") << R"({
    // doors open and close
    "parameters": [{"name": "IsOpen", "type": "bool"}],
    "states": [{"name": "Closed", "transitions": [{"to": "Open", "conditions": [{"parameter": "IsOpen", "mode": "if"}]}]},
               {"name": "Open"}]})";
  std::ofstream(dir / "animation" / "broken.json")
      << R"({"states": [{"name": "A", "transitions": [{"to": "Nowhere"}]}]})";
  std::ofstream(dir / "animation" / "badmode.json")
      << R"({"parameters": [{"name": "f", "type": "float"}],
             "states": [{"name": "A", "transitions": [{"to": "A", "conditions": [{"parameter": "f", "mode": "if"}]}]}]})";
  std::ofstream(dir / "animation" / "typo.json")
      << R"({"states": [{"name": "A", "events": [{"time": 0.5, "function": "OnActoin"}]}]})";
  {
    // The block ends this world before its data folder is deleted below.
    WorldOptions options;
    options.name = "files";
    options.dataDir = dir.string();
    World w(options);
    World::Scope s(w);
    LogCapture log(w.log());
    auto* door = w.CreateObject("Door")->AddComponent<Animator>();
    // Giving the name is enough to use the parameters straight away: SetBool works before the
    // first tick, and that tick then takes the transition.
    door->controller = "door";
    door->SetBool("IsOpen", true);
    w.Tick(0.1f);
    EXPECT_EQ(door->GetCurrentAnimatorStateInfo(0).name, "Open");

    struct Bad { const char* name; const char* expect; };
    // Errors inside a file give the place of the fault as a path, such as the target of the first
    // transition of the first state. A name with a folder in it is refused as a name, with a
    // different message from a file that cannot be read.
    for (const Bad& b : {Bad{"broken", "/states/0/transitions/0/to"}, Bad{"badmode", "needs a bool parameter"},
                         Bad{"typo", "typo.json: /states/0/events/0/function: no component has a method \"OnActoin\" "
                                     "taking 0 argument(s)"},
                         Bad{"missing", "cannot be read"}, Bad{"../door", "not a controller name"}}) {
      auto* a = w.CreateObject(b.name)->AddComponent<Animator>();
      a->controller = b.name;
      EXPECT_FALSE(a->hasController()) << b.name;
      bool found = false;
      // The capture also holds the lines of earlier cases, so the expected text is searched for
      // among the errors instead of comparing the whole log.
      for (const auto& line : log.lines()) found |= line.level == LogLevel::Error && line.text.find(b.expect) != std::string::npos;
      EXPECT_TRUE(found) << b.name << ": expected an error with " << b.expect;
    }
    // The animators left without a controller share this frame with the door, and none of them may
    // stop it.
    w.Tick(0.1f);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace norvo
