#include "multiplayer/player_connector.h"

#include "characters/character_system.h"
#include "core/character_manager.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "multiplayer/player_identity.h"
#include "multiplayer/player_lobby.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_identity.h"
#include "platform/net/utf8.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(PlayerConnector, NetworkBehaviour) {
  type.fields<&Self::SpawnwDelay, &Self::AutoSpawn>()
      .syncVars<&Self::PlayingCharacter, &Self::ConnectID>()
      .commands<&Self::CmdRequestSpawnPlayer, &Self::CmdRequestSpawnWithTeam, &Self::CmdTellServerMyInfo,
                &Self::CmdTellServerMyCharacter, &Self::CmdProveIdentity>()
      .methods<&Self::RequestSpawn, &Self::RequestSpawnWithTeam>();
}

// The automatic spawn delay is counted from here.
void PlayerConnector::Awake() { *timetmp_ = world().time.time; }

// The id is the server's from the start, so that nothing a client says can change it.
void PlayerConnector::OnStartServer() { SetSyncVar<&PlayerConnector::ConnectID>(static_cast<int>(netId())); }

void PlayerConnector::OnStartLocalPlayer() {
  NetID = netId();
  SetSyncVar<&PlayerConnector::ConnectID>(static_cast<int>(NetID));
  if (!world().service<NetworkPeer>().isClient()) {
    world().log().Warning("The player connector has no client to tell the server of its player");
    return;
  }
  Norvo& registry = Norvo::Of(world());
  GameManager* game = registry.gameManager.get();
  Command<&PlayerConnector::CmdTellServerMyInfo>(ConnectID, game ? game->UserName : "", game ? game->Team : "",
                                                 registry.GameKeyVersion);
  Command<&PlayerConnector::CmdProveIdentity>(InstallSecret(world().prefs()));
}

void PlayerConnector::CmdProveIdentity(std::string secret) { *proof_ = SecretDigest(secret); }

void PlayerConnector::Update() {
  if (!isLocalPlayer() || ConnectID == -1) return;
  Norvo& registry = Norvo::Of(world());
  if (!PlayingCharacter) {
    if (PlayerManager* players = registry.playerManager.get())
      if (CharacterSystem* mine = players->PlayingCharacter.get()) {
        PlayingCharacter = Ref<SceneObject>(&mine->object());
        Command<&PlayerConnector::CmdTellServerMyCharacter>(PlayingCharacter);
      }
  }
  if (GameManager* game = registry.gameManager.get()) game->PlayerNetID = ConnectID;
  if (!PlayingCharacter && AutoSpawn && !*spawnAsked_ && world().time.time > *timetmp_ + SpawnwDelay) {
    sendSpawnRequest(0, -1);
    *timetmp_ = world().time.time;
  }
}

void PlayerConnector::RequestSpawn(int spawnpoint) { sendSpawnRequest(0, spawnpoint); }

void PlayerConnector::RequestSpawnWithTeam(uint8_t team, int spawnpoint) { sendSpawnRequest(team, spawnpoint); }

void PlayerConnector::sendSpawnRequest(uint8_t team, int spawnpoint) {
  Norvo& registry = Norvo::Of(world());
  GameManager* game = registry.gameManager.get();
  CharacterManager* characters = registry.characterManager.get();
  const std::string userID = game ? game->UserID : "", userName = game ? game->UserName : "",
                    key = game ? game->CharacterKey : "";
  const int index = characters ? characters->CharacterIndex : 0;
  if (team == 0)
    Command<&PlayerConnector::CmdRequestSpawnPlayer>(Vec3{}, ConnectID, userID, userName, index, key, spawnpoint);
  else
    Command<&PlayerConnector::CmdRequestSpawnWithTeam>(Vec3{}, ConnectID, userID, userName, index, key, team,
                                                        spawnpoint);
  // The server answers with the character and destroys this connector; a copy gone before that
  // would miss the server's messages about it (its ownership passing to the character).
  *spawnAsked_ = true;
}

