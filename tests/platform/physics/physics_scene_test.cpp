// Queries, contacts and rigid-body forces of PhysicsScene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_scene.h"

namespace norvo::physics {
namespace {

// Builds small scenes by hand and checks ray and overlap queries, contact events and how bodies
// respond to forces. A collider made without a body is static; something that moves takes a body
// from DynamicBody or CreateBody plus at least one Part. Queries see colliders as soon as they are
// created, enabled or disabled, with no step between. Contact events appear only after Step and
// describe that one step, so tests read them inside their step loops. Impulses show in the
// velocity at once, while continuous forces need a step.
ColliderId StaticBox(PhysicsScene& s, Vec3 position, Vec3 size, int layer = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape = Shape::Box(size);
  d.pose.position = position;
  d.layer = layer;
  d.isTrigger = trigger;
  return s.CreateCollider(d);
}

// The centre is an offset from the body's pose. The layer belongs to the part, so a query mask can
// select one part of a body and leave out another.
ColliderId Part(PhysicsScene& s, BodyId body, Shape shape, Vec3 center = {}, int layer = 0, bool trigger = false) {
  ColliderDesc d;
  d.shape = std::move(shape);
  d.body = body;
  d.center = center;
  d.layer = layer;
  d.isTrigger = trigger;
  return s.CreateCollider(d);
}

// Creates a body without any shape; callers attach parts before they query it or expect contacts.
BodyId DynamicBody(PhysicsScene& s, Vec3 position, float mass = 1, bool gravity = true) {
  BodyDesc d;
  d.pose.position = position;
  d.settings.mass = mass;
  d.settings.useGravity = gravity;
  return s.CreateBody(d);
}

// Along +Z from the origin: a static box at 5, a compound body (parts at 10 and 12) and a
// static sphere at 15, a trigger at 20.
class RayFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    near = StaticBox(scene, {0, 0, 5}, {2, 2, 1});
    // The parts at offsets -1 and +1 land at z = 10 and 12. They have different layers, which lets
    // the mask tests tell them apart.
    body = DynamicBody(scene, {0, 0, 11}, 1, false);
    partA = Part(scene, body, Shape::Box({2, 2, 1}), {0, 0, -1});
    partB = Part(scene, body, Shape::Box({2, 2, 1}), {0, 0, 1}, 5);
    ColliderDesc d;
    d.shape = Shape::Sphere(1);
    d.pose.position = {0, 0, 15};
    d.layer = kIgnoreRaycastLayer;
    sphere = scene.CreateCollider(d);
    trigger = StaticBox(scene, {0, 0, 20}, {2, 2, 1}, 0, true);
  }
  PhysicsScene scene;
  ColliderId near, partA, partB, sphere, trigger;
  BodyId body;
};

TEST_F(RayFixture, NearestHitIsTheFirstColliderWithPointNormalAndDistance) {
  auto hit = scene.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, near);
  // The box is 1 deep and centred at z = 5, so its near face is at 4.5.
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
  EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  EXPECT_EQ(hit->body, BodyId::None);

  // From behind the first box the nearest is the body's first part, reported as that part.
  hit = scene.Raycast({0, 0, 6}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, partA);
  EXPECT_EQ(hit->body, body);
  // Part A's face is at 10 - 0.5 = 9.5, which is 3.5 from the new start.
  EXPECT_NEAR(hit->distance, 3.5f, 1e-3f);

  EXPECT_FALSE(scene.Raycast({0, 0, 0}, {0, 0, 1}, 4.0f)) << "max distance stops short of the box";
  EXPECT_FALSE(scene.Raycast({0, 0, 0}, {0, 0, -1}));
  EXPECT_FALSE(scene.Raycast({0, 0, 0}, {0, 0, 0})) << "no direction, no hit";
}

