#pragma once
// A match in one process: the menu's managers and a level with a display, three spawn points, bots, a zone of
// three stages (the last with a supply drop) and a plane, hosted by one world that others join.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "hosted_game.h"
#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "multiplayer/network_gameplay_manager.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"

namespace norvo::testing {

// The menu's managers and a level with three spawn points, a zone of three stages and a plane.
inline const char* kMatchLobby = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}]},
  {"name": "Managers", "components": [{"type": "GameManager", "BotNumber": 0},
    {"type": "CharacterManager", "CharacterPresets": [{"CharacterPrefab": {"template": "templates/walker"}}]}]},
  {"name": "Network", "components": [{"type": "GameNetwork", "lobbyScene": "lobby", "networkAddress": "127.0.0.1",
    "maxConnections": 8,
    "lobbyPlayerPrefab": {"template": "templates/lobby_player"},
    "gamePlayerPrefab": {"template": "templates/connector"}, "playerPrefab": {"template": "templates/connector"},
    "NetworkGamePlay": {"template": "templates/match"}}]}]})";
inline const char* kMatchLevel = R"({"objects": [
  {"name": "Registry", "components": [{"type": "NorvoManager"}, {"type": "PlayerManager", "AutoRespawn": false}]},
  {"name": "HUD", "components": [{"type": "PlayerHUDCanvas"}]},
  {"name": "Ground", "position": [0, -0.5, 0], "scale": [400, 1, 400], "components": [{"type": "BoxCollider"}]},
  {"name": "Spawn A", "position": [10, 0.05, 0], "components": [{"type": "PlayerSpawner"}]},
  {"name": "Spawn B", "position": [-10, 0.05, 0], "components": [{"type": "PlayerSpawner"}]},
  {"name": "Spawn C", "position": [0, 0.05, 10], "components": [{"type": "PlayerSpawner"}]},
  {"name": "Bots", "position": [0, 0.05, -20], "scale": [4, 1, 4], "components": [{"type": "EnemySpawner",
    "AutoSpawn": false, "PlayerEnter": false, "MaxObject": 0, "ObjectSpawn": [{"template": "templates/post"}]}]},
  {"name": "Zone", "components": [{"type": "ZoneSchedule", "Centre": [5, 0, 5], "DeadAreas": [
    {"Time": 1, "EscapeTime": 0, "Radius": 100},
    {"Time": 30, "EscapeTime": 20, "Radius": 50, "Damage": 5},
    {"Time": 2, "EscapeTime": 2, "Radius": 5, "Damage": 20, "AirDrop": true}]}]}]})";

struct Match : HostedGame {
  Match() {
    data.scene("lobby", kMatchLobby);
    data.scene("level", kMatchLevel);
    data.write("templates/walker.json", R"({"object": {"name": "Walker", "tag": "Player", "components": [
      {"type": "NetworkIdentity"}, {"type": "CharacterController"}, {"type": "CharacterMotor"},
      {"type": "Animator"}, {"type": "HumanCharacter", "DestroyOnDead": false}]}})");
    // A player standing where the test puts it: no capsule, no gravity.
    data.write("templates/post.json", R"({"object": {"name": "Post", "tag": "Player", "components": [
      {"type": "NetworkIdentity"}, {"type": "Animator"}, {"type": "HumanCharacter"}]}})");
    data.write("templates/connector.json",
               R"({"object": {"name": "Connector", "components": [{"type": "NetworkIdentity"}, {"type": "PlayerConnector"}]}})");
    data.write("templates/lobby_player.json",
               R"({"object": {"name": "Lobby", "components": [{"type": "NetworkIdentity"}, {"type": "LobbyPlayer"}]}})");
    data.write("templates/plane.json", R"({"object": {"name": "Plane"}})");
    data.write("templates/zone_picture.json", R"({"object": {"name": "Picture", "scale": [1, 0.5, 1]}})");
    data.write("templates/match.json", R"({"object": {"name": "Match", "components": [{"type": "NetworkIdentity"},
      {"type": "PlayersManager"}, {"type": "ScoreManager"},
      {"type": "NetworkGameplayManager", "CountdownToPlane": 3, "ReturnToMenuDelay": -1,
       "AirplaneObject": {"template": "templates/plane"},
       "SafeArea": {"template": "templates/zone_picture"}, "DeadArea": {"template": "templates/zone_picture"}}]}})");
    start();
    Peers::peer(*host).RegisterSpawnable("templates/post");
  }
  static NetworkGameplayManager* match(World& w) { return Norvo::Of(w).NetworkGameplay.get(); }
  // The host's copy of a machine's character.
  CharacterSystem* onHost(World& w) {
    const int id = mine(w)->NetID;
    for (CharacterSystem* c : host->FindObjectsOfType<CharacterSystem>())
      if (c->NetID == id) return c;
    return nullptr;
  }
  void kill(CharacterSystem& c, int attacker = -1) {
    World::Scope scope(*host);
    c.ApplyDamage(255, Vec3::up(), attacker, 0);
  }
  // A player of the server's own at `position`, as a bot is.
  CharacterSystem& post(Vec3 position) {
    World::Scope scope(*host);
    SceneObject* p = host->Instantiate(*host->templates().Load("templates/post"), position, Quat::identity());
    Peers::peer(*host).Spawn(p);
    return *p->GetComponent<CharacterSystem>();
  }
  double now() const { return host->time.timeSinceLevelLoad(); }
  void tickFor(double seconds) { peers->tick(static_cast<int>(std::lround(seconds / 0.02))); }
};

}  // namespace norvo::testing
