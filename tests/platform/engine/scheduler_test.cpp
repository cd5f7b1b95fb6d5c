// Timers by method name and timed sequences.
#include <gtest/gtest.h>

#include "platform/engine/reflect.h"
#include "platform/engine/scheduler.h"
#include "probe.h"

namespace norvo::testing {

// Runs scripted routines and counts how far they got.
class Sequencer : public Component {
 public:
  // Each entry pairs a name with the frame it was marked in, such as "half@11", so one comparison
  // checks order and timing together.
  std::vector<std::string> steps;
  bool flag = false;
  void mark(const std::string& s) { steps.push_back(s + "@" + std::to_string(world().time.frameCount)); }

  Routine Seconds() {
    mark("begin");
    co_await WaitSeconds{0.5f};
    mark("half");
    co_await NextFrame{};
    mark("next");
  }
  Routine EndAndFixed() {
    co_await EndOfFrame{};
    mark("end");
    co_await NextFixedStep{};
    mark("fixed");
  }
  Routine Until() {
    co_await WaitUntil{[this] { return flag; }};
    mark("flag");
  }
  Routine Child() {
    mark("child");
    co_await NextFrame{};
    mark("child-done");
  }
  Routine Parent() {
    co_await Child();
    mark("parent");
  }
  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      mark("tick");
    }
  }
  void Ping() {
    mark("ping");
    // The journal is kept outside the component, so a test can still count calls after the
    // component is destroyed, when its own steps can no longer be read.
    Journal().push_back("ping");
  }
  void Pong() { mark("pong"); }  // not registered: code reaches it by member only
};

NORVO_COMPONENT(Sequencer, Component) { type.methods<&Self::Ping>(); }

// Counts physics steps and, from the hook named, starts a routine that waits for two of them.
class StepWaiter : public Component {
 public:
  std::string from;    // "FixedUpdate" or "Update"
  int steps = 0;
  int passed = -1;     // steps counted while the routine waited
  void FixedUpdate() override {
    ++steps;
    if (from == "FixedUpdate") startOnce();
  }
  void Update() override {
    if (from == "Update") startOnce();
  }
  // The hooks run again and again, so the flag lets only the first call start a routine; a later
  // one would overwrite passed.
  void startOnce() {
    if (started) return;
    started = true;
    StartCoroutine(TwoSteps());
  }
  Routine TwoSteps() {
    // FixedUpdate raises steps before it starts the routine, so the step in progress is already
    // counted in before. Started in step 1, before is 1, the waits end after steps 2 and 3, and
    // passed is 3 - 1 = 2.
    const int before = steps;
    co_await NextFixedStep{};
    co_await NextFixedStep{};
    passed = steps - before;
  }
  bool started = false;
};
NORVO_COMPONENT(StepWaiter, Component) {}

namespace {

struct Scheduling : ::testing::Test {
  Scheduling() {
    world.time.fixedDeltaTime = 0.1f;
    seq = world.CreateObject("Seq")->AddComponent<Sequencer>();
    world.Tick(0.0f);  // frame 1: Start
  }
  void frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) world.Tick(dt);
  }
  World world;
  Sequencer* seq;
};

TEST_F(Scheduling, WaitsCountScaledGameTime) {
  seq->StartCoroutine(seq->Seconds());
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin@1"})) << "runs at once up to its first wait";
  world.time.timeScale = 0.5f;
  // Half speed turns each 0.1 s frame into 0.05 s, so nine frames fall short of the 0.5 s wait.
  // The tenth is frame 11 because the constructor has already used frame 1.
  frames(9);  // 0.45 s of game time
  EXPECT_EQ(seq->steps.size(), 1u);
  frames(1);  // 0.5 s reached in frame 11
  frames(1);
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"begin@1", "half@11", "next@12"}));
  EXPECT_EQ(world.scheduler().activeRoutines(), 0u);
}

TEST_F(Scheduling, EndOfFrameConditionsAndPhysicsSteps) {
  seq->StartCoroutine(seq->EndAndFixed());
  seq->StartCoroutine(seq->Until());
  // By the time EndOfFrame resumes, the physics part of frame 2 is over, so the step wait begun
  // there can end no earlier than frame 3.
  frames(1);
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"end@2"}));
  frames(1);
  EXPECT_EQ(seq->steps.back(), "fixed@3");
  seq->flag = true;
  frames(1);
  EXPECT_EQ(seq->steps.back(), "flag@4");
}

// A wait for the next physics step begun inside a step resumes after the following one, so
// "two physics steps" are two wherever the routine started.
TEST(PhysicsStepWaits, TwoStepsAreTwoStepsWhereverTheRoutineStarted) {
  for (const char* from : {"FixedUpdate", "Update"}) {
    for (float frame : {0.02f, 0.05f}) {  // one step a frame, and two or three
      SCOPED_TRACE(std::string(from) + ", frames of " + std::to_string(frame) + " s");
      World world;
      auto* waiter = world.CreateObject("W")->AddComponent<StepWaiter>();
      waiter->from = from;
      for (int i = 0; i < 10; ++i) world.Tick(frame);
      EXPECT_EQ(waiter->passed, 2);
    }
  }
}

