/*
 * Works in two stages: Start brings up the loopback host and hands it the character, then Update
 * waits for the character to be recognised as local, gives it its identity, loads its record and
 * begins the timed saves. played_ is set only at the end of Start, so if any earlier step fails or
 * a network game is running, Update and the save at quitting do nothing.
 */
#include "multiplayer/level_player.h"

#include "core/game_manager.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(LevelPlayer, Component) { type.fields<&Self::SaveInterval>(); }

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
  // The host must be running first, as its local connection is what the character is bound to.
  if (!peer.AddPlayerForConnection(*me, &object(), 0)) return;
  character->SetSyncVar<&DamageManager::NetID>(me->connectionId);
  game->PlayerNetID = me->connectionId;
  *played_ = Ref<CharacterSystem>(character);
}

void LevelPlayer::Update() {
  CharacterSystem* character = played_->get();
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!character || !game) return;
  const double now = world().time.time;
  if (!*loaded_) {
    if (!character->IsMine) return;  // recognised at its own next step
    // The identity a network game's server gives a spawned character, from this machine's profile.
    character->SetSyncVar<&DamageManager::UserID>(game->UserID);
    character->SetSyncVar<&DamageManager::UserName>(game->UserName);
    character->SetSyncVar<&CharacterSystem::CharacterKey>(game->CharacterKey);
    character->LoadCharacterData(true);
    *loaded_ = true;
    *savedAt_ = now;
    return;
  }
  // With a load at 10 s and an interval of 5, the first save comes at 15 s or just after, and the
  // next is counted from that save.
  if (character->IsAlive && now >= *savedAt_ + SaveInterval) {
    *savedAt_ = now;
    character->SaveCharacterData(true);
  }
}

void LevelPlayer::OnApplicationQuit() {
  CharacterSystem* character = played_->get();
  // Requires loaded_, so quitting before the load cannot overwrite the record with a character
  // that was never filled from it.
  if (*loaded_ && character && character->IsAlive) character->SaveCharacterData(true);
}

}  // namespace norvo
