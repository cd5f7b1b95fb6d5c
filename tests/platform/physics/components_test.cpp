// The physics components on scene objects: bodies follow the step, contacts reach the objects,
// the character controller reports its hits, wheels drive a car.
#include <gtest/gtest.h>

#include <cmath>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/physics_service.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace norvo {

// Writes down the contact callbacks its object receives.
class ContactProbe : public Component {
 public:
  // Entries hold the event and the other object's name in order of arrival, so a test can compare
  // the whole history at once.
  std::vector<std::string> calls;
  // Written on enter only; an exit leaves the last impact in place.
  Collision lastCollision;
  // Grows over successive moves until a test clears it.
  std::vector<ControllerHit> controllerHits;
  void OnTriggerEnter(Collider& c) override { calls.push_back("TriggerEnter " + c.object().name); }
  // Stays are not recorded, because their number depends on how many steps an overlap lasts and
  // would upset the exact lists compared below.
  void OnTriggerStay(Collider&) override {}
  void OnTriggerExit(Collider& c) override { calls.push_back("TriggerExit " + c.object().name); }
  void OnCollisionEnter(const Collision& c) override {
    calls.push_back("CollisionEnter " + c.gameObject->name);
    lastCollision = c;
  }
  void OnCollisionExit(const Collision& c) override { calls.push_back("CollisionExit " + c.gameObject->name); }
  void OnControllerColliderHit(const ControllerHit& h) override { controllerHits.push_back(h); }
};
NORVO_COMPONENT(ContactProbe, Component) {}

namespace {

using testing::TestData;

// Returns the first object with exactly this name, or null. Most callers dereference the result at
// once, so the name must occur in the loaded scene text.
SceneObject* Find(World& w, const std::string& name) {
  for (SceneObject* o : w.objects())
    if (o->name == name) return o;
  return nullptr;
}

// A tick of 0.02 s matches the fixed physics step, so 150 frames are 3 seconds of simulation.
void Frames(World& w, int n) {
  for (int i = 0; i < n; ++i) w.Tick(0.02f);
}

class SceneFixture : public ::testing::Test {
 protected:
  // Writes the text as scene "s" into the test's data folder, then builds a World that reads from
  // it. The reference stays valid until the next Load or the end of the test, since either one
  // destroys the world.
  World& Load(const std::string& text) {
    data.scene("s", text);
    world = std::make_unique<World>(WorldOptions{}.withData(data.dir()));
    EXPECT_TRUE(world->scenes().LoadScene("s"));
    return *world;
  }
  // Declared before the world, so it is destroyed after it and the data outlives its user.
  TestData data;
  std::unique_ptr<World> world;
};

TEST_F(SceneFixture, BallFallsThroughTriggerOntoGroundAndBothSidesHearIt) {
  World& w = Load(R"({"settings": {"physics": {"gravity": [0, -10, 0]}}, "objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]},
                                                               {"type": "ContactProbe"}]},
    {"name": "Zone", "position": [0, 3, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [4, 1, 4]},
                                                          {"type": "ContactProbe"}]},
    {"name": "Ball", "position": [0, 6, 0], "scale": [2, 2, 2],
     "components": [{"type": "Rigidbody", "mass": 2}, {"type": "ContactProbe"}],
     "children": [{"name": "Shell", "components": [{"type": "SphereCollider", "radius": 0.25}]}]}
  ]})");
  // The ball lands a little over a second in, which leaves the rest of the 3 seconds for it to
  // settle.
  Frames(w, 150);
  SceneObject* ball = Find(w, "Ball");
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.03f) << "a 0.25 sphere scaled by 2 rests on the ground";
  // The ray would meet the ball and the ground, so an empty result shows that the static calls
  // work on a current world and not on the last one created.
  EXPECT_FALSE(Physics::Raycast({0, 10, 0}, {0, -1, 0})) << "no world is current outside a frame";
  {
    World::Scope scope(w);
    EXPECT_NEAR(Physics::gravity().y, -10, 1e-6f);
  }
  auto& zone = *Find(w, "Zone")->GetComponent<ContactProbe>();
  // The zone hears the name of the child that carries the collider, not that of the body's object.
  EXPECT_EQ(zone.calls, (std::vector<std::string>{"TriggerEnter Shell", "TriggerExit Shell"}));
  // The body's object hears what its child collider touched.
  auto& b = *ball->GetComponent<ContactProbe>();
  // The zone lies above the ground, so its events come first. No CollisionExit may follow, as the
  // resting ball keeps its contact.
  EXPECT_EQ(b.calls, (std::vector<std::string>{"TriggerEnter Zone", "TriggerExit Zone", "CollisionEnter Ground"}));
  auto& g = *Find(w, "Ground")->GetComponent<ContactProbe>();
  // The assertion guards the reads below: lastCollision is filled only if an enter arrived.
  ASSERT_EQ(g.calls, (std::vector<std::string>{"CollisionEnter Shell"}));
  // The collider sits on the child, yet the collision names the body that moves it.
  EXPECT_EQ(g.lastCollision.rigidbody, ball->GetComponent<Rigidbody>());
  EXPECT_NEAR(g.lastCollision.relativeVelocity.y, 10, 0.5f) << "ground at rest minus a ball falling 5.0 at 10";
  EXPECT_LT(g.lastCollision.normal.y, -0.9f) << "from the ball towards the receiving ground";
  EXPECT_GT(b.lastCollision.normal.y, 0.9f) << "from the ground towards the receiving ball";
  // Relative velocity is the receiver's own minus the other's, so the two sides see opposite
  // signs: 0 - (-10) for the ground and -10 - 0 for the ball.
  EXPECT_NEAR(b.lastCollision.relativeVelocity.y, -10, 0.5f);
}