TEST_F(RayFixture, AllHitsReportEveryColliderOnceAndCallersSort) {
  auto hits = scene.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers);
  std::sort(hits.begin(), hits.end(), [](auto& a, auto& b) { return a.distance < b.distance; });
  ASSERT_EQ(hits.size(), 5u);
  ColliderId expected[] = {near, partA, partB, sphere, trigger};
  float distances[] = {4.5f, 9.5f, 11.5f, 14, 19.5f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(hits[i].collider, expected[i]) << i;
    EXPECT_NEAR(hits[i].distance, distances[i], 2e-2f) << i;
  }
  // Leaving a body out leaves out all of its parts and nothing else.
  hits = scene.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, kAllLayers, true, body);
  std::vector<ColliderId> seen;
  for (const auto& h : hits) seen.push_back(h.collider);
  std::sort(seen.begin(), seen.end());
  std::vector<ColliderId> others = {near, sphere, trigger};
  std::sort(others.begin(), others.end());
  EXPECT_EQ(seen, others);
}

TEST_F(RayFixture, LayerMasksIgnoreRaycastDefaultAndTriggerFlag) {
  struct Case {
    const char* what;
    uint32_t mask;
    bool triggers;
    // Listed from near to far along the ray, because the front entry is also the expected result
    // of the single raycast.
    std::vector<ColliderId> expected;
  };
  const Case cases[] = {
      {"default mask skips the ignore-raycast sphere", kDefaultRaycastLayers, true, {near, partA, partB, trigger}},
      {"a mask naming layer 2 finds it", kAllLayers, true, {near, partA, partB, sphere, trigger}},
      {"only layer 5: one part of the body", 1u << 5, true, {partB}},
      {"only layer 2", 1u << kIgnoreRaycastLayer, true, {sphere}},
      {"triggers left out", kAllLayers, false, {near, partA, partB, sphere}},
      {"no layers", 0, true, {}},
  };
  for (const Case& c : cases) {
    auto hits = scene.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, c.mask, c.triggers);
    std::vector<ColliderId> got;
    for (auto& h : hits) got.push_back(h.collider);
    std::sort(got.begin(), got.end());
    // Sorting a copy leaves c.expected in ray order for the nearest-hit check below.
    auto want = c.expected;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.what;
    auto nearest = scene.Raycast({0, 0, 0}, {0, 0, 1}, 100, c.mask, c.triggers);
    // Both queries must agree on whether anything is hit. For the empty mask neither finds a hit,
    // so front() is not called on an empty list.
    ASSERT_EQ(nearest.has_value(), !want.empty()) << c.what;
    if (nearest) {
      EXPECT_EQ(nearest->collider, c.expected.front()) << c.what;
    }
  }
}

TEST_F(RayFixture, SphereOverlapFindsTouchingCollidersByMask) {
  auto sorted = [](std::vector<ColliderId> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  // The parts end at 10.5 and begin at 11.5, a gap of 0.5 on both sides of z = 11, so a radius of
  // 0.6 touches both.
  EXPECT_EQ(sorted(scene.OverlapSphere({0, 0, 11}, 0.6f)), sorted({partA, partB}));
  EXPECT_EQ(sorted(scene.OverlapSphere({0, 0, 11}, 0.6f, 1u << 5)), sorted({partB}));
  EXPECT_TRUE(scene.OverlapSphere({0, 0, 15}, 0.5f).empty()) << "ignore-raycast layer is off by default";
  EXPECT_EQ(scene.OverlapSphere({0, 0, 15}, 0.5f, kAllLayers), std::vector<ColliderId>{sphere});
  EXPECT_TRUE(scene.OverlapSphere({0, 0, 20}, 0.5f, kAllLayers, false).empty());
  EXPECT_TRUE(scene.OverlapSphere({0, 5, 5}, 1.0f).empty());
}

// Peels the row from the front, and each ray must reach the next collider. After part B the hit is
// the trigger, since the default mask passes over the sphere at 15. The results are dereferenced
// unchecked, so something must remain on the ray.
TEST_F(RayFixture, DisabledAndDestroyedCollidersLeaveQueries) {
  scene.SetColliderEnabled(near, false);
  EXPECT_EQ(scene.Raycast({0, 0, 0}, {0, 0, 1})->collider, partA);
  scene.SetColliderEnabled(partA, false);
  EXPECT_EQ(scene.Raycast({0, 0, 0}, {0, 0, 1})->collider, partB);
  scene.DestroyCollider(partB);
  EXPECT_EQ(scene.Raycast({0, 0, 0}, {0, 0, 1})->collider, trigger);
  scene.SetColliderEnabled(near, true);
  EXPECT_EQ(scene.Raycast({0, 0, 0}, {0, 0, 1})->collider, near);
  EXPECT_EQ(scene.GetColliderDesc(partB), nullptr);
}

// Heights are stored row by row, Z in the outer loop and X in the inner one. The surface climbs
// along X by `rise` per unit and is level along Z; it covers (n - 1) * spacing on both axes.
HeightField Slope(int n, float spacing, float rise) {
  HeightField f;
  f.samplesX = f.samplesZ = n;
  f.spacingX = f.spacingZ = spacing;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) f.heights.push_back(rise * i * spacing);
  return f;
}

