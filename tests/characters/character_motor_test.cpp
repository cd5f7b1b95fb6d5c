// The character motor on a real capsule: speeds, gravity, jumping, remote ground probes,
// ladders, moving platforms and the messages it sends.
#include <gtest/gtest.h>

#include <cmath>

#include "../support/test_data.h"
#include "characters/character_motor.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo::testing {

// Records the motor's messages; also moves its object each physics step when `velocity` is set.
class MotorListener : public Component {
 public:
  std::vector<std::string> heard;
  // In units a second. The hero's stays zero, so its listener records without interfering with the
  // motor, while the platform test sets one to make the platform move.
  Vec3 velocity;
  void OnLand() { heard.push_back("OnLand"); }
  void OnFall() { heard.push_back("OnFall"); }
  void OnJump() { heard.push_back("OnJump"); }
  void OnExternalVelocity() { heard.push_back("OnExternalVelocity"); }
  void FixedUpdate() override {
    if (velocity != Vec3::zero()) transform().setPosition(transform().position() + velocity * world().time.deltaTime);
  }
};
// Registration lets the level name the component by its type and lets messages find the handlers
// by name. A handler left out of this list would not be heard.
NORVO_COMPONENT(MotorListener, Component) {
  type.fields<&Self::velocity>()
      .methods<&Self::OnLand, &Self::OnFall, &Self::OnJump, &Self::OnExternalVelocity>();
}

namespace {

const char* kLevel = R"({"objects": [
  {"name": "Floor", "layer": 8, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [60, 1, 60]}]},
  {"name": "Platform", "layer": 8, "position": [20, 0.5, 0],
   "components": [{"type": "BoxCollider", "size": [4, 1, 4]}, {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
                  {"type": "MotorListener"}]},
  {"name": "Step", "layer": 8, "position": [0, 0.125, -10], "scale": [4, 0.25, 1], "components": [{"type": "BoxCollider"}]},
  {"name": "Hero", "position": [0, 0.05, 0], "components": [
    {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0], "stepOffset": 0.3},
    {"type": "CharacterMotor"}, {"type": "MotorListener"}]}
]})";

struct Motor : ::testing::Test {
  Motor() {
    data.scene("level", kLevel);
    // The world reads the level from the data directory, so the scene has to be written first.
    world = std::make_unique<World>(WorldOptions{}.withData(data.dir()));
    EXPECT_TRUE(world->scenes().LoadScene("level"));
    hero = world->Find("Hero");
    motor = hero->GetComponent<CharacterMotor>();
    listener = hero->GetComponent<MotorListener>();
    steps(10);  // settle on the floor
  }
  // One step is 0.02 s, so 50 steps make a second.
  void steps(int n) {
    for (int i = 0; i < n; ++i) world->Tick(0.02f);
  }
  // The velocity is cleared as well, or the speed of an earlier walk or fall would carry on from
  // the new place.
  void place(Vec3 p) {
    hero->transform().setPosition(p);
    motor->movement.velocity = Vec3::zero();
  }
  TestData data;
  std::unique_ptr<World> world;
  // These three pointers are owned by the world and stay valid only while it keeps the objects.
  SceneObject* hero;
  CharacterMotor* motor;
  MotorListener* listener;
};

TEST_F(Motor, StandsOnTheFloor) {
  EXPECT_TRUE(motor->IsGrounded());
  EXPECT_NEAR(hero->transform().position().y, 0, 0.1);
  EXPECT_NEAR(motor->groundNormal.y, 1, 1e-3);
}

struct Speed {
  Vec3 direction;
  float boost, backwards, expected;
};
class MotorSpeeds : public Motor, public ::testing::WithParamInterface<Speed> {};

// Only the direction counts, not its length: half a unit forward still gives 5, and a zero vector
// gives 0. Boost does not act evenly, since 2 gives 40 forwards but 10 sideways, and the backwards
// limit replaces the forward speed behind the character.
TEST_P(MotorSpeeds, DesiredSpeedFollowsTheSpeedEllipse) {
  motor->boostMults = GetParam().boost;
  motor->maxBackwardsSpeed = GetParam().backwards;
  EXPECT_NEAR(motor->MaxSpeedInDirection(GetParam().direction), GetParam().expected, 1e-3);
}
INSTANTIATE_TEST_SUITE_P(Characters, MotorSpeeds,
                         ::testing::Values(Speed{{0, 0, 1}, 1, 5, 5}, Speed{{0, 0, 1}, 2, 5, 40},
                                           Speed{{1, 0, 0}, 2, 5, 10}, Speed{{0, 0, -1}, 1, 3, 3},
                                           Speed{{0, 0, 0}, 1, 5, 0}, Speed{{0, 0, 0.5f}, 1, 5, 5}));

