// The car on the server: its gearbox, which wheels pull and brake when, the fuel it burns, the
// driver's input held until the next, its wheels drawn where they are, ramming; and its aim hint.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/damage_manager.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/text.h"
#include "ui/player_hud_canvas.h"
#include "vehicle_world.h"
#include "vehicles/anti_roll.h"
#include "vehicles/car_damage.h"
#include "vehicles/wheel_alignment.h"

namespace norvo::testing {
namespace {

TEST(Gearbox, ShiftsUpToTheLowestGearBelowTheTopAndDownToTheHighestAboveTheBottom) {
  CarControl box;
  box.GearRatio = {3, 2, 1};
  struct Case {
    int gear;
    float wheelRPM;
    int shifted;
  };
  const Case cases[] = {
      {0, 1200, 1},  // 3600 >= 3000: the lowest gear under 3000 is 2 x 1200 = 2400
      {0, 1000, 1},  // exactly 3000 shifts too
      {0, 4000, 0},  // no gear is low enough: stays
      {1, 1000, 1},  // 2000 lies between: stays
      {2, 900, 1},   // 900 <= 1000: the highest gear over 1000 is 2 x 900 = 1800
      {1, 0, 1},     // standing still, no gear is high enough: stays
  };
  for (const Case& c : cases) {
    box.CurrentGear = c.gear;
    const float engine = c.wheelRPM * box.GearRatio[static_cast<size_t>(c.gear)];
    EXPECT_EQ(box.ShiftedGear(engine, c.wheelRPM), c.shifted) << "gear " << c.gear << " at " << c.wheelRPM;
  }
}

struct CarOnServer : VehicleWorld {
  void SetUp() override {
    VehicleWorld::SetUp();
    id = spawnCar({0, 0.6f, 10}, 0);
    car = on<Car>(host, id);
    control = car->car.get();
  }
  // A character of the server's own in the driver's seat, playing for player `netID`.
  CharacterDriver* seatDriver(int netID = 4) {
    CharacterDriver* d = nullptr;
    as(host, [&] {
      SceneObject* someone = host->Instantiate(*host->templates().Load("templates/test/driver"), {3, 0.05f, 0},
                                               Quat::identity());
      ASSERT_TRUE(peer(host).Spawn(someone));
      someone->GetComponent<CharacterSystem>()->SetSyncVar<&DamageManager::NetID>(netID);
      d = someone->GetComponent<CharacterDriver>();
      car->GetInTheVehicle(d, 0);
    });
    peers.tick(2);
    return d;
  }
  // One frame of the wheel physics alone, at `kmh` straight ahead.
  void step(float kmh, Vec2 input, bool brake) {
    as(host, [&] {
      car->GetComponent<Rigidbody>()->setVelocity(car->transform().forward() * (kmh / 3.6f));
      control->Controller(input, brake);
      control->Update();
    });
  }
  float torque(WheelCollider* w) const { return w->motorTorque; }