TEST_F(SceneFixture, QueriesReturnComponentsAndFollowObjectLayersAndPoses) {
  World& w = Load(R"({"objects": [
    {"name": "Wall", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
    {"name": "Hidden", "layer": 2, "position": [0, 0, 3], "components": [{"type": "BoxCollider"}]},
    {"name": "Crate", "position": [0, 0, 8], "components": [{"type": "Rigidbody", "isKinematic": true},
                                                           {"type": "BoxCollider"}]},
    {"name": "Post", "position": [30, 0, 0], "children": [
      {"name": "Sign", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]}
  ]})");
  Frames(w, 1);
  World::Scope scope(w);
  auto hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), Find(w, "Wall"));
  EXPECT_EQ(hit->rigidbody, nullptr);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}).size(), 2u);
  EXPECT_EQ(Physics::RaycastAll({0, 0, 0}, {0, 0, 1}, 100, physics::kAllLayers).size(), 3u);

  // Moved by code: static colliders and kinematic bodies are where their objects are after a step.
  Find(w, "Wall")->transform().setPosition({10, 0, 5});
  Find(w, "Hidden")->setLayer(0);
  SceneObject* crate = Find(w, "Crate");
  crate->transform().setPosition({0, 0, 20});
  Frames(w, 1);
  hit = Physics::Raycast({0, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), Find(w, "Hidden"));
  hit = Physics::Raycast({0, 0, 4}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->rigidbody, crate->GetComponent<Rigidbody>());
  EXPECT_NEAR(hit->distance, 15.5f, 1e-3f);
  EXPECT_EQ(Physics::OverlapSphere({0, 0, 20}, 1).size(), 1u);
  auto ground = Physics::FindGround({0, 10, 20});
  ASSERT_TRUE(ground);
  EXPECT_NEAR(ground->y, 0.5f, 1e-3f);

  // A static collider follows a parent moved by code, however still its own object is.
  Find(w, "Post")->transform().setPosition({40, 0, 0});
  Frames(w, 1);
  hit = Physics::Raycast({40, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), Find(w, "Sign"));
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);

  // Disabled: out of every query.
  crate->GetComponent<BoxCollider>()->SetEnabled(false);
  EXPECT_TRUE(Physics::OverlapSphere({0, 0, 20}, 1).empty());
}

