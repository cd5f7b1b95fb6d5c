// A game world started as the norvo program starts one headless: the boot scene, then the
// menu's start button of `request` pressed by the command-line start, one frame of 1/60 s of
// game time at a time (as a headless program runs). A dedicated server of a level, as
// norvo-server serves it on loopback, and clients that start as `norvo --connect` does.
#pragma once

#include <string>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "core/norvo.h"
#include "driver/command_line_start.h"
#include "multiplayer/game_network.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/physics/character_controller.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_peer.h"

namespace norvo::bench {

inline constexpr float kDt = 1.0f / 60;

struct StartedGame {
  StartedGame(const std::string& name, StartRequest request) : world(WorldOptions{}.withName(name)), start(request) {
    world.log().setLevel(LogLevel::Warning);
    World::Scope scope(world);
    world.scenes().LoadScene("boot");
  }
  void frame() {
    world.Tick(kDt);
    start.afterFrame(world);
  }
  // The local player's character is made and on the ground.
  bool standing() {
    World::Scope scope(world);
    CharacterSystem* c = LocalPlayerCharacter(world);
    if (!c) return false;
    auto* body = c->object().GetComponent<CharacterController>();
    return body && body->isGrounded();
  }
  World world;
  CommandLineStart start;
};

struct DedicatedServer {
  explicit DedicatedServer(const std::string& scene) {
    world.log().setLevel(LogLevel::Warning);
    World::Scope scope(world);
    world.scenes().LoadScene(scene);
    network = Norvo::Of(world).gameNetwork.get();
    network->LevelAlone = false;
    network->networkAddress = "127.0.0.1";
    network->networkPort = 0;
    network->maxConnections = 32;
  }
  // After the settings that the match reads as it starts (the bots' number).
  void serve() {
    World::Scope scope(world);
    network->ServeLevel(false);
  }
  int port() { return network->peer().port(); }
  void frame() { world.Tick(kDt); }
  uint64_t bytes(bool sent) const {
    uint64_t n = 0;
    for (NetworkConnection* c : network->peer().connections()) n += sent ? c->bytesSent : c->bytesReceived;
    return n;
  }
  World world{WorldOptions{}.withName("server")};
  GameNetwork* network = nullptr;
};

inline StartRequest ConnectTo(int port) {
  StartRequest r;
  r.type = NorvoGameType::Connect;
  r.address = "127.0.0.1";
  r.port = port;
  return r;
}

struct Client : StartedGame {
  explicit Client(int port) : StartedGame("client", ConnectTo(port)) {}
};

}  // namespace norvo::bench
