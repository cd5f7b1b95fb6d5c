// The character capsule: sliding, steps, slopes, ceilings and what it reports.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/capsule_cast.h"
#include "platform/physics/physics_scene.h"

namespace norvo::physics {
namespace {

// Drives a capsule through MoveCharacter and checks where it stops, which flags it reports and
// which colliders it hit. The fixture first drops the capsule onto a floor, so a test begins with
// a grounded character. Flags and hits describe the latest move only, so what is read after Walk
// belongs to its last iteration. Most expected positions are a surface coordinate less the radius
// less kSkin, the gap the capsule keeps; for a wall face at x = 3 and radius 0.5 that is 2.42.
constexpr float kSkin = 0.08f;

// One step's motion at `velocity` as a motor makes it: gravity gathered in `fall` while
// airborne, a push down to stay on the ground otherwise.
Vec3 MotorStep(Vec3 velocity, bool grounded, Vec3& fall) {
  const Vec3 h = velocity * kFixedStep;
  fall = grounded ? Vec3{} : fall + Vec3{0, -9.81f * kFixedStep * kFixedStep, 0};
  const float push = grounded ? std::max(0.3f, std::sqrt(h.x * h.x + h.z * h.z)) : 0;
  return Vec3{h.x, fall.y - push, h.z};
}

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


// The closed-form cast of an upright capsule (radius 0.5, caps' centres 1 apart) against one
// triangle, each case with its answer worked out by hand.
TEST(CapsuleOnTriangle, MeetsFacesEdgesAndCornersWhereGeometrySays) {
  // A floor triangle at y = 0 with a right angle at the origin and legs of 4 along +X and +Z.
  const btVector3 floor[3] = {{0, 0, 0}, {0, 0, 4}, {4, 0, 0}};
  // A wall triangle in the plane x = 0, facing -X: its lowest point the corner at the origin.
  const btVector3 wall[3] = {{0, 0, 0}, {0, 4, 0}, {0, 0, 4}};
  struct Case {
    const char* what;
    const btVector3* triangle;
    btVector3 start, motion;
    bool hits;
    float fraction;
    btVector3 normal, point;
    float height = 0;  // along a wall the capsule touches a line: how far up or down it may be
  };
  const Case cases[] = {
      {"down onto the face", floor, {1, 3, 1}, {0, -4, 0}, true, 0.5f, {0, 1, 0}, {1, 0, 1}},
      {"down past the far edge onto its rim", floor, {-0.3f, 3, 1}, {0, -4, 0}, true,
       (2.5f - std::sqrt(0.25f - 0.09f)) / 4, {-0.6f, 0.8f, 0}, {0, 0, 1}},
      {"down beside the corner, missing it", floor, {-0.6f, 3, -0.6f}, {0, -4, 0}, false, 0, {}, {}},
      {"down a hair within its radius of the edge, onto the rim", floor, {-0.49f, 3, 1}, {0, -4, 0}, true,
       (2.5f - std::sqrt(0.25f - 0.49f * 0.49f)) / 4, {-0.98f, std::sqrt(1 - 0.98f * 0.98f), 0}, {0, 0, 1}},
      {"down a hair beyond its radius of the edge", floor, {-0.51f, 3, 1}, {0, -4, 0}, false, 0, {}, {}},
      {"down onto the corner from beside it", floor, {-0.3f, 3, -0.3f}, {0, -4, 0}, true,
       (2.5f - std::sqrt(0.25f - 0.18f)) / 4, {-0.6f, std::sqrt(1 - 0.72f), -0.6f}, {0, 0, 0}},
      {"sideways into the wall's face", wall, {-2, 2, 1}, {4, 0, 0}, true, 1.5f / 4, {-1, 0, 0}, {0, 2, 1}, 0.5f},
      {"sideways into the wall's vertical edge with the cylinder", wall, {-2, 2, -0.3f}, {4, 0, 0}, true,
       (2 - std::sqrt(0.25f - 0.09f)) / 4, {-0.8f, 0, -0.6f}, {0, 2, 0}, 0.5f},
      {"sideways under the wall's slanted edge", wall, {-2, 0.5f, 3.5f}, {4, 0, 0}, true,
       (2 - 0.5f) / 4, {-1, 0, 0}, {0, 0.25f, 3.5f}, 0.25f},
      {"level along the floor, hovering", floor, {1, 1.001f, 1}, {2, 0, 0}, false, 0, {}, {}},
      {"up away from the floor it touches", floor, {1, 0.999f, 1}, {0, 1, 0}, false, 0, {}, {}},
      {"down into the floor it touches", floor, {1, 0.999f, 1}, {0, -1, 0}, true, 0, {0, 1, 0}, {1, 0, 1}},
      {"short of the floor", floor, {1, 3, 1}, {0, -1.9f, 0}, false, 0, {}, {}},
      {"diagonally onto the face", floor, {1, 2, 1}, {1, -2, 1}, true, 0.5f, {0, 1, 0}, {1.5f, 0, 1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CapsuleCast cast{c.start, c.motion, {0, 1, 0}, 0.5f, 0.5f};
    auto hit = CastCapsuleOnTriangle(cast, c.triangle, 1, 1e-4f);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hit->normal[k], c.normal[k], 1e-3f) << "normal " << k;
      EXPECT_NEAR(hit->point[k], c.point[k], k == 1 ? c.height + 1e-3f : 1e-3f) << "point " << k;
    }
  }
  // A nearer hit already known is not replaced by a farther one.
  EXPECT_FALSE(CastCapsuleOnTriangle({{1, 3, 1}, {0, -4, 0}, {0, 1, 0}, 0.5f, 0.5f}, floor, 0.4f, 1e-4f));
}

// The closed-form cast of an upright capsule against another (both of radius 0.5 with caps'
// centres 1 apart, the still one at the origin: together a point against a capsule of radius 1
// and caps' centres 2 apart), each case worked out by hand.
TEST(CapsuleOnCapsule, MeetsSidesAndCapsWhereGeometrySays) {
  const UprightCapsule still{{0, 0, 0}, 0.5f, 0.5f};
  const float diagonal = 1 - 1 / (2 * std::sqrt(2.0f)), half = std::sqrt(0.5f);
  struct Case {
    const char* what;
    btVector3 start, motion;
    bool hits;
    float fraction;
    btVector3 normal, point;
  };
  const Case cases[] = {
      {"level into the side", {-3, 0, 0}, {4, 0, 0}, true, 0.5f, {-1, 0, 0}, {-0.5f, 0, 0}},
      {"level, glancing the side", {-3, 0, 0.6f}, {4, 0, 0}, true, 2.2f / 4, {-0.8f, 0, 0.6f}, {-0.4f, 0, 0.3f}},
      {"level, higher than the still one's axis, into its side", {-3, 0.8f, 0}, {4, 0, 0}, true, 0.5f, {-1, 0, 0},
       {-0.5f, 0.5f, 0}},
      {"level past the side", {-3, 0, 1.01f}, {6, 0, 0}, false, 0, {}, {}},
      {"down onto the top", {0, 4, 0}, {0, -4, 0}, true, 0.5f, {0, 1, 0}, {0, 1, 0}},
      {"down onto the rim of the top", {0.6f, 4, 0}, {0, -4, 0}, true, 2.2f / 4, {0.6f, 0.8f, 0}, {0.3f, 0.9f, 0}},
      {"down beside it", {1.1f, 4, 0}, {0, -8, 0}, false, 0, {}, {}},
      {"up into the bottom", {0, -4, 0}, {0, 4, 0}, true, 0.5f, {0, -1, 0}, {0, -1, 0}},
      {"diagonally onto the top's shoulder", {-2, 3, 0}, {2, -2, 0}, true, diagonal, {-half, half, 0},
       {-0.5f * half, 0.5f + 0.5f * half, 0}},
      {"touching and moving further in", {-0.99f, 0, 0}, {1, 0, 0}, true, 0, {-1, 0, 0}, {-0.5f, 0, 0}},
      {"touching and moving away", {-0.99f, 0, 0}, {-1, 0, 0}, false, 0, {}, {}},
      {"touching and moving along", {-0.99f, 0, 0}, {0, 0, 1}, false, 0, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = CastCapsuleOnCapsule({c.start, 0.5f, 0.5f}, c.motion, still, 1, 1e-4f);
    ASSERT_EQ(hit.has_value(), c.hits);
    if (!hit) continue;
    EXPECT_NEAR(hit->fraction, c.fraction, 1e-4f);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(hit->normal[k], c.normal[k], 1e-4f) << "normal " << k;
      EXPECT_NEAR(hit->point[k], c.point[k], 1e-4f) << "point " << k;
    }
  }
  EXPECT_FALSE(CastCapsuleOnCapsule({{-3, 0, 0}, 0.5f, 0.5f}, {4, 0, 0}, still, 0.4f, 1e-4f))
      << "a nearer hit already known stays";

  struct Resting {
    const char* what;
    btVector3 centre;
    float depth;
    btVector3 push;
  };
  const Resting resting[] = {
      {"side by side", {0.8f, 0, 0}, 0.2f, {1, 0, 0}},
      {"on its head", {0, 1.9f, 0}, 0.1f, {0, 1, 0}},
      {"apart", {0, 0, -1.5f}, -0.5f, {0, 0, -1}},
  };
  for (const Resting& r : resting) {
    SCOPED_TRACE(r.what);
    const CapsulePenetration p = PenetrationOfCapsules({r.centre, 0.5f, 0.5f}, still);
    EXPECT_NEAR(p.depth, r.depth, 1e-5f);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p.push[k], r.push[k], 1e-5f) << "push " << k;
  }
  const CapsulePenetration same = PenetrationOfCapsules({{0, 0.3f, 0}, 0.5f, 0.5f}, still);
  EXPECT_NEAR(same.depth, 1, 1e-5f);
  EXPECT_NEAR(same.push.length(), 1, 1e-5f) << "axes that meet still give a way out";
  EXPECT_EQ(same.push.y(), 0);
}

// The same walks against a standing character and against a static capsule of its size (which
// Bullet's own cast and penetration test handle) end in the same places with the same contacts.
TEST(CharacterAgainstCharacter, MovesAsAgainstACapsuleOfTheSameSize) {
  PhysicsScene withCharacter, withCapsule;
  for (PhysicsScene* s : {&withCharacter, &withCapsule}) StaticBox(*s, {0, -0.5f, 0}, {60, 1, 60});
  CharacterSettings standing;
  standing.position = {0, kSkin, 0};
  standing.center = {0, 1, 0};
  standing.skinWidth = kSkin;
  const ColliderId other = withCharacter.CreateCharacter(standing);
  ColliderDesc capsule;
  capsule.shape = Shape::Capsule(standing.radius, standing.height);
  capsule.pose.position = standing.position + standing.center;
  const ColliderId still = withCapsule.CreateCollider(capsule);
  struct Walk {
    const char* what;
    Vec3 start, velocity;
    int steps;
    bool touches;
  };
  const Walk walks[] = {
      {"head on", {0, kSkin, -4}, {0, 0, 3}, 90, true},
      {"glancing, sliding round it", {0.6f, kSkin, -4}, {0, 0, 3}, 150, true},
      {"diagonally past its side", {-3, kSkin, -3.3f}, {2, 0, 2}, 150, true},
      {"dropped onto its head", {0.2f, 4, 0.1f}, {0, 0, 0}, 60, true},
      {"made inside it, pushed out", {0.3f, kSkin, 0.2f}, {0, 0, 0}, 10, false},
      {"walking by, never near", {3, kSkin, -4}, {0, 0, 3}, 90, false},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    CharacterSettings s = standing;
    s.position = w.start;
    const ColliderId a = withCharacter.CreateCharacter(s), b = withCapsule.CreateCharacter(s);
    Vec3 fall;
    bool touched = false;
    for (int i = 0; i < w.steps; ++i) {
      const Vec3 motion = MotorStep(w.velocity, withCharacter.IsCharacterGrounded(a), fall);
      ASSERT_EQ(withCharacter.MoveCharacter(a, motion), withCapsule.MoveCharacter(b, motion)) << "step " << i;
      ASSERT_EQ(withCharacter.IsCharacterGrounded(a), withCapsule.IsCharacterGrounded(b)) << "step " << i;
      const Vec3 pa = withCharacter.GetCharacterSettings(a)->position;
      const Vec3 pb = withCapsule.GetCharacterSettings(b)->position;
      ASSERT_LT((pa - pb).magnitude(), 5e-3f) << "step " << i;
      CharacterSettings same = *withCapsule.GetCharacterSettings(b);
      same.position = pa;
      withCapsule.SetCharacterSettings(b, same);
      // Bullet's cast, inexact by a hair, may also meet a surface that a slide only grazes (a hit
      // that moves nothing): what counts is the first touch of each, where and which way it faces.
      auto first = [](const std::vector<ControllerHit>& hits, ColliderId id) -> const ControllerHit* {
        auto it = std::find_if(hits.begin(), hits.end(), [id](const ControllerHit& h) { return h.collider == id; });
        return it == hits.end() ? nullptr : &*it;
      };
      const ControllerHit* ha = first(withCharacter.GetCharacterHits(a), other);
      const ControllerHit* hb = first(withCapsule.GetCharacterHits(b), still);
      ASSERT_EQ(ha != nullptr, hb != nullptr) << "step " << i;
      if (!ha) continue;
      touched = true;
      EXPECT_LT((ha->normal - hb->normal).magnitude(), 0.03f) << "step " << i;
      // Side by side they touch along a line, any point of which Bullet may give: its height is
      // free where the normal is level.
      Vec3 apart = ha->point - hb->point;
      if (std::abs(ha->normal.y) < 1e-3f) apart.y = 0;
      EXPECT_LT(apart.magnitude(), 0.03f) << "step " << i;
    }
    EXPECT_EQ(touched, w.touches);
    withCharacter.DestroyCollider(a);
    withCapsule.DestroyCollider(b);
  }
}

// Heights whose every quad is flat, so that a mesh of the same triangles is the same ground
// whichever diagonal the height field splits its quads along: a slope, a step-like rise and a
// bank too steep to climb.
HeightField Bumpy() {
  HeightField f;
  f.samplesX = f.samplesZ = 21;
  f.spacingX = f.spacingZ = 0.5f;
  for (int j = 0; j < f.samplesZ; ++j)
    for (int i = 0; i < f.samplesX; ++i) {
      const float rise = i < 8 ? 0.05f * i : i < 10 ? 0.4f + 0.12f * (i - 8) : 0.64f;
      const float bank = j > 14 ? 0.7f * (j - 14) : 0;
      f.heights.push_back(rise + bank);
    }
  return f;
}

ColliderDesc AsMesh(const HeightField& f, Vec3 at) {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  for (int j = 0; j < f.samplesZ; ++j)
    for (int i = 0; i < f.samplesX; ++i) vertices.push_back({i * f.spacingX, f.HeightAt(i, j), j * f.spacingZ});
  for (int j = 0; j + 1 < f.samplesZ; ++j)
    for (int i = 0; i + 1 < f.samplesX; ++i) {
      const uint32_t a = j * f.samplesX + i, b = a + 1, c = a + f.samplesX, d = c + 1;
      indices.insert(indices.end(), {a, c, b, b, c, d});
    }
  ColliderDesc desc;
  desc.shape = Shape::Mesh(std::move(vertices), std::move(indices));
  desc.pose.position = at;
  return desc;
}

const ControllerHit* GroundOf(const std::vector<ControllerHit>& hits) {
  const ControllerHit* ground = nullptr;
  for (const ControllerHit& h : hits)
    if (h.moveDirection.y < 0 && (!ground || h.normal.y > ground->normal.y)) ground = &h;
  return ground;
}

// The same walks on a height field and on a mesh of its triangles (which Bullet's own sweep
// handles) end in the same places with the same contacts.
TEST(CharacterOnTerrain, MovesAsOnAMeshOfTheSameTriangles) {
  const Vec3 at{-5, -1, -5};
  PhysicsScene terrain, mesh;
  ColliderDesc field;
  field.shape = Shape::Terrain(Bumpy());
  field.pose.position = at;
  terrain.CreateCollider(field);
  mesh.CreateCollider(AsMesh(Bumpy(), at));
  struct Walk {
    const char* what;
    Vec3 start, velocity;
    int steps;
  };
  const Walk walks[] = {
      {"up the gentle slope and over the rise", {-4, 0.5f, -3}, {3, 0, 0}, 120},
      {"down the slope, diagonally", {4, 1, -1}, {-2.5f, 0, -1.5f}, 120},
      {"into the steep bank", {0, 0.5f, 1}, {0, 0, 3}, 120},
      {"standing still", {-2, 0.5f, -2}, {0, 0, 0}, 30},
      {"dropped from above", {1, 4, -2}, {0, 0, 0}, 60},
  };
  for (const Walk& w : walks) {
    SCOPED_TRACE(w.what);
    CharacterSettings s;
    s.position = w.start;
    s.center = {0, 1, 0};
    s.skinWidth = kSkin;
    const ColliderId a = terrain.CreateCharacter(s), b = mesh.CreateCharacter(s);
    Vec3 fall;
    for (int i = 0; i < w.steps; ++i) {
      const Vec3 motion = MotorStep(w.velocity, terrain.IsCharacterGrounded(a), fall);
      ASSERT_EQ(terrain.MoveCharacter(a, motion), mesh.MoveCharacter(b, motion)) << "step " << i;
      ASSERT_EQ(terrain.IsCharacterGrounded(a), mesh.IsCharacterGrounded(b)) << "step " << i;
      const Vec3 pa = terrain.GetCharacterSettings(a)->position, pb = mesh.GetCharacterSettings(b)->position;
      ASSERT_LT((pa - pb).magnitude(), 5e-3f) << "step " << i;
      // Start the next step from the same place, so that differences do not add up.
      CharacterSettings same = *mesh.GetCharacterSettings(b);
      same.position = pa;
      mesh.SetCharacterSettings(b, same);
      // Which of two surfaces touched at once is met first is Bullet's tree order; what a motor
      // takes from the hits is the ground: the most upright one met going down. On a crease
      // its normal turns fast with the contact, and Bullet's own sweep places that within 1e-3.
      const ControllerHit *ga = GroundOf(terrain.GetCharacterHits(a)), *gb = GroundOf(mesh.GetCharacterHits(b));
      ASSERT_EQ(ga != nullptr, gb != nullptr) << "step " << i;
      if (!ga) continue;
      EXPECT_LT((ga->normal - gb->normal).magnitude(), 0.03f) << "step " << i;
      EXPECT_LT((ga->point - gb->point).magnitude(), 0.02f) << "step " << i;
    }
    EXPECT_TRUE(terrain.IsCharacterGrounded(a)) << "it ends standing on the ground, not under it";
    terrain.DestroyCollider(a);
    mesh.DestroyCollider(b);
  }
}

}  // namespace
}  // namespace norvo::physics