TEST_F(SceneFixture, CharacterControllerMovesItsObjectAndReportsHits) {
  World& w = Load(R"({"objects": [
    {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Wall", "position": [0, 1, 3], "components": [{"type": "BoxCollider", "size": [10, 2, 1]}]},
    {"name": "Hero", "position": [0, 0.5, 0], "components": [
      {"type": "CharacterController", "center": [0, 1, 0], "height": 2, "radius": 0.5},
      {"type": "ContactProbe"}]}
  ]})");
  Frames(w, 1);
  SceneObject* hero = Find(w, "Hero");
  auto* cc = hero->GetComponent<CharacterController>();
  auto* probe = hero->GetComponent<ContactProbe>();
  // Keeps this world current for the calls made here, which run outside a tick.
  World::Scope scope(w);
  cc->Move({0, -1, 0});
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_NEAR(hero->transform().position().y, cc->skinWidth, 0.01f);
  ASSERT_FALSE(probe->controllerHits.empty());
  EXPECT_EQ(&probe->controllerHits.back().gameObject(), Find(w, "Floor"));
  EXPECT_EQ(probe->controllerHits.back().controller, cc);
  // Drops the floor hit of the landing, so the search below sees only hits from the walk.
  probe->controllerHits.clear();
  // 50 moves of 0.1 ask for 5 units, but the wall's face at z = 2.5 ends the walk after about 2.
  // The downward part holds the hero on the floor.
  for (int i = 0; i < 50; ++i) cc->Move({0, -0.3f, 0.1f});
  EXPECT_NEAR(hero->transform().position().z, 2.5f - 0.5f - cc->skinWidth, 0.01f);
  EXPECT_TRUE(cc->collisionFlags() & physics::CollisionSides);
  bool wallHit = false;
  for (const ControllerHit& h : probe->controllerHits) wallHit |= &h.gameObject() == Find(w, "Wall");
  EXPECT_TRUE(wallHit);

  // A teleport by code is where the next move starts from.
  hero->transform().setPosition({5, 0.2f, -5});
  cc->Move({0, -1, 0});
  EXPECT_NEAR(hero->transform().position().x, 5, 1e-4f);
  EXPECT_NEAR(hero->transform().position().z, -5, 1e-4f);
  EXPECT_TRUE(cc->isGrounded());
}

// A character's own trigger parts do not hear its capsule unless they ask, and follow the tree
// they are moved to.
TEST_F(SceneFixture, TriggersHearTheirOwnRootOnlyWhenAsked) {
  World& w = Load(R"({"objects": [
    {"name": "Hero", "components": [{"type": "CharacterController", "center": [0, 1, 0]}], "children": [
      {"name": "Hand", "position": [0, 1, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [0.3, 0.3, 0.3]}, {"type": "ContactProbe"}]},
      {"name": "Sensor", "position": [0, 1, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "pairsWithinTree": true, "size": [0.3, 0.3, 0.3]},
                      {"type": "ContactProbe"}]}]}
  ]})");
  Frames(w, 2);
  SceneObject* hand = Find(w, "Hand");
  EXPECT_TRUE(hand->GetComponent<ContactProbe>()->calls.empty());
  EXPECT_EQ(Find(w, "Sensor")->GetComponent<ContactProbe>()->calls, (std::vector<std::string>{"TriggerEnter Hero"}));
  hand->transform().SetParent(nullptr);
  Frames(w, 2);
  EXPECT_EQ(hand->GetComponent<ContactProbe>()->calls, (std::vector<std::string>{"TriggerEnter Hero"}))
      << "a root of its own now";
}

TEST_F(SceneFixture, CarOfWheelCollidersRestsAndDrives) {
  std::string terrain = R"({"type": "TerrainCollider", "samplesX": 21, "samplesZ": 21, "spacingX": 5, "spacingZ": 5,
                            "heights": [)";
  // 21 samples at a spacing of 5 span 20 * 5 = 100 units, so the ground object at (-50, 0, -50)
  // centres the terrain under the car.
  for (int i = 0; i < 21 * 21; ++i) terrain += (i ? ",0" : "0");
  terrain += "]}";
  std::string wheels;
  // The order matters: the first two are the front wheels and the last two the rear ones, which
  // the torque loop picks by index.
  const char* corners[] = {"[-0.85, -0.2, 1.3]", "[0.85, -0.2, 1.3]", "[-0.85, -0.2, -1.3]", "[0.85, -0.2, -1.3]"};
  for (int i = 0; i < 4; ++i)
    wheels += std::string(i ? "," : "") + R"({"name": "W)" + std::to_string(i) + R"(", "position": )" + corners[i] +
              R"(, "components": [{"type": "WheelCollider", "radius": 0.35}]})";
  World& w = Load(R"({"objects": [
    {"name": "Ground", "position": [-50, 0, -50], "components": [)" + terrain + R"(]},
    {"name": "Car", "position": [0, 1.2, 0], "components": [{"type": "Rigidbody", "mass": 1500},
                                                           {"type": "BoxCollider", "size": [1.8, 0.6, 4]}],
     "children": [)" + wheels + R"(]}
  ]})");
  SceneObject* car = Find(w, "Car");
  // Lowering the mass centre below the body's origin makes the car harder to tip.
  car->GetComponent<Rigidbody>()->setCenterOfMass({0, -0.3f, 0});
  Frames(w, 100);
  std::vector<WheelCollider*> ws = car->GetComponentsInChildren<WheelCollider>();
  // Stops the test here if a wheel is absent, because ws[2] and ws[3] are indexed later.
  ASSERT_EQ(ws.size(), 4u);
  for (WheelCollider* wc : ws) {
    WheelHit hit;
    ASSERT_TRUE(wc->GetGroundHit(hit));
    EXPECT_EQ(&hit.collider->object(), Find(w, "Ground"));
    Vec3 p;
    Quat q;
    wc->GetWorldPose(p, q);
    // On flat ground at y = 0 the wheel's centre sits one radius up.
    EXPECT_NEAR(p.y, 0.35f, 0.01f);
  }
  EXPECT_LT(car->GetComponent<Rigidbody>()->velocity().magnitude(), 0.05f);
  // Set once, the torque keeps acting over the following frames. Two wheels give 800 / 0.35, about
  // 2290 N, or 1.5 units/s² on 1500 kg. Without losses that is about 3 units in 2 seconds and
  // roughly 80 rpm, which leaves room above both bounds.
  for (int i = 2; i < 4; ++i) ws[i]->motorTorque = 400;
  Frames(w, 100);
  EXPECT_GT(car->transform().position().z, 2);
  EXPECT_GT(ws[2]->rpm(), 50);
}

