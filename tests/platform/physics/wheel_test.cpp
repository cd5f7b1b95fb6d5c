// A four-wheeled car on a height-field: resting, driving, steering, braking.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/physics_scene.h"

namespace norvo::physics {
namespace {

// Drives one simulated car through a physics scene and checks what its body and wheels report.
// SetUp builds the scene and lets the car settle, so a test starts from rest; it then sets torque,
// steering or brakes, advances time with Run and reads the result back. Those wheel settings stay
// in force across steps until a test changes them, which is why torque is zeroed before braking.
// The wheel order, front pair first, is relied on by Torque and by the steering loops.
constexpr float kWheelRadius = 0.35f;

// Gently rolling terrain 100 x 100 around the origin, a car body (1500 kg box) above it and
// four wheels at its corners. Steps until the car has settled.
class CarFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    HeightField f;
    f.samplesX = f.samplesZ = 51;
    f.spacingX = f.spacingZ = 2;
    for (int j = 0; j < f.samplesZ; ++j)
      for (int i = 0; i < f.samplesX; ++i) f.heights.push_back(0.15f * std::sin(i * 0.7f) * std::cos(j * 0.5f));
    ColliderDesc t;
    t.shape = Shape::Terrain(f);
    // 51 samples have 50 gaps of 2 units, so the field is 100 wide; shifting its corner by -50
    // puts the middle sample, 25, over the origin.
    t.pose.position = {-50, 0, -50};
    terrain = scene.CreateCollider(t);

    BodyDesc b;
    b.pose.position = {0, 1.2f, 0};
    b.settings.mass = 1500;
    b.settings.automaticCenterOfMass = false;
    b.settings.centerOfMass = {0, -0.3f, 0};
    car = scene.CreateBody(b);
    ColliderDesc box;
    box.shape = Shape::Box({1.8f, 0.6f, 4});
    box.body = car;
    chassis = scene.CreateCollider(box);
    // The two +Z corners come first: indices 0 and 1 are the front wheels, 2 and 3 the rear.
    const Vec3 corners[4] = {{-0.85f, -0.2f, 1.3f}, {0.85f, -0.2f, 1.3f}, {-0.85f, -0.2f, -1.3f}, {0.85f, -0.2f, -1.3f}};
    for (int i = 0; i < 4; ++i) {
      WheelSettings w;
      w.body = car;
      w.center = corners[i];
      w.radius = kWheelRadius;
      w.suspensionDistance = 0.3f;
      wheels[i] = scene.CreateWheel(w);
    }
    Run(150);
  }
  void Run(int steps) {
    for (int i = 0; i < steps; ++i) {
      scene.Step();
      // Contacts are read after each step, those in SetUp included, so the resting test also
      // covers the drop.
      for (const ContactEvent& e : scene.Contacts())
        if (e.type == ContactType::CollisionEnter) ++chassisHits;
    }
  }
  void Torque(float front, float rear) {
    for (int i = 0; i < 4; ++i) scene.SetWheelMotorTorque(wheels[i], i < 2 ? front : rear);
  }
  Vec3 forward() const { return scene.GetBodyPose(car).rotation * Vec3::forward(); }

  PhysicsScene scene;
  ColliderId terrain, chassis;
  BodyId car;
  WheelId wheels[4];  // front left, front right, rear left, rear right
  int chassisHits = 0;
};

TEST_F(CarFixture, RestsOnItsFourWheels) {
  EXPECT_EQ(chassisHits, 0) << "the body never touched the ground";
  EXPECT_LT(scene.GetVelocity(car).magnitude(), 0.05f);
  EXPECT_GT(forward().z, 0.999f);
  for (WheelId w : wheels) {
    WheelState s = scene.GetWheelState(w);
    EXPECT_TRUE(s.isGrounded);
    EXPECT_EQ(s.hit.collider, terrain);
    EXPECT_GT(s.hit.force, 2000) << "each wheel carries about a quarter of the weight";
    EXPECT_LT(s.hit.force, 6000);
    EXPECT_NEAR(scene.GetWheelPose(w).position.y - s.hit.point.y, kWheelRadius, 0.01f) << "drawn wheel sits on the ground";
    EXPECT_NEAR(s.rpm, 0, 1);
  }
}

TEST_F(CarFixture, RearTorqueDrivesForwardAndWheelsRollAtGroundSpeed) {
  Torque(0, 400);
  Run(150);
  Vec3 p = scene.GetBodyPose(car).position;
  float speed = Dot(scene.GetVelocity(car), forward());
  EXPECT_GT(p.z, 4);
  EXPECT_LT(std::fabs(p.x), 0.3f) << "drives straight";
  EXPECT_GT(speed, 3);
  for (WheelId w : wheels) {
    WheelState s = scene.GetWheelState(w);
    EXPECT_TRUE(s.isGrounded);
    // Speed over radius is rad/s, and 60 / 2π turns that into rpm: 3 m/s gives 8.57 rad/s, about
    // 82 rpm.
    EXPECT_NEAR(s.rpm, speed / kWheelRadius * 60 / (2 * mathf::Pi), 10) << "rolling without slipping";
  }
}

TEST_F(CarFixture, SteeredFrontWheelsTurnTheCar) {
  Torque(0, 400);
  for (int i = 0; i < 2; ++i) scene.SetWheelSteerAngle(wheels[i], 20);
  Run(150);
  Vec3 f = forward();
  float yaw = std::atan2(f.x, f.z) * mathf::Rad2Deg;
  EXPECT_GT(yaw, 20) << "positive steering turns towards +X";
  EXPECT_GT(scene.GetBodyPose(car).position.x, 0.5f);
  EXPECT_NEAR(scene.GetWheelState(wheels[0]).steerAngle, 20, 1e-6f);
}

TEST_F(CarFixture, BrakesStopTheCarAndHardBrakingSkids) {
  Torque(0, 1200);
  Run(150);
  float fast = scene.GetVelocity(car).magnitude();
  ASSERT_GT(fast, 8);
  Torque(0, 0);
  for (WheelId w : wheels) scene.SetWheelBrakeTorque(w, 5000);
  Run(1);
  EXPECT_LT(scene.GetWheelState(wheels[2]).hit.forwardSlip, -3) << "locked wheels slide over the ground";
  Run(150);
  EXPECT_LT(scene.GetVelocity(car).magnitude(), 0.2f);

  // A sharp turn at speed asks more grip than the front tyres have: they slide sideways
  // (from the far end, to stay on the terrain).
  for (WheelId w : wheels) scene.SetWheelBrakeTorque(w, 0);
  scene.SetBodyPose(car, {{0, 1, -40}, Quat::identity()});
  Run(50);
  Torque(0, 1500);
  Run(100);
  // An airborne tyre has no ground to slide on, so the slip measured below would mean nothing.
  ASSERT_TRUE(scene.GetWheelState(wheels[3]).isGrounded);
  Torque(0, 0);
  for (int i = 0; i < 2; ++i) scene.SetWheelSteerAngle(wheels[i], 35);
  float slip = 0;
  for (int i = 0; i < 50; ++i) {
    Run(1);
    // The peak of the absolute value is kept, as the slide may be over by the last step and its
    // sign depends on the side.
    slip = std::max(slip, std::fabs(scene.GetWheelState(wheels[0]).hit.sidewaysSlip));
  }
  EXPECT_GT(slip, 2.0f);
}

}  // namespace
}  // namespace norvo::physics