TEST(FindGround, HitsTerrainBelowAndNothingOutside) {
  PhysicsScene scene;
  ColliderDesc d;
  d.shape = Shape::Terrain(Slope(11, 2, 0.1f));
  // The pose is the field's low corner, so 11 samples at spacing 2 cover -10 to 10 on both axes.
  d.pose.position = {-10, 3, -10};
  scene.CreateCollider(d);
  StaticBox(scene, {5, 20, 5}, {4, 1, 4}, 0, true);  // a trigger above: not ground

  auto g = scene.FindGround({5, 50, 5});
  ASSERT_TRUE(g);
  // World x = 5 is 15 units into the field, so the height is 3 + 1.5 = 4.5.
  EXPECT_NEAR(g->y, 3 + 0.1f * 15, 1e-3f);
  EXPECT_NEAR(g->x, 5, 1e-4f);
  EXPECT_FALSE(scene.FindGround({50, 50, 5})) << "off the terrain";
  EXPECT_FALSE(scene.FindGround({5, 5000, 5})) << "further than 1000";
  // The ground is nearly 5000 below the start, out of reach for the default range but within 6000.
  EXPECT_TRUE(scene.FindGround({5, 5000, 5}, 6000));
}

TEST(Contacts, TriggerEnterStayExitForABodyFallingThrough) {
  PhysicsScene scene;
  ColliderId zone = StaticBox(scene, {0, 5, 0}, {4, 1, 4}, 0, true);
  // The ball overlaps the zone while its centre is between 5.75 and 4.25, roughly steps 34 to 44,
  // so 100 steps include both the enter and the exit.
  BodyId b = DynamicBody(scene, {0, 8, 0});
  ColliderId ball = Part(scene, b, Shape::Sphere(0.25f));
  std::vector<ContactType> seen;
  for (int i = 0; i < 100; ++i) {
    scene.Step();
    for (const ContactEvent& e : scene.Contacts()) {
      EXPECT_EQ(std::minmax(e.a, e.b), std::minmax(zone, ball));
      // Events name the pair with the smaller id first, whichever of the two is the trigger.
      EXPECT_LT(e.a, e.b);
      seen.push_back(e.type);
    }
  }
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), ContactType::TriggerEnter);
  EXPECT_EQ(seen.back(), ContactType::TriggerExit);
  // Skips both ends, so a second enter or an early exit in the middle would fail.
  for (size_t i = 1; i + 1 < seen.size(); ++i) EXPECT_EQ(seen[i], ContactType::TriggerStay) << i;
}

TEST(Contacts, DisabledTriggerProducesNoEventsNotEvenAnExit) {
  PhysicsScene scene;
  ColliderId zone = StaticBox(scene, {0, 0, 0}, {4, 4, 4}, 0, true);
  // Without gravity the body stays inside the zone, so only the enable switch can change the
  // contact.
  BodyId b = DynamicBody(scene, {0, 0, 0}, 1, false);
  Part(scene, b, Shape::Sphere(0.5f));
  scene.Step();
  ASSERT_EQ(scene.Contacts().size(), 1u);
  EXPECT_EQ(scene.Contacts()[0].type, ContactType::TriggerEnter);
  // Disabling forgets the pair without reporting an exit. Code that counts enters against exits
  // can't rely on them balancing here.
  scene.SetColliderEnabled(zone, false);
  for (int i = 0; i < 5; ++i) {
    scene.Step();
    EXPECT_TRUE(scene.Contacts().empty());
  }
  scene.SetColliderEnabled(zone, true);
  scene.Step();
  ASSERT_EQ(scene.Contacts().size(), 1u);
  EXPECT_EQ(scene.Contacts()[0].type, ContactType::TriggerEnter) << "enabled again: a fresh enter";
}

