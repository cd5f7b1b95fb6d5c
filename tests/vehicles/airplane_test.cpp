// The drop airplane and the jump, between a host and two clients: the server flies it, puts its
// passengers out and removes it; each jump falls, opens its parachute and lands alike on every
// machine; and what a client claims about the jump is checked against what the server holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "characters/character_motor.h"
#include "characters/fps_controller.h"
#include "characters/player_view.h"
#include "items/item_data.h"
#include "platform/log/log.h"
#include "platform/physics/rigidbody.h"
#include "platform/replication/lobby_manager.h"
#include "vehicle_world.h"
#include "vehicles/airplane.h"
#include "vehicles/airplane_spawner.h"
#include "vehicles/character_sky_driving.h"
#include "world/air_drop.h"

namespace norvo::testing {
namespace {

// The vehicles' test character with the parts of a jump: a view, the free-fall body state (2)
// and a canopy.
constexpr const char* kSkyDiver = R"({"object": {"name": "Character", "tag": "Player", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor"},
  {"type": "FPSRayActive"},
  {"type": "Animator"},
  {"type": "HumanCharacter", "MovementPreset": [{}, {}, {}]},
  {"type": "FPSController"},
  {"type": "PlayerView"},
  {"type": "CharacterDriver"},
  {"type": "CharacterSkyDriving", "Parachute": {"ref": "canopy"}}],
  "children": [{"id": "canopy", "name": "Parachute", "position": [0, 4, 0]}]}})";

constexpr const char* kSkyLevel = R"({"objects": [
  {"name": "Ground", "layer": 8, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
  {"name": "Pular"},
  {"name": "Shed", "position": [2, 0.5, 22], "components": [{"type": "BoxCollider", "size": [4, 1, 4]}]},
  {"name": "AirplaneSpawner", "scale": [100, 1, 1], "components": [{"type": "AirplaneSpawner"}]}]})";

struct Flight : VehicleWorld {
  Flight() {
    data.write("templates/test/driver.json", kSkyDiver);
    for (const char* file : {"templates/vehicles/airplane.json", "templates/world/supply_crate.json"})
      data.write(file, ShippedText(file));
    data.scene("level", kSkyLevel);
  }
  void SetUp() override {
    VehicleWorld::SetUp();
    for (World* w : {host, c1, c2}) {
      peer(w).RegisterSpawnable("templates/vehicles/airplane");
      jumpButtons[w] = Ref<SceneObject>(w->Find("Pular"));
    }
  }
  // The level's flight distances, as the server reads them.
  void distances(float fly, float eject) {
    AirplaneSpawner* spawner = host->FindObjectOfType<AirplaneSpawner>();
    spawner->FlyDistance = fly;
    spawner->EjectDistance = eject;
  }
  // An airplane spawned on the host at `from`, heading level towards `towards`.
  NetId launch(Vec3 from, Vec3 towards, const std::function<void(Airplane&)>& setup = {}) {
    NetId id;
    as(host, [&] {
      SceneObject* plane = host->Instantiate(*host->templates().Load("templates/vehicles/airplane"), from,
                                             Quat::identity());
      plane->transform().LookAt({towards.x, from.y, towards.z});
      if (setup) setup(*plane->GetComponent<Airplane>());
      EXPECT_TRUE(peer(host).Spawn(plane));
      id = plane->GetComponent<NetworkIdentity>()->netId();
    });
    peers.tick(2);
    return id;
  }
  // The server seats each player as the match does.
  void board(NetId plane, std::initializer_list<NetId> players) {
    as(host, [&] {
      for (NetId p : players) driver(host, p)->PickupCarCallback(Ref<Vehicle>(on<Airplane>(host, plane)));
    });
    peers.tick(5);
  }
  static CharacterSkyDriving* sky(World* w, NetId id) { return on<CharacterSkyDriving>(w, id); }
  static bool canopyShown(World* w, NetId id) { return sky(w, id)->Parachute->activeSelf(); }
  bool jumpButtonShown(World* w) { return jumpButtons.at(w)->activeSelf(); }
  static uint8_t bodyState(World* w, NetId id) { return on<CharacterSystem>(w, id)->MovementIndex; }
  static float seconds(World* w) { return static_cast<float>(w->time.time); }

  std::map<World*, Ref<SceneObject>> jumpButtons;
};

