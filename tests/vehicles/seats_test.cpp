// Seats between a host and two clients: who sits where is the server's to say, every machine
// shows the same ride, and what a client claims is checked against what the server holds.
#include <gtest/gtest.h>

#include <cmath>

#include "characters/fps_controller.h"
#include "platform/log/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/rigidbody.h"
#include "vehicle_world.h"

namespace norvo::testing {
namespace {

TEST(SeatsText, ListsEachSeatsPassengerWithATrailingComma) {
  EXPECT_EQ(WriteSeatsText({7, -1, -1}), "7,-1,-1,");
  EXPECT_EQ(WriteSeatsText({-1, -1, -1}), "-1,-1,-1,");
  EXPECT_EQ(WriteSeatsText({}), "");

  struct Case {
    const char* text;
    size_t seats;
    std::optional<std::vector<int>> read;
  };
  const Case cases[] = {
      {"7,-1,-1,", 3, std::vector<int>{7, -1, -1}},
      {"7,-1,-1", 3, std::vector<int>{7, -1, -1}},
      {"7,-1", 3, std::nullopt},                     // fewer fields than seats: not applied
      {"7,-1,", 3, std::vector<int>{7, -1, 0}},      // the empty field after the last comma counts
      {"x,5,,", 3, std::vector<int>{0, 5, 0}},       // a field that is no number reads as 0
      {"12,99999999999,", 2, std::vector<int>{12, 0}},
      {"3,4,5,6,", 2, std::vector<int>{3, 4}},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadSeatsText(c.text, c.seats), c.read) << c.text;
}

struct Seats : VehicleWorld {
  // Client `w`'s own character uses the car: by its use ray when `byRay`, else by the car's id.
  void board(World* w, NetId me, NetId car, bool byRay) {
    as(w, [&] {
      CharacterSystem* c = on<CharacterSystem>(w, me);
      if (byRay) {
        const Vec3 eye = c->transform().position() + Vec3{0, 1.6f, 0};
        c->Interactive(eye, (on<Car>(w, car)->transform().position() - eye).normalized());
      } else {
        c->Interactive(&on<Car>(w, car)->object());
      }
    });
    peers.tick(5);
  }
  std::string seats(World* w, NetId car) { return on<Car>(w, car)->SeatsData; }
};

TEST_F(Seats, ADriverAndAPassengerRideAlikeOnEveryMachineAndGetOutBesideTheCar) {
  const NetId a = join(c1), b = join(c2);
  const NetId car = spawnCar({4.5f, 0.6f, 3});
  const std::string ida = std::to_string(a), idb = std::to_string(b);
  LogCapture hostLog(host->log()), c1Log(c1->log());

  board(c1, a, car, true);
  const std::string found = "Found a car netID(" + std::to_string(car) + ") callback : Find open seat = 0";
  EXPECT_EQ(hostLog.count(found), 1);
  EXPECT_EQ(c1Log.count(found), 1);
  board(c2, b, car, false);
  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(seats(w, car), ida + "," + idb + ",") << w->name();
    EXPECT_TRUE(driver(w, a)->InDriverSeat()) << w->name();
    EXPECT_FALSE(driver(w, b)->InDriverSeat()) << w->name();
  }
  EXPECT_FALSE(driver(host, a)->GetComponent<CharacterController>()->enabled()) << "no capsule while seated";

  // Along a path, by the player's move input: ahead, then bending left. The client copies follow
  // the server's pose; the passenger rides where its seat is on every machine.
  FPSController* control = on<FPSController>(c1, a);
  float worst = 0;
  for (int frame = 0; frame < 200; ++frame) {
    as(c1, [&] { control->MoveCommand({frame < 100 ? 0.0f : -1.0f, 0, 1}, false); });
    peers.tick();
    const Vec3 there = on<Car>(host, car)->transform().position();
    for (World* w : {c1, c2}) worst = std::max(worst, Distance(on<Car>(w, car)->transform().position(), there));
    const Vec3 seat = on<Car>(c2, car)->Seats[1]->transform().position();
    ASSERT_LT(Distance(driver(c2, b)->transform().position(), seat), 1e-3f) << frame;
  }
  const Vec3 moved = on<Car>(host, car)->transform().position();
  EXPECT_GT(Distance(moved, Vec3{4.5f, moved.y, 3}), 10) << "the car went somewhere";
  EXPECT_GT(std::fabs(on<Car>(host, car)->transform().eulerAngles().y - 90), 10) << "and turned";
  EXPECT_LT(worst, 1.0f) << "a client's car is never more than a metre from the server's";
  // Braking (jump) to a halt, every copy comes to the server's pose.
  for (int frame = 0; frame < 250; ++frame) {
    as(c1, [&] { control->MoveCommand({0, 0, 0}, true); });
    peers.tick();
  }
  EXPECT_TRUE(on<Car>(host, car)->brakeTemp);
  for (World* w : {c1, c2})
    EXPECT_LT(Distance(on<Car>(w, car)->transform().position(), on<Car>(host, car)->transform().position()), 0.05f);
  EXPECT_TRUE(on<Car>(c1, car)->GetComponent<Rigidbody>()->isKinematic) << "a client's car only follows";

