// The character capsule: sliding, steps, slopes, ceilings and what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_scene.h"

namespace norvo::physics {
namespace {

// Drives a capsule through MoveCharacter and checks where it stops, which flags it reports and
// which colliders it hit. The fixture first drops the capsule onto a floor, so a test begins with
// a grounded character. Flags and hits describe the latest move only, so what is read after Walk
// belongs to its last iteration. Most expected positions are a surface coordinate less the radius
// less kSkin, the gap the capsule keeps; for a wall face at x = 3 and radius 0.5 that is 2.42.
constexpr float kSkin = 0.08f;

// The collider gets no body, which makes it static. Size is the full extent, so height 1 centred
// at y = -0.5 has its top at 0.
ColliderId StaticBox(PhysicsScene& s, Vec3 position, Vec3 size, bool trigger = false) {
  ColliderDesc d;
  d.shape = Shape::Box(size);
  d.pose.position = position;
  d.isTrigger = trigger;
  return s.CreateCollider(d);
}

// A floor with its top at y = 0 and a standing capsule (radius 0.5, height 2) at the origin.
class CharacterFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    floor = StaticBox(scene, {0, -0.5f, 0}, {60, 1, 60});
    CharacterSettings s;
    s.position = {0, 0.3f, 0};
    // With the centre 1 above the position and a height of 2, the position is the capsule's lowest
    // point.
    s.center = {0, 1, 0};
    s.skinWidth = kSkin;
    character = scene.CreateCharacter(s);
    // The move asks for 1 but only 0.3 is free, so it ends in contact and fills the flags and hits
    // the tests read.
    scene.MoveCharacter(character, {0, -1, 0});
  }
  Vec3 position() const { return scene.GetCharacterSettings(character)->position; }
  // What a motor does while grounded: the horizontal velocity plus a push down to stay on.
  void Walk(Vec3 velocity, int steps, bool stepPhysics = false) {
    for (int i = 0; i < steps; ++i) {
      Vec3 h = velocity * kFixedStep;
      // At 3 units/s a step covers 0.06, so the 0.3 minimum wins; the distance takes over above 15
      // units/s. A push as long as the horizontal move keeps contact on descents of up to 45
      // degrees.
      float push = std::max(0.3f, std::sqrt(h.x * h.x + h.z * h.z));
      scene.MoveCharacter(character, {h.x, -push, h.z});
      // Contact events come from Step, so only the trigger test asks for it; move results need no
      // step.
      if (stepPhysics) scene.Step();
    }
  }
  bool Touched(ColliderId id) const {
    const auto& hits = scene.GetCharacterHits(character);
    return std::any_of(hits.begin(), hits.end(), [id](const ControllerHit& h) { return h.collider == id; });
  }
  PhysicsScene scene;
  ColliderId floor, character;
};

TEST_F(CharacterFixture, StandsOnTheFloorHoveringBySkin) {
  EXPECT_TRUE(scene.IsCharacterGrounded(character));
  EXPECT_EQ(scene.GetCharacterFlags(character), CollisionBelow);
  EXPECT_NEAR(position().y, kSkin, 0.01f);
  ASSERT_TRUE(Touched(floor));
  const ControllerHit& h = scene.GetCharacterHits(character).back();
  EXPECT_NEAR(h.normal.y, 1, 1e-3f);
  EXPECT_NEAR(h.moveDirection.y, -1, 1e-3f);

  // A ray finds the capsule under the character's id; lifted off the floor it is airborne.
  auto hit = scene.Raycast({0, 1, -5}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, character);
  // The upward move meets nothing, and it also replaces the old ground state and hit list.
  EXPECT_EQ(scene.MoveCharacter(character, {0, 1, 0}), CollisionNone);
  EXPECT_FALSE(scene.IsCharacterGrounded(character));
  EXPECT_TRUE(scene.GetCharacterHits(character).empty());
}

TEST_F(CharacterFixture, SlidesAlongAWallAndKeepsTheParallelMotion) {
  ColliderId wall = StaticBox(scene, {3.5f, 1, 0}, {1, 2, 40});
  // 100 steps of 0.06 ask for 6 units on both axes; x is cut at 2.42 while z gets its full 6.
  Walk({3, 0, 3}, 100);
  EXPECT_NEAR(position().x, 3 - 0.5f - kSkin, 0.01f);
  EXPECT_NEAR(position().z, 6, 0.1f) << "the component along the wall is not lost";
  EXPECT_NEAR(position().y, kSkin, 0.01f);
  EXPECT_TRUE(scene.GetCharacterFlags(character) & CollisionSides);
  EXPECT_TRUE(scene.GetCharacterFlags(character) & CollisionBelow);
  EXPECT_TRUE(Touched(wall));

  // Shape changes at run time: a wider capsule is pushed back out of the wall.
  CharacterSettings s = *scene.GetCharacterSettings(character);
  // At x = 2.42 a radius of 0.8 reaches 3.22, which is 0.22 inside the wall. The next move, even
  // with no horizontal velocity, resolves the overlap.
  s.radius = 0.8f;
  scene.SetCharacterSettings(character, s);
  Walk({0, 0, 0}, 1);
  EXPECT_NEAR(position().x, 3 - 0.8f - kSkin, 0.01f);
  s.radius = 0.3f;
  scene.SetCharacterSettings(character, s);
  Walk({3, 0, 0}, 30);
  EXPECT_NEAR(position().x, 3 - 0.3f - kSkin, 0.01f);
}