  NetId id = 0;
  Car* car = nullptr;
  CarControl* control = nullptr;
};

TEST_F(CarOnServer, PullsWithTheDrivenWheelsUpToTopSpeedWhileTheEngineRunsAndHasFuel) {
  struct Case {
    const char* what;
    MortorType type;
    float kmh;
    bool engine;
    float fuel;
    float front, rear;  // drive torque at full throttle in the first gear (1800 / 3)
  };
  const Case cases[] = {
      {"rear drive", MortorType::Rear, 20, true, 50, 0, 600},
      {"front drive", MortorType::Front, 20, true, 50, 600, 0},
      {"four wheels", MortorType::FourWheel, 20, true, 50, 600, 600},
      {"at top speed", MortorType::Rear, 150, true, 50, 0, 600},
      {"above top speed", MortorType::Rear, 151, true, 50, 0, 0},
      {"engine off", MortorType::Rear, 20, false, 50, 0, 0},
      {"tank empty", MortorType::Rear, 20, true, 0, 0, 0},
  };
  for (const Case& c : cases) {
    control->Type = c.type;
    control->CurrentGear = 0;
    control->IsEngineStarted = c.engine;
    control->Fuel = c.fuel;
    step(c.kmh, {0, 1}, false);
    EXPECT_NEAR(control->Speed, c.kmh, 0.01f) << c.what;
    EXPECT_FLOAT_EQ(torque(control->Wheel_FL.get()), c.front) << c.what;
    EXPECT_FLOAT_EQ(torque(control->Wheel_FR.get()), c.front) << c.what;
    EXPECT_FLOAT_EQ(torque(control->Wheel_RL.get()), c.rear) << c.what;
    EXPECT_FLOAT_EQ(torque(control->Wheel_RR.get()), c.rear) << c.what;
    EXPECT_EQ(control->inputAxis, Vec2{}) << "the input is used up: " << c.what;
  }
}

TEST_F(CarOnServer, BrakesTheRearWheelsWhileHeldOrWithTheEngineOffAndSteersTheFront) {
  WheelCollider *fl = control->Wheel_FL.get(), *rl = control->Wheel_RL.get();
  control->IsEngineStarted = true;
  fl->brakeTorque = 300;
  step(20, {0.5f, 0}, true);
  EXPECT_EQ(rl->brakeTorque, 1000);
  EXPECT_EQ(fl->brakeTorque, 300) << "a held brake leaves the front as it is";
  EXPECT_FLOAT_EQ(fl->steerAngle, 12.5f);
  EXPECT_FLOAT_EQ(control->Wheel_FR->steerAngle, 12.5f);
  EXPECT_FLOAT_EQ(control->steerAngleTemp, 12.5f);
  step(20, {0, 0}, false);
  EXPECT_EQ(rl->brakeTorque, 0);
  EXPECT_EQ(fl->brakeTorque, 0);
  control->IsEngineStarted = false;
  step(20, {0, 0}, false);
  EXPECT_EQ(rl->brakeTorque, 1000) << "a car nobody drives holds still";
}

TEST_F(CarOnServer, TheDriversInputHoldsUntilTheNextAndAllReleasedIsNoInput) {
  CharacterDriver* d = seatDriver();
  as(host, [&] { d->Drive({0, 1}, false); });
  peers.tick(10);
  EXPECT_TRUE(car->incontrol);
  EXPECT_TRUE(control->IsEngineStarted) << "someone sits in it";
  EXPECT_GT(torque(control->Wheel_RL.get()), 0) << "frame after frame from one input";
  const float burnt = control->FuelMax - control->Fuel;
  EXPECT_NEAR(burnt, 0.5f * 10 * 0.02f, 0.02f) << "full throttle burns FuelPerSecond";

  as(host, [&] { d->Drive({0, 0}, false); });
  EXPECT_FALSE(car->incontrol);
  peers.tick(10);
  EXPECT_EQ(torque(control->Wheel_RL.get()), 0);
  EXPECT_GT(car->transform().position().z, 10.05f) << "it went forward meanwhile";
}

TEST_F(CarOnServer, FuelFillsUpToTheTankAndNothingElseFillsIt) {
  as(host, [&] {
    control->Fuel = 10;
    for (float bad : {-5.0f, 0.0f, std::nanf(""), INFINITY}) control->ApplyFuel(bad);
    EXPECT_EQ(control->Fuel, 10);
    control->ApplyFuel(30);
    EXPECT_EQ(control->Fuel, 40);
    control->ApplyFuel(100);
    EXPECT_EQ(control->Fuel, control->FuelMax);
  });
  join(c1);
  EXPECT_EQ(on<CarControl>(c1, id)->Fuel, control->FuelMax) << "every machine knows the tank";
}

TEST_F(CarOnServer, ItsWheelsAreDrawnOnTheGroundSteeredAndSpinning) {
  std::vector<WheelAlignment*> models = car->object().GetComponentsInChildren<WheelAlignment>();
  ASSERT_EQ(models.size(), 4u);
  for (WheelAlignment* m : models) EXPECT_NEAR(m->transform().position().y, 0.35f, 0.02f) << m->object().name;
  std::vector<AntiRoll*> bars = car->object().GetComponents<AntiRoll>();
  ASSERT_EQ(bars.size(), 2u);
  const float travel = AntiRoll::Travel(*bars[0]->WheelL);
  EXPECT_GT(travel, 0);
  EXPECT_LT(travel, 1) << "resting on its springs";

  CharacterDriver* d = seatDriver();
  for (int frame = 0; frame < 50; ++frame) {
    as(host, [&] { d->Drive({1, 1}, false); });
    peers.tick();
  }
  WheelAlignment* frontLeft = models[0];
  ASSERT_EQ(frontLeft->CorrespondingCollider.get(), control->Wheel_FL.get());
  // The axle (the model's right) is turned by the full steering whatever the spin.
  const Vec3 axle = car->transform().InverseTransformDirection(frontLeft->transform().right());
  const float steer = 25 * mathf::Deg2Rad;
  EXPECT_LT(Distance(axle, Vec3{std::cos(steer), 0, -std::sin(steer)}), 0.02f);
  // A rear wheel spins on by its rpm each frame.
  WheelAlignment* rear = models[2];
  const float before = rear->RotationValue;
  peers.tick();
  const float rpm = rear->CorrespondingCollider->rpm();
  ASSERT_GT(rpm, 10);
  EXPECT_NEAR(std::fmod(rear->RotationValue - before + 360, 360.0f), std::fmod(rpm * 6 * 0.02f, 360.0f), 0.5f);
}

TEST_F(CarOnServer, RammingHurtsWhatItHitsOnceByItsSpeedInTheDriversName) {
  data.write("templates/test/target.json", R"({"object": {"name": "Target", "components": [
    {"type": "NetworkIdentity"}, {"type": "DamageManager", "DestroyOnDead": false}, {"type": "BoxCollider"}],
    "children": [{"name": "Hitbox", "components": [{"type": "BoxCollider", "isTrigger": true}]}]}})");
  peer(host).RegisterSpawnable("templates/test/target");
  seatDriver(4);
  CarDamage* bumper = car->object().GetComponentInChildren<CarDamage>();
  ASSERT_NE(bumper, nullptr);
  DamageManager* thing = nullptr;
  Collider *solid = nullptr, *hitbox = nullptr;
  as(host, [&] {
    SceneObject* target = host->Instantiate(*host->templates().Load("templates/test/target"), {0, 0, 40},
                                            Quat::identity());
    ASSERT_TRUE(peer(host).Spawn(target));
    thing = target->GetComponent<DamageManager>();
    solid = target->GetComponent<BoxCollider>();
    hitbox = target->transform().GetChild(0)->object().GetComponent<BoxCollider>();
  });
  auto ram = [&](float speed, Collider& part) {
    as(host, [&] {
      car->GetComponent<Rigidbody>()->setVelocity({0, 0, speed});
      bumper->OnTriggerEnter(part);
    });
  };
  ram(10, *solid);
  EXPECT_EQ(thing->HP, 80) << "10 m/s at 2 a metre a second";
  EXPECT_EQ(thing->LastHitByID, 4) << "the driver's player";
  ram(10, *solid);
  ram(10, *hitbox);
  EXPECT_EQ(thing->HP, 80) << "once a frame, and a trigger volume is no part to strike";

  peers.tick();
  thing->HPmax = 255;
  as(host, [&] { thing->SetSyncVar<&DamageManager::HP>(uint8_t{255}); });
  ram(200, *solid);
  EXPECT_EQ(thing->HP, 0) << "400 is held to 255";
  peers.tick();
  ram(30, *car->object().GetComponent<BoxCollider>());
  EXPECT_EQ(car->HP, 100) << "the car does not ram itself";
}

// On the shipped level: aimed at, a car asks the display for its hint, which goes once nothing
// asks any more.
TEST(AimHint, ACarAimedAtSaysGetInWhileItIsAimedAt) {
  World world;
  World::Scope scope(world);
  ASSERT_TRUE(world.scenes().LoadScene("wastefield"));
  world.Tick(0.02f);
  PlayerHUDCanvas* hud = Norvo::Of(world).Hud.get();
  Car* car = world.FindObjectOfType<Car>();
  ASSERT_TRUE(hud && car && hud->Info);
  UIText& info = *hud->Info;
  EXPECT_FALSE(info.object().activeSelf());
  for (int frame = 0; frame < 10; ++frame) {
    car->object().SendMessage("GetInfo");
    world.Tick(0.02f);
  }
  EXPECT_TRUE(info.object().activeSelf());
  EXPECT_EQ(info.text, "Get in\nCar");
  for (int frame = 0; frame < 10; ++frame) world.Tick(0.02f);
  EXPECT_FALSE(info.object().activeSelf());
}

}  // namespace
}  // namespace norvo::testing
