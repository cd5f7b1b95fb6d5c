#pragma once
// The placeholder a connection gets outside the lobby. On its owning client it tells the server
// who the player is and asks for a character; the server makes the character for the
// connection and the placeholder goes.
//
// The server trusts none of the ids a client sends: the player's id is always this connector's
// own network id, one character is made per connection, a character reported as the player's
// must be owned by the same connection, and a save identity is played only with the proof of
// the install it belongs to (player_identity.h).
#include <cstdint>
#include <string>

#include "platform/math/vector.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class PlayerConnector : public NetworkBehaviour {
 public:
  Ref<SceneObject> PlayingCharacter;  // synchronised
  NetId NetID = 0;                    // this connector's network id, on the owning client
  float SpawnwDelay = 1;              // seconds before the automatic spawn request
  bool AutoSpawn = true;
  int ConnectID = -1;                 // synchronised: the player's id in the whole game

  void Awake() override;
  void OnStartServer() override;
  void OnStartLocalPlayer() override;
  void Update() override;

  void RequestSpawn(int spawnpoint);
  void RequestSpawnWithTeam(uint8_t team, int spawnpoint);

  void CmdRequestSpawnPlayer(Vec3 position, int connectid, std::string userid, std::string usename,
                             int characterindex, std::string characterkey, int spawn);
  void CmdRequestSpawnWithTeam(Vec3 position, int connectid, std::string userid, std::string usename,
                               int characterindex, std::string characterkey, uint8_t team, int spawn);
  void CmdTellServerMyInfo(int id, std::string username, std::string team, std::string gamekey);
  void CmdTellServerMyCharacter(Ref<SceneObject> player);
  // The install's secret, to the server only, before the spawn request; the server keeps its
  // digest for this connection.
  void CmdProveIdentity(std::string secret);

 private:
  void sendSpawnRequest(uint8_t team, int spawnpoint);
  void spawnOnServer(uint8_t team, std::string userid, std::string usename, int characterindex,
                     std::string characterkey, int spawn);
  PerInstance<double> timetmp_;
  PerInstance<bool> spawnHandled_;  // server: this connector's request was answered
  PerInstance<bool> spawnAsked_;    // client: the request is on its way; the server then destroys this connector
  PerInstance<std::string> proof_;  // server: the digest of the secret this connection sent
  // Server: the living character another connection plays under `userid`, which this one,
  // proven, takes over; that connection is closed.
  bool takeOver(const std::string& userid, NetworkConnection& owner);
};

}  // namespace norvo