TEST_F(Motor, WalksForwardAtTheDesiredSpeed) {
  motor->inputMoveDirection = hero->transform().forward();
  // Two seconds at 5 would cover 10. The first four steps run at 3.1, 3.7, 4.3 and 4.9, which is
  // 4.0 short in sum, and 4.0 times 0.02 s is the missing 0.08.
  steps(100);
  EXPECT_NEAR(motor->movement.velocity.z, 5, 0.05);
  // From rest the quick-turn rule takes half the speed at once (2.5), then 30/s² adds 0.6 a step.
  EXPECT_NEAR(hero->transform().position().z, 9.92, 0.05);
  EXPECT_TRUE(motor->IsGrounded());
}

TEST_F(Motor, ClimbsAStepLowerThanTheStepOffset) {
  place({0, 0.05f, -8});
  hero->transform().setRotation(Quat::Euler(0, 180, 0));
  steps(5);
  motor->inputMoveDirection = hero->transform().forward() * 0.6f;
  float top = 0;
  // The peak is kept step by step because the hero can come down again past the far edge before
  // the loop ends.
  for (int i = 0; i < 60; ++i) {
    steps(1);
    top = std::max(top, hero->transform().position().y);
  }
  EXPECT_GT(top, 0.24f);
  // The step's front face is at -9.5, so a hero stopped by it could not get its centre this far.
  EXPECT_LT(hero->transform().position().z, -9.6f);
}

TEST_F(Motor, FallingAcceleratesAtTwiceGravityUpToTheCap) {
  place({0, 40, 0});
  steps(2);  // leaves the ground
  float before = motor->movement.velocity.y;
  // Ten steps are 0.2 s, and 0.2 times 20 gives the change of 4 in speed. The start value is read
  // in the air, so the moment of leaving the ground does not count.
  steps(10);
  EXPECT_NEAR(motor->movement.velocity.y - before, -20 * 0.2f, 0.05) << "20 per second squared";
  // Full speed needs one second from rest, and 72 steps are 1.44 s. The fall is then about 19 of
  // the 40 units, so the floor is still far below.
  steps(60);
  EXPECT_NEAR(motor->movement.velocity.y, -20, 1e-3) << "never faster than 20 downwards";
  EXPECT_FALSE(motor->IsGrounded());
  EXPECT_EQ(listener->heard.back(), "OnFall");
}

TEST_F(Motor, JumpStartsAtRootThirtyTwo) {
  motor->inputJump = true;
  steps(1);
  // About 5.66, the speed that rises 0.8 against a pull of 20. The tolerance allows for what the
  // first step may already have taken off.
  EXPECT_NEAR(motor->movement.velocity.y, std::sqrt(32.0f), 0.25);
  EXPECT_TRUE(motor->IsJumping());
  EXPECT_FALSE(motor->IsGrounded());
  ASSERT_FALSE(listener->heard.empty());
  EXPECT_EQ(listener->heard.back(), "OnJump");
  motor->inputJump = false;
  // At a pull of 20 the flight takes about 0.57 s, so two seconds are plenty to land.
  steps(100);
  EXPECT_TRUE(motor->IsGrounded());
  EXPECT_FALSE(motor->IsJumping());
  EXPECT_EQ(listener->heard.back(), "OnLand");
}

// A press held from shortly before landing is honoured; one held too long is not.
struct Press {
  // Five steps are 0.1 s, inside the limit of 0.2 s; twelve are 0.24 s, just outside it.
  int stepsBeforeLanding;
  bool jumps;
};
class JumpPress : public Motor, public ::testing::WithParamInterface<Press> {};

TEST_P(JumpPress, HonouredWithinAFifthOfASecondOfLanding) {
  // Fall from 1.8: at twice gravity the landing takes ~0.3 s (15 steps).
  place({0, 1.8f, 0});
  // Measured in a second world that makes the same fall, so the moment of the press follows the
  // real landing if gravity or the capsule changes.
  int landing = 0;
  {
    World probeWorld(WorldOptions{}.withData(data.dir()));
    ASSERT_TRUE(probeWorld.scenes().LoadScene("level"));
    SceneObject* h = probeWorld.Find("Hero");
    auto* m = h->GetComponent<CharacterMotor>();
    for (int i = 0; i < 10; ++i) probeWorld.Tick(0.02f);
    h->transform().setPosition({0, 1.8f, 0});
    m->movement.velocity = Vec3::zero();
    // Right after the move the motor still reports the ground it stood on, so one step has to pass
    // first or the loop would end at once. The test's own world makes the same extra step below.
    probeWorld.Tick(0.02f);
    while (!m->IsGrounded() && landing < 200) {
      probeWorld.Tick(0.02f);
      ++landing;
    }
  }
  // Otherwise there would be no steps left before the press, and it would come at the wrong
  // distance from landing.
  ASSERT_GT(landing, GetParam().stepsBeforeLanding);
  steps(1);
  steps(landing - GetParam().stepsBeforeLanding);
  motor->inputJump = true;
  // Only messages from the press onwards count. The search covers the whole list because other
  // messages may follow the jump.
  listener->heard.clear();
  steps(GetParam().stepsBeforeLanding + 3);
  bool jumped = std::find(listener->heard.begin(), listener->heard.end(), "OnJump") != listener->heard.end();
  EXPECT_EQ(jumped, GetParam().jumps);
}
INSTANTIATE_TEST_SUITE_P(Characters, JumpPress, ::testing::Values(Press{5, true}, Press{12, false}));

