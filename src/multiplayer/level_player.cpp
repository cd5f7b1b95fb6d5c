#include "multiplayer/level_player.h"

#include "characters/character_system.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(LevelPlayer, Component) {}

void LevelPlayer::Start() {
  NetworkPeer& peer = world().service<NetworkPeer>();
  if (peer.isServer() || peer.isClient()) return;
  auto* character = GetComponent<CharacterSystem>();
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!character || !game) {
    world().log().Warning("\"" + object().name + "\" is no character the local player can play");
    return;
  }
  TransportSettings loopbackOnly;
  loopbackOnly.address = "127.0.0.1";
  loopbackOnly.port = 0;
  loopbackOnly.maxConnections = 1;
  if (!peer.StartHost(loopbackOnly)) return;
  NetworkConnection* me = peer.localConnection();
  if (!peer.AddPlayerForConnection(*me, &object(), 0)) return;
  character->SetSyncVar<&DamageManager::NetID>(me->connectionId);
  game->PlayerNetID = me->connectionId;
}

}  // namespace norvo