TEST(Contacts, StaticTriggerIgnoresStaticCollidersButSeesKinematicBodies) {
  PhysicsScene scene;
  StaticBox(scene, {0, 0, 0}, {4, 4, 4}, 0, true);
  // Overlaps the trigger from the start, but as neither collider has a body the pair gives no
  // event.
  StaticBox(scene, {0, 0, 0}, {1, 1, 1});
  BodyDesc kd;
  kd.settings.isKinematic = true;
  kd.pose.position = {10, 0, 0};
  BodyId k = scene.CreateBody(kd);
  ColliderId kinematicPart = Part(scene, k, Shape::Box({1, 1, 1}));
  scene.Step();
  EXPECT_TRUE(scene.Contacts().empty());
  // The new pose alone reports nothing; the next step finds the overlap.
  scene.SetBodyPose(k, {{0, 0, 0}, {}});
  scene.Step();
  ASSERT_EQ(scene.Contacts().size(), 1u);
  EXPECT_EQ(scene.Contacts()[0].type, ContactType::TriggerEnter);
  EXPECT_TRUE(scene.Contacts()[0].a == kinematicPart || scene.Contacts()[0].b == kinematicPart);
}

// A trigger on a kinematic body (a pick-up) overlapping things that stand still: static ground is
// only heard when one side asks for it; a static trigger (a hand on a character) always is.
TEST(Contacts, BodyTriggerMeetsStaticGroundOnlyWhenAsked) {
  struct Case {
    const char* what;
    bool staticIsTrigger;
    bool triggerAsks, staticAsks;
    bool heard;
  };
  const Case cases[] = {
      {"ground, nobody asks", false, false, false, false},
      {"ground, the trigger asks", false, true, false, true},
      {"ground, the ground asks", false, false, true, true},
      {"a static trigger, nobody asks", true, false, false, true},
  };
  for (const Case& c : cases) {
    PhysicsScene scene;
    ColliderDesc ground;
    ground.shape = Shape::Box({4, 1, 4});
    ground.isTrigger = c.staticIsTrigger;
    ground.triggersWithStatic = c.staticAsks;
    ColliderId still = scene.CreateCollider(ground);
    BodyDesc kd;
    kd.settings.isKinematic = true;
    BodyId pickup = scene.CreateBody(kd);
    ColliderDesc box;
    box.shape = Shape::Box({1, 1, 1});
    box.body = pickup;
    box.isTrigger = true;
    box.triggersWithStatic = c.triggerAsks;
    ColliderId trigger = scene.CreateCollider(box);
    scene.Step();
    const auto& events = scene.Contacts();
    const bool heard = std::any_of(events.begin(), events.end(), [&](const ContactEvent& e) {
      return e.type == ContactType::TriggerEnter && ((e.a == still && e.b == trigger) || (e.a == trigger && e.b == still));
    });
    EXPECT_EQ(heard, c.heard) << c.what;
  }
}

// A hand or hit box inside its own character's capsule: pairs within one object tree are not
// tested unless one side asks, so they cost nothing and say nothing; other trees are heard.
TEST(Contacts, TriggerMeetsItsOwnTreeOnlyWhenAsked) {
  struct Case {
    const char* what;
    uint64_t triggerTree, characterTree;
    bool asks;
    bool heard;
  };
  const Case cases[] = {
      {"its own character", 7, 7, false, false},
      {"its own character, asked for", 7, 7, true, true},
      {"another character", 7, 8, false, true},
      {"neither in a tree", 0, 0, false, true},
  };
  for (const Case& c : cases) {
    PhysicsScene scene;
    CharacterSettings cs;
    cs.tree = c.characterTree;
    ColliderId character = scene.CreateCharacter(cs);
    ColliderDesc hand;
    hand.shape = Shape::Box({0.3f, 0.3f, 0.3f});
    hand.pose.position = {0, 1, 0};
    hand.isTrigger = true;
    hand.tree = c.triggerTree;
    hand.pairsWithinTree = c.asks;
    ColliderId trigger = scene.CreateCollider(hand);
    std::vector<ContactType> seen;
    for (int i = 0; i < 3; ++i) {
      scene.Step();
      for (const ContactEvent& e : scene.Contacts())
        if (std::minmax(e.a, e.b) == std::minmax(character, trigger)) seen.push_back(e.type);
    }
    const std::vector<ContactType> expected =
        c.heard ? std::vector{ContactType::TriggerEnter, ContactType::TriggerStay, ContactType::TriggerStay}
                : std::vector<ContactType>{};
    EXPECT_EQ(seen, expected) << c.what;
  }
}

