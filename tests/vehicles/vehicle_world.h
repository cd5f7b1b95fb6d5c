#pragma once
// A networked test world for vehicles: flat ground, the shipped car template and characters
// that can drive, on a host and two clients that tick together.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../platform/replication/net_harness.h"
#include "../support/character_players.h"
#include "../support/test_data.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "vehicles/car.h"
#include "vehicles/car_control.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"

namespace norvo::testing {

inline constexpr const char* kDriverCharacter = R"({"object": {"name": "Character", "components": [
  {"type": "NetworkIdentity"},
  {"type": "CharacterController", "height": 1.8, "radius": 0.3, "center": [0, 0.9, 0]},
  {"type": "CharacterMotor"},
  {"type": "FPSRayActive"},
  {"type": "Animator"},
  {"type": "HumanCharacter", "MovementPreset": [{}]},
  {"type": "FPSController"},
  {"type": "CharacterDriver"}]}})";

inline constexpr const char* kGround = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [400, 1, 400]}]}]})";

inline std::string ShippedText(const std::string& relative) {
  std::ifstream in(std::string(NORVO_DATA_DIR) + "/" + relative);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class VehicleWorld : public ::testing::Test {
 protected:
  VehicleWorld() {
    data.write("templates/test/driver.json", kDriverCharacter);
    for (const char* file : {"templates/vehicles/car.json", "audio/engine.wav", "audio/hit.wav"})
      data.write(file, ShippedText(file));
    data.scene("level", kGround);
  }
  void SetUp() override {
    host = &peers.add("host");
    c1 = &peers.add("c1");
    c2 = &peers.add("c2");
    for (World* w : {host, c1, c2}) {
      w->scenes().LoadScene("level");
      auto* game = w->CreateObject("Managers")->AddComponent<GameManager>();
      game->IsBattleStart = true;
      w->local<Norvo>().gameManager = Ref<GameManager>(game);
      peer(w).RegisterSpawnable("templates/test/driver");
      peer(w).RegisterSpawnable("templates/vehicles/car");
    }
    peer(host).SetListener(&players);
    ASSERT_TRUE(peer(host).StartHost(Address()));
    peers.tick(2);
  }
  static NetworkPeer& peer(World* w) { return Peers::peer(*w); }

  // Joins as the player of its connection; the players stand along x 3 m apart, the host's own
  // at the origin.
  NetId join(World* w) {
    NetworkIdentity* mine = peers.JoinAsPlayer(*host, *w, Address());
    EXPECT_NE(mine, nullptr);
    if (!mine) return {};
    const NetId id = mine->netId();
    Norvo::Of(*w).gameManager->PlayerNetID = on<CharacterSystem>(w, id)->NetID;
    peers.tick(5);
    return id;
  }
  // A car made and spawned on the host, its wheels settled on the ground.
  NetId spawnCar(Vec3 at, float yaw = 90) {
    NetId id;
    {
      World::Scope scope(*host);
      SceneObject* car = host->Instantiate(*host->templates().Load("templates/vehicles/car"), at, Quat::Euler(0, yaw, 0));
      EXPECT_TRUE(peer(host).Spawn(car));
      id = car->GetComponent<NetworkIdentity>()->netId();
    }
    peers.tick(60);
    return id;
  }
  template <class T>
  static T* on(World* w, NetId id) { return CopyOn<T>(*w, id); }
  static CharacterDriver* driver(World* w, NetId id) { return on<CharacterDriver>(w, id); }
  template <class F>
  static void as(World* w, F f) {
    World::Scope scope(*w);
    f();
  }

  TestData data;
  Peers peers{data.dir()};
  World* host = nullptr;
  World* c1 = nullptr;
  World* c2 = nullptr;
  CharacterPlayers players{"templates/test/driver"};
};

}  // namespace norvo::testing