void PlayerConnector::CmdRequestSpawnPlayer(Vec3 /*position*/, int /*connectid*/, std::string userid,
                                            std::string usename, int characterindex, std::string characterkey,
                                            int spawn) {
  spawnOnServer(0, std::move(userid), std::move(usename), characterindex, std::move(characterkey), spawn);
}

void PlayerConnector::CmdRequestSpawnWithTeam(Vec3 /*position*/, int /*connectid*/, std::string userid,
                                              std::string usename, int characterindex, std::string characterkey,
                                              uint8_t team, int spawn) {
  spawnOnServer(team, std::move(userid), std::move(usename), characterindex, std::move(characterkey), spawn);
}

// The id a client sends is not used: the player is who the server made this connector for.
void PlayerConnector::spawnOnServer(uint8_t team, std::string userid, std::string usename, int characterindex,
                                    std::string characterkey, int spawn) {
  if (*spawnHandled_) return;
  *spawnHandled_ = true;
  NetworkConnection* owner = connectionToClient();
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!userid.empty() && !ClaimIdentity(world().prefs(), userid, *proof_)) {
    world().log().Warning("Connection " + std::to_string(ConnectID) +
                          " claimed a save identity without its install's proof; it plays none");
    return;
  }
  if (owner && network && !takeOver(userid, *owner))
    network->RequestSpawnPlayer(Vec3{}, ConnectID, std::move(userid),
                                utf8::CutToBytes(WithoutPlayersSeparators(std::move(usename)), kLobbyNameBytes),
                                characterindex, std::move(characterkey), team, spawn, *owner);
  world().service<NetworkPeer>().Destroy(&object());
}

bool PlayerConnector::takeOver(const std::string& userid, NetworkConnection& owner) {
  if (userid.empty()) return false;
  NetworkPeer& peer = world().service<NetworkPeer>();
  for (CharacterSystem* character : world().FindObjectsOfType<CharacterSystem>()) {
    NetworkConnection* before = character->connectionToClient();
    if (!character->isServer() || character->UserID != userid || !before || before == &owner || !character->IsAlive)
      continue;
    if (!peer.ReplacePlayerForConnection(owner, &character->object(), 0)) return false;
    character->SetSyncVar<&DamageManager::NetID>(ConnectID);
    world().log().Info("Connection " + std::to_string(ConnectID) + " took back the character of connection " +
                       std::to_string(before->connectionId));
    peer.disconnect(*before);
    return true;
  }
  return false;
}

void PlayerConnector::CmdTellServerMyInfo(int /*id*/, std::string username, std::string team, std::string gamekey) {
  // The text comes from the client, so the list's separators are taken out of name and team before
  // they enter the players list. The entry is filed under the server's ConnectID. Before the match
  // manager exists there is no list, and only the log line is written.
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get())
    if (PlayersManager* players = network->playersManager())
      players->UpdatePlayerInfo(ConnectID, 0, 0, WithoutPlayersSeparators(std::move(username)),
                                WithoutPlayersSeparators(std::move(team)), std::move(gamekey), true);
  world().log().Info("NetID " + std::to_string(ConnectID) + " has connect to the server");
}

void PlayerConnector::CmdTellServerMyCharacter(Ref<SceneObject> player) {
  SceneObject* object = player.get();
  NetworkIdentity* identity = object ? object->GetComponent<NetworkIdentity>() : nullptr;
  // The named object must belong to the same connection as this connector. The null test on this
  // connector's own connection matters: without it, an object with no owner would match a
  // connector that has none either.
  if (!identity || !connectionToClient() || identity->connectionToClient() != connectionToClient()) {
    world().log().Warning("Connection " + std::to_string(ConnectID) + " named a character it does not own");
    return;
  }
  // Set on the server as a sync variable, so the accepted character reaches the other peers too.
  SetSyncVar<&PlayerConnector::PlayingCharacter>(player);
}

}  // namespace norvo