TEST_F(Motor, ARemoteCopyProbesTheGround) {
  // A disabled motor stands for a character that another machine moves: it still looks for ground
  // but leaves the position alone.
  motor->isEnabled = false;
  steps(1);
  EXPECT_TRUE(motor->IsGrounded()) << "standing on layer 8";
  Vec3 before = hero->transform().position();
  place({0, 5, 0});
  steps(5);
  EXPECT_FALSE(motor->IsGrounded());
  EXPECT_EQ(hero->transform().position().y, 5) << "the motor does not move a remote copy";
  (void)before;
  // The floor is on layer 8, so with another layer set the hero stands on it and still finds no
  // ground.
  motor->layerMask = 3;
  place({0, 0.05f, 0});
  steps(1);
  EXPECT_FALSE(motor->IsGrounded()) << "only the configured layer counts";
}

TEST_F(Motor, OnALadderTheCharacterNeitherFallsNorBacksOff) {
  place({0, 3, 0});
  steps(1);
  // Read after the step that takes the hero off the ground, as that step may already have lowered
  // it.
  Vec3 start = hero->transform().position();
  motor->inputMoveDirection = -hero->transform().forward();
  // In this half second a free fall would drop about 2.5, far outside the tolerance of 0.05.
  for (int i = 0; i < 25; ++i) {
    motor->climb = true;
    steps(1);
  }
  Vec3 end = hero->transform().position();
  EXPECT_NEAR(end.y, start.y, 0.05) << "no gravity while climbing";
  EXPECT_NEAR(end.z, start.z, 0.05) << "no backing off in mid-air";
  motor->Climb(2);
  // No step runs in between, so Climb moves the character at once.
  EXPECT_GT(hero->transform().position().y, end.y);
}

TEST_F(Motor, AMovingPlatformCarriesTheCharacter) {
  // Just above the platform's top at 1; the ten steps let the hero settle before the platform
  // starts to move.
  place({20, 1.05f, 0});
  steps(10);
  ASSERT_TRUE(motor->IsGrounded());
  SceneObject* platform = world->Find("Platform");
  platform->GetComponent<MotorListener>()->velocity = {2, 0, 0};
  float startX = hero->transform().position().x;
  steps(50);  // one second
  // The hero has no input of its own, so the 2 units come from riding for one second at 2 a
  // second.
  EXPECT_NEAR(hero->transform().position().x - startX, 2, 0.2);
  EXPECT_EQ(motor->movingPlatform.activePlatform.get(), &platform->transform());
  EXPECT_NEAR(motor->movingPlatform.platformVelocity.x, 2, 0.05);
}

TEST_F(Motor, ExternalVelocityNeedsAReceiver) {
  LogCapture capture(world->log());
  // The message is sent during the call, so the listener has it before any step runs.
  motor->SetVelocitys({0, 3, 0});
  EXPECT_FALSE(motor->IsGrounded());
  EXPECT_EQ(listener->heard.back(), "OnExternalVelocity");
  world->Destroy(listener);
  // Gives the removal a step to take effect. The listener pointer must not be used after this.
  steps(1);
  motor->SetVelocitys({0, 3, 0});
  // The capture also covers the first call, so a count of one shows that no error was logged while
  // the listener was there.
  EXPECT_EQ(capture.count(LogLevel::Error, "SendMessage OnExternalVelocity has no receiver!"), 1);
}

TEST_F(Motor, TheBodyStatePresetShapesTheCapsule) {
  // The new preset is reached as index 1, so the motor already holds one at index 0.
  motor->MotorPreset.push_back({{0, 0.6f, 0}, 1.2f, 0.35f, {0, 1, 0}});
  motor->MovementIndex = 1;
  steps(1);
  EXPECT_FLOAT_EQ(motor->controller->height, 1.2f);
  EXPECT_FLOAT_EQ(motor->controller->radius, 0.35f);
  motor->MovementIndex = 7;  // no such preset: the capsule stays
  steps(1);
  EXPECT_FLOAT_EQ(motor->controller->height, 1.2f);
}

}  // namespace
}  // namespace norvo::testing