// The body a collider answers to follows the tree as it changes: a new parent, a body turned
// off and on, a parent left.
// Between steps that change no parent and no layer, only the colliders under moved objects are
// brought up to date: every kind of move must still reach the scene.
TEST_F(SceneFixture, StaticCollidersFollowEveryMoveAfterQuietSteps) {
  World& w = Load(R"({"objects": [
    {"name": "Base", "position": [0, 0, 0], "children": [
      {"name": "Arm", "position": [0, 0, 0], "children": [
        {"name": "Sign", "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]}]}]},
    {"name": "Lamp", "position": [20, 0, 5], "components": [{"type": "BoxCollider"}]}
  ]})");
  World::Scope scope(w);
  auto nearest = [&](Vec3 from) {
    auto hit = Physics::Raycast(from, {0, 0, 1}, 50);
    return hit ? hit->collider->object().name + " at " + std::to_string(static_cast<int>(std::lround(hit->distance * 10)))
               : std::string("nothing");
  };
  Frames(w, 3);
  ASSERT_EQ(nearest({0, 0, 0}), "Sign at 45");

  Find(w, "Base")->transform().setPosition({0, 0, -2});  // two levels up
  Frames(w, 1);
  EXPECT_EQ(nearest({0, 0, -10}), "Sign at 125");
  Frames(w, 2);
  Find(w, "Arm")->transform().setLocalEulerAngles({0, 90, 0});  // turns the sign off to +X
  Frames(w, 1);
  EXPECT_EQ(nearest({0, 0, -10}), "nothing");
  EXPECT_EQ(nearest({5, 0, -10}), "Sign at 75");
  // Set to what it already is, every step: nothing to do, nothing lost.
  for (int i = 0; i < 3; ++i) {
    Find(w, "Lamp")->transform().setPosition({20, 0, 5});
    Frames(w, 1);
  }
  EXPECT_EQ(nearest({20, 0, 0}), "Lamp at 45");
  SceneObject* late = w.CreateObject("Late");
  late->AddComponent<BoxCollider>();
  Frames(w, 1);
  late->transform().setPosition({40, 0, 5});
  Frames(w, 1);
  EXPECT_EQ(nearest({40, 0, 0}), "Late at 45");
}

TEST(ColliderBody, AttachedRigidbodyFollowsParentsAndBodies) {
  TestData data;
  data.scene("empty", R"({"objects": []})");
  World world(WorldOptions{}.withData(data.dir()));
  World::Scope scope(world);
  SceneObject* crate = world.CreateObject("Crate");
  Rigidbody* body = crate->AddComponent<Rigidbody>();
  SceneObject* lid = world.CreateObject("Lid");
  Collider* collider = lid->AddComponent<BoxCollider>();
  Frames(world, 1);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
  lid->transform().SetParent(&crate->transform(), false);
  EXPECT_EQ(collider->attachedRigidbody(), body);
  body->SetEnabled(false);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
  body->SetEnabled(true);
  EXPECT_EQ(collider->attachedRigidbody(), body);
  lid->transform().SetParent(nullptr, false);
  EXPECT_EQ(collider->attachedRigidbody(), nullptr);
}

}  // namespace
}  // namespace norvo