TEST(Contacts, CollisionEnterCarriesImpactVelocityAndExitFollowsSeparation) {
  PhysicsScene scene;
  ColliderId ground = StaticBox(scene, {0, -0.5f, 0}, {20, 1, 20});
  BodyId b = DynamicBody(scene, {0, 5.5f, 0});
  ColliderId ball = Part(scene, b, Shape::Sphere(0.5f));
  const ContactEvent* enter = nullptr;
  // The event is copied because the scene's list changes with the next step, and `enter` must
  // point at something that lasts.
  ContactEvent copy;
  for (int i = 0; i < 200 && !enter; ++i) {
    scene.Step();
    for (const ContactEvent& e : scene.Contacts())
      if (e.type == ContactType::CollisionEnter) copy = e, enter = &copy;
  }
  ASSERT_TRUE(enter);
  // Dropped 5 units: about sqrt(2 g h) = 9.9 downwards at impact.
  ASSERT_EQ(enter->a, ground);  // created first, so it is `a`
  EXPECT_EQ(enter->b, ball);
  EXPECT_NEAR(enter->relativeVelocity.y, 9.9f, 0.4f) << "a (ground, at rest) minus b (ball falling)";
  EXPECT_NEAR(enter->normal.y, -1.0f, 1e-2f) << "from b (ball) towards a (ground)";
  EXPECT_NEAR(enter->point.y, 0.0f, 0.05f);

  // Upward speed parts the ball from the ground; at 8 units/s it climbs about 0.16 in a step, so
  // the exit is due within the 10 steps.
  scene.SetVelocity(b, {0, 8, 0});
  bool exited = false;
  for (int i = 0; i < 10 && !exited; ++i) {
    scene.Step();
    for (const ContactEvent& e : scene.Contacts()) exited |= e.type == ContactType::CollisionExit;
  }
  EXPECT_TRUE(exited);
}

TEST(Contacts, LayerMatrixLetsBodiesPassThrough) {
  PhysicsScene scene;
  StaticBox(scene, {0, -0.5f, 0}, {20, 1, 20});
  BodyDesc d;
  d.pose.position = {0, 2, 0};
  d.settings.layer = 8;
  BodyId b = scene.CreateBody(d);
  Part(scene, b, Shape::Sphere(0.5f), {}, 8);
  EXPECT_TRUE(scene.GetLayerCollision(0, 8));
  // The matrix is symmetric: the pair is set as (8, 0) and read back as (0, 8).
  scene.SetLayerCollision(8, 0, false);
  EXPECT_FALSE(scene.GetLayerCollision(0, 8));
  for (int i = 0; i < 100; ++i) {
    scene.Step();
    EXPECT_TRUE(scene.Contacts().empty());
  }
  // Had the ground held it, the ball would rest near y = 0.5. Two seconds of free fall take it to
  // about -17.
  EXPECT_LT(scene.GetBodyPose(b).position.y, -5.0f);
}