TEST(AirplaneSpawnerPoint, LiesOnTheMarkersCircleRaisedByTheOffset) {
  TestData data;
  data.scene("level", kSkyLevel);
  World w(WorldOptions{}.withName("w").withData(data.dir()));
  w.scenes().LoadScene("level");
  w.Tick(0.02f);
  AirplaneSpawner* spawner = w.FindObjectOfType<AirplaneSpawner>();
  spawner->transform().setPosition({10, 5, -20});
  spawner->Offset = {0, 120, 0};
  Vec2 spread;
  for (int k = 0; k < 40; ++k) {
    const Vec3 p = spawner->SpawnPoint();
    EXPECT_FLOAT_EQ(p.y, 125);
    EXPECT_NEAR(Distance(Vec3{p.x, 0, p.z}, Vec3{10, 0, -20}), 100, 1e-3);
    spread = {std::max(spread.x, std::abs(p.x - 10)), std::max(spread.y, std::abs(p.z + 20))};
  }
  EXPECT_GT(spread.x, 50) << "the directions vary";
  EXPECT_GT(spread.y, 50);
}

TEST_F(Flight, EveryPlayerJumpsFallsOpensTheParachuteAndLandsAlikeOnEveryMachineAndTheAirplaneGoes) {
  const NetId a = join(c1), b = join(c2);
  distances(260, 60);
  const NetId plane = launch({0, 110, -100}, {0, 0, 0});
  EXPECT_GE(on<Airplane>(host, plane)->Seats.size(), static_cast<size_t>(LobbyManager().maxConnections))
      << "a seat for every player the lobby lets in";
  board(plane, {a, b});
  const std::string seated = std::to_string(a) + "," + std::to_string(b) + ",-1,-1,";
  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(on<Airplane>(w, plane)->SeatsData, seated) << w->name();
    EXPECT_EQ(on<CharacterSystem>(w, a)->transform().root().object().GetComponent<Airplane>(), on<Airplane>(w, plane));
    EXPECT_TRUE(jumpButtonShown(w));
  }
  // Player a leaves by the leave control, and opens its parachute with a second press 3 s later;
  // player b waits to be put out at the eject distance and for its parachute to open by itself.
  const float start = seconds(host);
  float jumpA = -1, jumpB = -1, openA = -1, openB = -1, landedA = -1, landedB = -1, gone = -1, flown = 0;
  float fastestFree = 0, slowestGlideB = 0;
  float lastY = on<CharacterSystem>(c2, b)->transform().position().y;
  for (int frame = 0; frame < 2000 && (landedA < 0 || landedB < 0 || gone < 0); ++frame) {
    if (frame == 50 || frame == 200) as(c1, [&] { on<FPSController>(c1, a)->OutVehicle(); });
    peers.tick();
    const float t = seconds(host) - start;
    if (jumpA < 0 && sky(host, a)->isJumpped) jumpA = t;
    if (const Airplane* flying = on<Airplane>(host, plane))
      flown = Distance(flying->initialPos, flying->transform().position());
    if (jumpB < 0 && sky(host, b)->isJumpped) {
      jumpB = t;
      EXPECT_NEAR(flown, 60, 0.41f) << "put out at the eject distance";
    }
    if (openA < 0 && sky(host, a)->Released) openA = t;
    if (openB < 0 && sky(host, b)->Released) openB = t;
    if (landedA < 0 && sky(host, a)->isGrounded) landedA = t;
    if (landedB < 0 && sky(host, b)->isGrounded) landedB = t;
    if (gone < 0 && !on<Airplane>(host, plane)) {
      gone = t;
      EXPECT_NEAR(flown, 260, 0.41f) << "removed at its fly distance";
    }
    // Player b's fall as its own machine moves it.
    const float y = on<CharacterSystem>(c2, b)->transform().position().y;
    const float fall = (lastY - y) / 0.02f;
    lastY = y;
    if (jumpB >= 0 && openB < 0) fastestFree = std::max(fastestFree, fall);
    if (openB >= 0 && t > openB + 0.5f && landedB < 0 && y > 1) slowestGlideB = std::max(slowestGlideB, fall);
  }
  ASSERT_GT(jumpA, 0);
  ASSERT_GT(jumpB, 0);
  EXPECT_NEAR(jumpA, 1.0f, 0.1f) << "the first press leaves the airplane";
  EXPECT_NEAR(openA - jumpA, 3.0f, 0.1f) << "the second press opens the parachute";
  EXPECT_GE(openB - jumpB, 5.0f - 0.021f) << "opened by itself 5 s after the jump";
  EXPECT_LE(openB - jumpB, 5.0f + 0.041f);
  EXPECT_NEAR(fastestFree, 20, 0.5f) << "free fall reaches the motor's fastest fall";
  EXPECT_NEAR(slowestGlideB, 5, 0.3f) << "the canopy slows the fall";
  ASSERT_GT(landedA, 0);
  ASSERT_GT(landedB, 0);
  ASSERT_GT(gone, 0);
  peers.tick(3);  // the landing's call reaches every machine

  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(on<Airplane>(w, plane), nullptr) << "gone on " << w->name();
    for (NetId p : {a, b}) {
      EXPECT_TRUE(sky(w, p)->isGrounded) << w->name();
      EXPECT_FALSE(sky(w, p)->Released) << w->name() << " " << p;
      EXPECT_FALSE(canopyShown(w, p)) << w->name() << " " << p;
      EXPECT_EQ(bodyState(w, p), 0) << w->name();
      EXPECT_LT(on<CharacterSystem>(w, p)->transform().position().y, 0.5f) << "on the ground on " << w->name();
    }
  }
  EXPECT_EQ(on<PlayerView>(c1, a)->View, PlayerViewType::FirstVeiw) << "first person again on the ground";
  // Each jump button went on its own player's machine only.
  EXPECT_TRUE(jumpButtonShown(host));
  EXPECT_FALSE(jumpButtonShown(c1));
  EXPECT_FALSE(jumpButtonShown(c2));
}