  // The driver gets out: its seat empties everywhere and it stands on the ground beside the car.
  as(c1, [&] { driver(c1, a)->OutVehicle(); });
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(seats(w, car), "-1," + idb + ",") << w->name();
    EXPECT_FALSE(driver(w, a)->CurrentVehicle) << w->name();
    EXPECT_EQ(driver(w, a)->transform().parent(), nullptr) << w->name();
  }
  CharacterDriver* out = driver(c1, a);
  const Transform& body = on<Car>(c1, car)->transform();
  EXPECT_LT(body.InverseTransformPoint(out->transform().position()).x, -1.2f) << "on the driver's side, outside";
  EXPECT_NEAR(out->transform().position().y, 0, 0.05f) << "on the ground";
  EXPECT_TRUE(out->GetComponent<CharacterController>()->enabled());
  EXPECT_EQ(hostLog.count("Get out this 飞机 " + ida), 1);
}

TEST_F(Seats, TheServerHoldsEveryClaimToWhatItKnows) {
  const NetId a = join(c1), b = join(c2);
  const NetId car = spawnCar({4.5f, 0.6f, 3});
  LogCapture hostLog(host->log());

  // From 100 m away (where the server holds it), a request by id seats nobody.
  as(host, [&] { on<CharacterSystem>(host, b)->transform().setPosition({100, 0.05f, 0}); });
  peers.tick(2);
  as(c2, [&] { driver(c2, b)->Command<&CharacterDriver::CmdRequstToGetCar>(static_cast<int>(car)); });
  // Nor does an id that is a character, not a vehicle.
  as(c2, [&] { driver(c2, b)->Command<&CharacterDriver::CmdRequstToGetCar>(static_cast<int>(a)); });
  peers.tick(5);
  EXPECT_EQ(seats(host, car), "-1,-1,");
  EXPECT_EQ(hostLog.count(LogLevel::Warning, "Refused a seat in \"Car\" to Character: it is out of reach"), 1);
  EXPECT_EQ(hostLog.count(LogLevel::Warning, "Refused a seat to Character: " + std::to_string(a) + " is no vehicle"), 1);
  // Getting out of a car it is not in gets nobody out.
  as(c2, [&] { driver(c2, b)->Command<&CharacterDriver::CmdOutVehicle>(); });
  peers.tick(5);
  EXPECT_EQ(hostLog.count("Get out this"), 0);
  EXPECT_EQ(seats(host, car), "-1,-1,");

  // Driving input from someone not in a driver's seat moves nothing; nor does input that is no
  // number; input out of range is held to it.
  as(c2, [&] { driver(c2, b)->Drive({0, 1}, false); });
  board(c1, a, car, true);
  ASSERT_TRUE(driver(host, a)->InDriverSeat());
  Car* there = on<Car>(host, car);
  as(c2, [&] { driver(c2, b)->Drive({0, 1}, false); });
  as(c1, [&] { driver(c1, a)->Drive({1000, std::nanf("")}, false); });
  peers.tick(2);
  EXPECT_FALSE(there->incontrol);
  EXPECT_EQ(hostLog.count(LogLevel::Warning, "Dropped a driving input of Character that is not a number"), 1);
  as(c1, [&] { driver(c1, a)->Drive({1000, -3}, true); });
  peers.tick(2);
  EXPECT_EQ(there->inputTemp, (Vec2{1, -1}));

  // Seated already, a second request takes no second seat; a taken seat stays its holder's.
  as(c1, [&] { driver(c1, a)->Command<&CharacterDriver::CmdRequstToGetCar>(static_cast<int>(car)); });
  peers.tick(5);
  EXPECT_EQ(seats(host, car), std::to_string(a) + ",-1,");
  EXPECT_EQ(hostLog.count(LogLevel::Warning, "Refused a seat in \"Car\" to Character: it is seated"), 1);
  as(host, [&] { on<CharacterSystem>(host, b)->transform().setPosition({3, 0.05f, 0}); });
  peers.tick(2);
  board(c2, b, car, false);
  EXPECT_EQ(seats(host, car), std::to_string(a) + "," + std::to_string(b) + ",");
}