TEST(Bodies, ForceModesChangeVelocityAsNamed) {
  struct Case {
    ForceMode mode;
    Vec3 expected;  // velocity after one 0.02 s step, mass 2, push (10, 0, 0)
  };
  // Force is divided by mass and multiplied by the step (10 / 2 * 0.02 = 0.1), acceleration
  // ignores the mass (0.2), impulse ignores the step (5), and velocity change ignores both (10).
  const Case cases[] = {
      {ForceMode::Force, {10.0f / 2 * kFixedStep, 0, 0}},
      {ForceMode::Acceleration, {10.0f * kFixedStep, 0, 0}},
      {ForceMode::Impulse, {10.0f / 2, 0, 0}},
      {ForceMode::VelocityChange, {10.0f, 0, 0}},
  };
  for (const Case& c : cases) {
    PhysicsScene scene;
    BodyId b = DynamicBody(scene, {}, 2, false);
    Part(scene, b, Shape::Box({1, 1, 1}));
    scene.AddForce(b, {10, 0, 0}, c.mode);
    scene.Step();
    EXPECT_NEAR(scene.GetVelocity(b).x, c.expected.x, 1e-4f) << static_cast<int>(c.mode);
    // A second step without a new push must leave the velocity alone; a force that stayed queued
    // would double it.
    scene.Step();
    EXPECT_NEAR(scene.GetVelocity(b).x, c.expected.x, 1e-4f) << "forces last one step only";
  }
}

TEST(Bodies, GravityDragAndKinematic) {
  PhysicsScene scene;
  BodyId falling = DynamicBody(scene, {0, 100, 0});
  BodyId floating = DynamicBody(scene, {5, 100, 0}, 1, false);
  BodyDesc kd;
  kd.pose.position = {10, 100, 0};
  kd.settings.isKinematic = true;
  BodyId kinematic = scene.CreateBody(kd);
  BodyDesc dd;
  dd.pose.position = {15, 100, 0};
  dd.settings.useGravity = false;
  dd.settings.drag = 5;
  BodyId dragged = scene.CreateBody(dd);
  for (BodyId b : {falling, floating, kinematic, dragged}) Part(scene, b, Shape::Sphere(0.5f));
  scene.SetVelocity(dragged, {10, 0, 0});
  for (int i = 0; i < 50; ++i) scene.Step();  // one second
  EXPECT_NEAR(scene.GetVelocity(falling).y, -9.81f, 0.05f);
  // Compared exactly, as a body with no gravity and no push must not drift at all.
  EXPECT_EQ(scene.GetBodyPose(floating).position, (Vec3{5, 100, 0}));
  EXPECT_EQ(scene.GetBodyPose(kinematic).position, (Vec3{10, 100, 0}));
  // Drag multiplies the velocity by 1 - 5 * 0.02 = 0.9 in each step, so after 50 steps about 0.05
  // of the initial 10 is left.
  EXPECT_NEAR(scene.GetVelocity(dragged).x, 10 * std::pow(1 - 5 * kFixedStep, 50.0f), 1e-3f);
}

// A car sets its drag from its speed every step: drag is the step's own, so a change of it keeps
// the body where it is in the world, touching what it touched, and slows it from the next step.
TEST(Bodies, AChangeOfDragAloneKeepsTheBodysContacts) {
  PhysicsScene scene;
  StaticBox(scene, {0, -0.5f, 0}, {20, 1, 20});
  BodyId b = DynamicBody(scene, {0, 0.5f, 0});
  Part(scene, b, Shape::Box({1, 1, 1}));
  bool touching = false;
  for (int i = 0; i < 100 && !touching; ++i) {
    scene.Step();
    for (const ContactEvent& e : scene.Contacts()) touching |= e.type == ContactType::CollisionEnter;
  }
  ASSERT_TRUE(touching);
  BodySettings settings;
  int changes = 0;
  for (int i = 0; i < 20; ++i) {
    settings.drag = 0.01f * static_cast<float>(i + 1);
    scene.SetBodySettings(b, settings);
    scene.Step();
    for (const ContactEvent& e : scene.Contacts())
      changes += e.type == ContactType::CollisionEnter || e.type == ContactType::CollisionExit;
  }
  EXPECT_EQ(changes, 0) << "the box never left the ground nor touched it anew";

  BodySettings floating;
  floating.useGravity = false;
  scene.SetBodySettings(b, floating);
  scene.SetBodyPose(b, Pose{{0, 50, 0}, {}});
  scene.SetVelocity(b, {10, 0, 0});
  floating.drag = 5;
  scene.SetBodySettings(b, floating);
  scene.Step();
  EXPECT_NEAR(scene.GetVelocity(b).x, 10 * (1 - 5 * kFixedStep), 1e-3f) << "the new drag slows it at once";
}