TEST_F(Flight, EveryMachineShowsTheFallAndTheCanopyAsTheServerHoldsThem) {
  const NetId a = join(c1);
  join(c2);  // stays on the ground
  distances(400, 20);
  const NetId plane = launch({0, 200, -100}, {0, 0, 0});
  board(plane, {a});
  ASSERT_TRUE(peers.tickUntil([&] { return sky(host, a)->isJumpped; }, 100));
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    EXPECT_TRUE(sky(w, a)->isJumpped) << w->name();
    EXPECT_EQ(bodyState(w, a), 2) << "the free-fall posture on " << w->name();
    EXPECT_FALSE(canopyShown(w, a)) << w->name();
  }
  EXPECT_EQ(on<PlayerView>(c1, a)->View, PlayerViewType::FreeView) << "the falling view";
  EXPECT_FLOAT_EQ(on<PlayerView>(c1, a)->OrbitDistance, 10);
  ASSERT_TRUE(peers.tickUntil([&] { return sky(host, a)->Released; }, 300));
  peers.tick(5);
  for (World* w : {host, c1, c2}) {
    EXPECT_TRUE(canopyShown(w, a)) << w->name();
    EXPECT_EQ(bodyState(w, a), 0) << w->name();
  }
  // Opened by the server for a player on another machine: that player's button alone goes.
  EXPECT_TRUE(jumpButtonShown(host));
  EXPECT_TRUE(jumpButtonShown(c2));
  EXPECT_FALSE(jumpButtonShown(c1));
}

TEST_F(Flight, PassengersStillAboardAtTheFlightsEndJumpFirstAndALandingCountsAfterTwoSeconds) {
  const NetId a = join(c1), b = join(c2);
  distances(40, 1000);  // the flight ends before anyone is put out
  const NetId plane = launch({0, 4, -20}, {0, 0, 0});
  board(plane, {a, b});
  ASSERT_TRUE(peers.tickUntil([&] { return !on<Airplane>(host, plane); }, 200));
  const float jumped = seconds(host);
  peers.tick(3);
  for (World* w : {host, c1, c2}) {
    EXPECT_EQ(on<Airplane>(w, plane), nullptr) << w->name();
    for (NetId p : {a, b}) {
      EXPECT_TRUE(sky(w, p)->isJumpped) << w->name();
      EXPECT_EQ(on<CharacterSystem>(w, p)->transform().parent(), nullptr) << w->name();
      EXPECT_TRUE(on<CharacterSystem>(w, p)->IsAlive) << w->name();
    }
  }
  // From 3 m up the ground comes within a second, but the landing waits for the jump's 2 s. One
  // lands on the level's ground, the other on a shed's roof, which is no ground layer: the server
  // sees both stand.
  ASSERT_TRUE(peers.tickUntil([&] { return on<CharacterMotor>(c1, a)->grounded && on<CharacterMotor>(c2, b)->grounded; }, 100));
  EXPECT_LT(seconds(host) - jumped, 1.5f);
  EXPECT_GT(on<CharacterSystem>(c2, b)->transform().position().y, 0.9f) << "on the roof";
  for (NetId p : {a, b}) {
    float landed = -1;
    peers.tickUntil([&] { return sky(host, p)->isGrounded && (landed = seconds(host) - jumped) > 0; }, 200);
    EXPECT_GE(landed, 2.0f) << p;
    EXPECT_LE(landed, 2.1f) << p;
  }
}