TEST_F(CharacterFixture, ClimbsStepsUpToTheStepOffsetOnly) {
  struct Case {
    float height, speed;
    bool climbs;
  };
  // The step offset is left at its default, and the cases place it between 0.28 and 0.5. The slow
  // case advances just 0.01 per move, so climbing must work with very little forward motion.
  const Case cases[] = {{0.2f, 3, true}, {0.28f, 0.5f, true}, {0.5f, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "step " << c.height << " at speed " << c.speed);
    ColliderId step = StaticBox(scene, {0, c.height / 2, 7}, {6, c.height, 10});  // from z = 2 on
    CharacterSettings s = *scene.GetCharacterSettings(character);
    // The character is shared by all cases, so it goes back to the start, and the idle step that
    // follows refreshes its ground state.
    s.position = {0, kSkin, 0};
    scene.SetCharacterSettings(character, s);
    Walk({0, 0, 0}, 1);
    Walk({0, 0, c.speed}, static_cast<int>(4 / c.speed / kFixedStep));  // 4 units of walking
    if (c.climbs) {
      EXPECT_NEAR(position().y, c.height + kSkin, 0.02f);
      EXPECT_GT(position().z, 3.5f);
      EXPECT_TRUE(Touched(step));
    } else {
      EXPECT_NEAR(position().y, kSkin, 0.02f);
      EXPECT_LT(position().z, 2 - 0.5f);
      EXPECT_TRUE(scene.GetCharacterFlags(character) & CollisionSides);
    }
    EXPECT_TRUE(scene.IsCharacterGrounded(character));
    scene.DestroyCollider(step);
  }
}

TEST_F(CharacterFixture, WalksUpSlopesWithinTheLimitAndRefusesSteeperOnes) {
  struct Case {
    float degrees;
    bool climbs;
  };
  for (Case c : {Case{30, true}, Case{40, true}, Case{55, false}, Case{70, false}}) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
    // A ramp rising along +Z from z = 2.
    float rise = 8 * std::tan(c.degrees * mathf::Deg2Rad);
    ColliderDesc d;
    // Both index triples give a normal along (0, 80, -10 * rise), up and towards the approaching
    // capsule.
    d.shape = Shape::Mesh({{-5, 0, 2}, {5, 0, 2}, {5, rise, 10}, {-5, rise, 10}}, {0, 2, 1, 0, 3, 2});
    ColliderId ramp = scene.CreateCollider(d);
    CharacterSettings s = *scene.GetCharacterSettings(character);
    s.position = {0, kSkin, 0};
    scene.SetCharacterSettings(character, s);
    Walk({0, 0, 0}, 1);
    // This asks for 6 units along Z, so ending short of z = 2 means the ramp stopped it.
    Walk({0, 0, 3}, 100);
    if (c.climbs) {
      EXPECT_GT(position().y, 1.0f);
      EXPECT_GT(position().z, 3.5f);
    } else {
      EXPECT_LT(position().y, 0.2f);
      EXPECT_LT(position().z, 2.0f);
    }
    scene.DestroyCollider(ramp);
  }
}

TEST_F(CharacterFixture, CeilingStopsAnUpwardMoveWithFlagAbove) {
  ColliderId ceiling = StaticBox(scene, {0, 3, 0}, {4, 1, 4});  // underside at 2.5
  // The capsule's top starts at 2.08 and may rise to 2.42, so only 0.34 of the requested 1 is
  // used.
  CollisionFlags f = scene.MoveCharacter(character, {0, 1, 0});
  EXPECT_TRUE(f & CollisionAbove);
  EXPECT_FALSE(f & CollisionBelow);
  EXPECT_TRUE(Touched(ceiling));
  EXPECT_NEAR(position().y + 2, 2.5f - kSkin, 0.01f) << "the capsule's top stops a skin under the ceiling";

  // Walking under a ceiling that only the step lift would touch is no ceiling hit.
  scene.MoveCharacter(character, {0, -1, 0});
  scene.DestroyCollider(ceiling);
  // The standing top at 2.08 leaves 0.27 free. A lift of 0.28, as climbed in the step test, would
  // reach 2.36 and touch the underside.
  StaticBox(scene, {10, 2.35f + 0.5f, 0}, {40, 1, 40});  // underside at 2.35
  Walk({0, 0, 2}, 10);
  EXPECT_FALSE(scene.GetCharacterFlags(character) & CollisionAbove);
  EXPECT_TRUE(scene.IsCharacterGrounded(character));
}

TEST_F(CharacterFixture, TriggersSeeTheCapsuleAndDisabledOneIsGone) {
  ColliderId zone = StaticBox(scene, {0, 1, 3}, {4, 2, 1}, true);
  std::vector<ContactType> seen;
  for (int i = 0; i < 150; ++i) {
    // One move and one step per pass let the loop read each step's events before the next step
    // replaces them.
    Walk({0, 0, 3}, 1, true);
    for (const ContactEvent& e : scene.Contacts()) {
      EXPECT_EQ(std::minmax(e.a, e.b), std::minmax(zone, character));
      seen.push_back(e.type);
    }
  }
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), ContactType::TriggerEnter);
  EXPECT_EQ(seen.back(), ContactType::TriggerExit);

  Vec3 before = position();
  scene.SetColliderEnabled(character, false);
  EXPECT_EQ(scene.MoveCharacter(character, {0, 0, 1}), CollisionNone);
  EXPECT_EQ(position(), before);
  // The ray crosses the place where the capsule stood; hitting something else is allowed, hitting
  // the character is not.
  auto hit = scene.Raycast(before + Vec3{0, 1, -3}, {0, 0, 1}, 10);
  EXPECT_FALSE(hit && hit->collider == character);
}

}  // namespace
}  // namespace norvo::physics