TEST(Bodies, CenterOfMassDecidesWhetherAPushSpins) {
  PhysicsScene scene;
  BodyDesc d;
  d.settings.useGravity = false;
  d.settings.automaticCenterOfMass = false;
  d.settings.centerOfMass = {0, -1, 0};
  d.pose = {{0, 10, 0}, Quat::identity()};
  BodyId b = scene.CreateBody(d);
  Part(scene, b, Shape::Box({1, 3, 1}));
  EXPECT_NEAR(scene.GetWorldCenterOfMass(b).y, 9, 1e-5f);
  EXPECT_NEAR(scene.GetBodyPose(b).position.y, 10, 1e-5f) << "the pose stays the object's, not the mass centre's";

  // Applied at the mass centre's height, y = 9, the push has no lever arm. The next one, at y =
  // 11, acts 2 above the centre and so turns the body.
  scene.AddForceAtPosition(b, {0, 0, 1}, {0, 9, 0}, ForceMode::Impulse);
  EXPECT_NEAR(scene.GetAngularVelocity(b).magnitude(), 0, 1e-5f);
  scene.AddForceAtPosition(b, {0, 0, 1}, {0, 11, 0}, ForceMode::Impulse);
  EXPECT_GT(scene.GetAngularVelocity(b).magnitude(), 0.1f);

  // With the automatic centre, parts weigh by volume.
  BodyId c = DynamicBody(scene, {}, 1, false);
  Part(scene, c, Shape::Box({1, 1, 1}), {-1, 0, 0});
  Part(scene, c, Shape::Box({3, 1, 1}), {1, 0, 0});
  // The volumes are 1 and 3, so the centre is (1 * -1 + 3 * 1) / 4 = 0.5.
  EXPECT_NEAR(scene.GetWorldCenterOfMass(c).x, 0.5f, 1e-5f);
}

TEST(Bodies, ExplosionPushesAwayWithFalloffAndLift) {
  PhysicsScene scene;
  auto make = [&](Vec3 p) {
    BodyId b = DynamicBody(scene, p, 1, false);
    Part(scene, b, Shape::Sphere(0.5f));
    return b;
  };
  BodyId close = make({2, 0, 0}), far = make({0, 0, 6}), outside = make({-20, 0, 0});
  // The push falls linearly to zero at radius 10, measured to the sphere's nearest point. The
  // close body is 1.5 away and gets 8.5, the far one 5.5 away and gets 4.5, and the last, 19.5
  // away, gets nothing. With mass 1, impulse and velocity are equal in size.
  for (BodyId b : {close, far, outside}) scene.AddExplosionForce(b, 10, {0, 0, 0}, 10, 1, ForceMode::Impulse);
  Vec3 vc = scene.GetVelocity(close), vf = scene.GetVelocity(far);
  EXPECT_GT(vc.x, 0);
  EXPECT_GT(vc.y, 0) << "upwards modifier lifts";
  EXPECT_GT(vf.z, 0);
  EXPECT_GT(vc.magnitude(), vf.magnitude()) << "falls off with distance";
  EXPECT_NEAR(vc.magnitude(), 10 * (1 - 1.5f / 10), 0.05f) << "nearest point of the bounds is 1.5 away";
  EXPECT_EQ(scene.GetVelocity(outside), Vec3{});
}

TEST(Bodies, DestroyingABodyLeavesItsPartsAsStaticColliders) {
  PhysicsScene scene;
  BodyId b = DynamicBody(scene, {0, 0, 5}, 1, false);
  ColliderId part = Part(scene, b, Shape::Box({1, 1, 1}));
  // The part outlives its body and keeps its place in the world, so its owner still has to destroy
  // it separately.
  scene.DestroyBody(b);
  auto hit = scene.Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, part);
  EXPECT_EQ(hit->body, BodyId::None);
  EXPECT_EQ(scene.GetBodySettings(b), nullptr);
  scene.AddForce(b, {1, 0, 0});  // stale id: nothing happens
}

}  // namespace
}  // namespace norvo::physics