TEST_F(Flight, ClaimsOfAClientThatTheServerDoesNotHoldAreRefused) {
  const NetId a = join(c1);
  const NetId plane = launch({0, 100, -100}, {0, 0, 0});
  struct Case {
    const char* what;
    std::function<void()> send;
    std::string refusal;
  };
  const std::string name = on<CharacterSystem>(host, a)->object().name;
  const Case cases[] = {
      {"a jump", [&] { sky(c1, a)->Command<&CharacterSkyDriving::CmdJumpOutThePlane>(); },
       "Refused CmdJumpOutThePlane of " + name + " from a client: the server takes it"},
      {"a landing", [&] { sky(c1, a)->Command<&CharacterSkyDriving::CmdLanded>(); },
       "Refused CmdLanded of " + name + " from a client: the server takes it"},
      {"a parachute on foot", [&] { sky(c1, a)->Command<&CharacterSkyDriving::CmdReleaseParachute>(); },
       "Refused to open the parachute of " + name + ": it is not falling"},
      {"a seat in the airplane", [&] { driver(c1, a)->Command<&CharacterDriver::CmdRequstToGetCar>(static_cast<int>(plane)); },
       "Refused a seat in \"" + on<Airplane>(host, plane)->object().name + "\" to " + name +
           ": only the server seats passengers in it"},
  };
  for (const Case& c : cases) {
    LogCapture hostLog(host->log());
    as(c1, c.send);
    peers.tick(3);
    EXPECT_EQ(hostLog.count(LogLevel::Warning, c.refusal), 1) << c.what;
    EXPECT_FALSE(sky(host, a)->isJumpped) << c.what;
    EXPECT_FALSE(sky(host, a)->isGrounded) << c.what;
    EXPECT_FALSE(sky(host, a)->Released) << c.what;
    EXPECT_EQ(bodyState(host, a), 0) << c.what;
    EXPECT_EQ(on<Airplane>(host, plane)->SeatOf(static_cast<int>(a)), -1) << c.what;
  }
}

TEST_F(Flight, ASupplyFlightDropsItsCrateOnlyWhenItPassesWithinTwentyUnits) {
  join(c1);
  struct Case {
    float beside;
    size_t crates;
  };
  for (const Case& c : {Case{0, 1}, Case{19, 1}, Case{30, 0}}) {
    launch({c.beside, 40, -60}, {c.beside, 0, 0}, [](Airplane& plane) {
      plane.DropSupply = true;
      plane.SetDrop({0, 25, 0});
    });
    peers.tick(250);
    for (World* w : {host, c1}) {
      EXPECT_EQ(w->FindObjectsOfType<AirDrop>().size(), c.crates) << c.beside << " beside, on " << w->name();
      for (Rigidbody* body : w->FindObjectsOfType<Rigidbody>()) w->Destroy(&body->object());
    }
    peers.tick();
  }
}

// The flight's level with what a crate needs to be looted: the registry, the shared lists of
// players and a catalogue of one cap.
struct SupplyFlight : Flight {
  SupplyFlight() {
    data.write("templates/test/cap.json", R"({"object": {"name": "Cap", "components": [{"type": "NetworkIdentity"},
      {"type": "ItemData", "ItemName": "Cap", "Stack": true}]}})");
    std::string level = kSkyLevel;
    level.insert(level.find('[') + 1, R"({"name": "Managers", "components": [{"type": "NorvoManager"},
      {"type": "AIManager"}, {"type": "ItemManager", "ItemsList": [{"template": "templates/test/cap"}]}]},)");
    data.scene("level", level);
  }
  static std::vector<ItemData*> pickups(World* w) {
    std::vector<ItemData*> out;
    for (ItemData* d : w->FindObjectsOfType<ItemData>())
      if (d->object().activeInHierarchy()) out.push_back(d);
    return out;
  }
};

// What the supply flight drops is the game's air drop: it comes down under its parachute, which
// every machine sees go once it lands, and it unpacks for the first player who walks up to it.
TEST_F(SupplyFlight, ItsCrateLandsUnderItsParachuteAndThePlayerWhoReachesItLootsIt) {
  join(c1);
  launch({0, 40, -60}, {0, 0, 0}, [](Airplane& plane) {
    plane.DropSupply = true;
    plane.SetDrop({0, 25, 0});
  });
  auto landed = [](World* w) {
    const std::vector<AirDrop*> crates = w->FindObjectsOfType<AirDrop>();
    return crates.size() == 1 && crates[0]->Landed;
  };
  ASSERT_TRUE(peers.tickUntil([&] { return landed(host) && landed(c1); }, 600));
  for (World* w : {host, c1}) EXPECT_FALSE(w->FindObjectOfType<AirDrop>()->Parachute->activeSelf()) << w->name();
  peers.tick(10);
  EXPECT_TRUE(pickups(host).empty()) << "nobody has come near it yet";

  const Vec3 crate = host->FindObjectOfType<AirDrop>()->transform().position();
  as(host, [&] {
    SceneObject* looter = host->CreateObject("Looter");
    looter->tag = "Player";
    looter->transform().setPosition(crate + Vec3{1.5f, 0, 0});
  });
  peers.tick(10);
  for (World* w : {host, c1}) {
    ASSERT_EQ(pickups(w).size(), 3u) << "its three items, on " << w->name();
    for (const ItemData* d : pickups(w)) EXPECT_LT(Distance(d->transform().position(), crate), 3) << w->name();
  }
}

}  // namespace
}  // namespace norvo::testing
