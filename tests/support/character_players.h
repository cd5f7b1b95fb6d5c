#pragma once
// A server's player spawning for tests: each connection plays a copy of one character template,
// placed along x 3 m apart so that they do not touch, its NetID its connection's.
#include <string>

#include "characters/character_system.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_peer.h"

namespace norvo::testing {

class CharacterPlayers : public NetworkEvents {
 public:
  explicit CharacterPlayers(std::string templatePath) : templatePath_(std::move(templatePath)) {}
  void OnServerAddPlayer(NetworkConnection& conn, int controllerId) override {
    World& w = conn.peer().world();
    SceneObject* player = w.Instantiate(*w.templates().Load(templatePath_),
                                        Vec3{static_cast<float>(3 * placed_++), 0.05f, 0}, Quat::identity());
    player->GetComponent<CharacterSystem>()->SetSyncVar<&DamageManager::NetID>(conn.connectionId);
    conn.peer().AddPlayerForConnection(conn, player, controllerId);
  }

 private:
  std::string templatePath_;
  int placed_ = 0;
};

}  // namespace norvo::testing