TEST_F(Seats, TheLastFreeSeatGoesToTheFirstAskerAndTheOtherHearsThereIsNone) {
  const NetId a = join(c1), b = join(c2);
  const NetId car = spawnCar({4.5f, 0.6f, 3});
  // One seat only is free: a character of the server's own sits in the other.
  NetId held = 0;
  as(host, [&] {
    SceneObject* someone = host->Instantiate(*host->templates().Load("templates/test/driver"), {4.5f, 0.05f, 6},
                                             Quat::identity());
    ASSERT_TRUE(peer(host).Spawn(someone));
    held = someone->GetComponent<NetworkIdentity>()->netId();
    on<Car>(host, car)->GetInTheVehicle(someone->GetComponent<CharacterDriver>(), 0);
  });
  peers.tick(2);
  LogCapture c2Log(c2->log());
  as(c1, [&] { on<CharacterSystem>(c1, a)->Interactive(&on<Car>(c1, car)->object()); });
  as(c2, [&] { on<CharacterSystem>(c2, b)->Interactive(&on<Car>(c2, car)->object()); });
  peers.tick(5);
  EXPECT_EQ(on<Car>(host, car)->Seats[1]->PassengerID, static_cast<int>(a));
  EXPECT_EQ(c2Log.count("Found a car netID(" + std::to_string(car) + ") callback : Find open seat = -1"), 1);
  EXPECT_FALSE(driver(host, b)->CurrentVehicle);
  EXPECT_EQ(seats(c2, car), std::to_string(held) + "," + std::to_string(a) + ",");
}

TEST_F(Seats, NobodyGoesDownWithTheSeatTheyLeaveBehind) {
  const NetId a = join(c1), b = join(c2);
  const NetId car = spawnCar({4.5f, 0.6f, 3});
  board(c1, a, car, false);
  board(c2, b, car, false);
  ASSERT_EQ(seats(host, car), std::to_string(a) + "," + std::to_string(b) + ",");

  // A passenger who dies frees its seat; its dead body gets no capsule back.
  as(host, [&] { on<CharacterSystem>(host, a)->SetSyncVar<&DamageManager::HP>(uint8_t{0}); });
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(seats(w, car), "-1," + std::to_string(b) + ",") << w->name();
    EXPECT_EQ(driver(w, a)->transform().parent(), nullptr) << w->name();
    EXPECT_FALSE(driver(w, a)->GetComponent<CharacterController>()->enabled()) << w->name();
  }
  // The dead do not get in again.
  as(c1, [&] { driver(c1, a)->Command<&CharacterDriver::CmdRequstToGetCar>(static_cast<int>(car)); });
  peers.tick(5);
  EXPECT_EQ(seats(host, car), "-1," + std::to_string(b) + ",");

  // The vehicle going puts its passengers out first, alive.
  as(host, [&] { peer(host).Destroy(&on<Car>(host, car)->object()); });
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    ASSERT_NE(driver(w, b), nullptr) << w->name();
    EXPECT_FALSE(driver(w, b)->CurrentVehicle) << w->name();
    EXPECT_TRUE(on<CharacterSystem>(w, b)->IsAlive) << w->name();
  }
}

TEST_F(Seats, APassengerWhoseConnectionIsGoneFreesItsSeat) {
  const NetId a = join(c1);
  const NetId car = spawnCar({4.5f, 0.6f, 3});
  board(c1, a, car, false);
  ASSERT_EQ(seats(host, car), std::to_string(a) + ",-1,");
  peer(c1).StopClient();
  peers.tick(30);
  EXPECT_EQ(seats(host, car), "-1,-1,");
}

}  // namespace
}  // namespace norvo::testing