TEST_F(Scheduling, AnAwaitedRoutineFinishesBeforeItsCallerGoesOn) {
  // Child runs up to its first wait inside the start call, hence frame 1. When it ends in frame 2,
  // Parent goes on in that same frame, so awaiting a routine costs no extra frame.
  seq->StartCoroutine(seq->Parent());
  frames(2);
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"child@1", "child-done@2", "parent@2"}));
}

TEST_F(Scheduling, RoutinesStopWithTheirObject) {
  seq->StartCoroutine(seq->Forever());
  frames(2);
  EXPECT_EQ(seq->steps.size(), 2u);
  seq->object().SetActive(false);
  frames(2);
  EXPECT_EQ(seq->steps.size(), 2u) << "deactivation stops routines";
  EXPECT_EQ(world.scheduler().activeRoutines(), 0u);
  // Reactivating does not revive the earlier routine: only the new one ticks in the next frame,
  // taking the count from 2 to 3. A revived one would make it 4.
  seq->object().SetActive(true);
  RoutineId id = seq->StartCoroutine(seq->Forever());
  frames(1);
  seq->StopCoroutine(id);
  frames(1);
  EXPECT_EQ(seq->steps.size(), 3u);
  seq->StartCoroutine(seq->Forever());
  world.Destroy(&seq->object());
  frames(2);
  EXPECT_EQ(world.scheduler().activeRoutines(), 0u);
}

TEST_F(Scheduling, StartingOnAnInactiveObjectIsRefused) {
  LogCapture capture(world.log());
  seq->object().SetActive(false);
  EXPECT_EQ(seq->StartCoroutine(seq->Forever()), 0u);
  EXPECT_EQ(capture.count(LogLevel::Error, "Coroutine couldn't be started because the object \"Seq\" is inactive"), 1);
}

TEST_F(Scheduling, TimersByMethodName) {
  seq->Invoke("Ping", 0.25f);
  // The frames after the constructor reach 0.1, 0.2 and so on, and a timer fires in the first
  // frame that reaches its time: 0.25 in frame 4, then 0.5 and 0.7 in frames 6 and 8.
  seq->InvokeRepeating("Ping", 0.5f, 0.2f);
  EXPECT_TRUE(seq->IsInvoking("Ping"));
  frames(3);  // t = 0.3
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"ping@4"}));
  frames(2);  // 0.5: repeating begins
  frames(2);  // 0.7
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"ping@4", "ping@6", "ping@8"}));
  seq->CancelInvoke("Ping");
  EXPECT_FALSE(seq->IsInvoking("Ping"));
  frames(5);
  EXPECT_EQ(seq->steps.size(), 3u);

  LogCapture capture(world.log());
  seq->Invoke("Missing", 0);
  frames(1);
  EXPECT_EQ(capture.count(LogLevel::Error, "Trying to Invoke method: Sequencer.Missing couldn't be called."), 1);
}

TEST_F(Scheduling, TimersByMemberCallItDirectlyAndAnswerToItsName) {
  seq->Invoke<&Sequencer::Pong>(0.25f);
  seq->InvokeRepeating<&Sequencer::Ping>(0.1f, 0.2f);
  EXPECT_TRUE(seq->IsInvoking<&Sequencer::Pong>());
  EXPECT_TRUE(seq->IsInvoking("Ping")) << "one timer by either name";
  frames(3);  // t = 0.3
  EXPECT_EQ(seq->steps, (std::vector<std::string>{"ping@2", "pong@4", "ping@4"}));
  EXPECT_FALSE(seq->IsInvoking<&Sequencer::Pong>());
  // Cancelling by text also removes a timer that was started by member pointer, so no further ping
  // follows.
  seq->CancelInvoke("Ping");
  frames(3);
  EXPECT_EQ(seq->steps.size(), 3u);

  LogCapture capture(world.log());
  Probe* probe = seq->object().AddComponent<Probe>();
  // A member of Sequencer cannot be called on a Probe, even one on the same object. The refusal is
  // logged during the call itself, before another frame, and leaves no timer behind.
  probe->Invoke<&Sequencer::Pong>(0);
  EXPECT_EQ(capture.count(LogLevel::Error, "Trying to Invoke method: Probe.Pong couldn't be called: it is a method of "
                                           "another class."),
            1);
  EXPECT_FALSE(probe->IsInvoking("Pong"));
}

TEST_F(Scheduling, TimersStopWhenTheirComponentIsDestroyed) {
  seq->InvokeRepeating("Ping", 0, 0.1f);
  frames(2);
  // Starts the count afresh once the timer is running: two frames give two pings, and the frame
  // that ends in the destruction gives the third.
  Journal().clear();
  frames(2);
  EXPECT_EQ(Journal().size(), 2u);
  world.Destroy(seq);
  frames(3);
  EXPECT_EQ(Journal().size(), 3u) << "it still fires in the frame whose end destroys it, then never";
}

}  // namespace
}  // namespace norvo::testing
