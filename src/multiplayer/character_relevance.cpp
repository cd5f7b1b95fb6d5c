#include "multiplayer/character_relevance.h"

#include <algorithm>

#include "characters/character_system.h"
#include "characters/recent_hits.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_identity.h"
#include "platform/replication/network_peer.h"
#include "platform/replication/network_relevance.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"
#include "vehicles/vehicle.h"

namespace norvo {

NORVO_COMPONENT(CharacterRelevance, Component) { type.fields<&Self::Radius, &Self::ShooterSeconds>(); }

namespace {
// The character a connection plays, as the server holds it.
const CharacterSystem* Played(const NetworkConnection& conn) {
  const NetworkIdentity* player = conn.player(0);
  return player ? player->object().GetComponent<CharacterSystem>() : nullptr;
}
}  // namespace

// Every machine's peer takes the level's rule; only a server's sends by it.
void CharacterRelevance::OnEnable() { world().service<NetworkRelevance>().SetRules(this); }

void CharacterRelevance::OnDisable() {
  if (NetworkRelevance* relevance = world().findService<NetworkRelevance>(); relevance && relevance->rules() == this)
    relevance->SetRules(nullptr);
}

bool CharacterRelevance::Limited(const NetworkIdentity& identity) const {
  return identity.object().GetComponent<CharacterSystem>() != nullptr;
}

std::optional<Vec3> CharacterRelevance::Viewpoint(const NetworkConnection& conn) const {
  if (const CharacterSystem* character = Played(conn)) return character->transform().position();
  return std::nullopt;
}

void CharacterRelevance::AlwaysHeard(const NetworkConnection& conn, std::vector<NetId>& out) const {
  const CharacterSystem* mine = Played(conn);
  if (!mine) return;
  out.push_back(mine->netId());
  const auto* driver = mine->GetComponent<CharacterDriver>();
  if (const Vehicle* vehicle = driver ? driver->CurrentVehicle.get() : nullptr)
    for (const Ref<Seat>& seat : vehicle->Seats)
      if (const CharacterDriver* rider = seat ? seat->passenger.get() : nullptr)
        if (const auto* identity = rider->object().GetComponent<NetworkIdentity>()) out.push_back(identity->netId());
  const RecentHits* hits = world().findService<RecentHits>();
  if (!hits) return;
  std::vector<int> shooters;
  hits->AttackersSince(mine->netId(), world().time.time - ShooterSeconds, shooters);
  if (shooters.empty()) return;
  // A player's NetID is the network id of its connector; its character is found among the
  // server's connections.
  for (const NetworkConnection* other : conn.peer().connections())
    if (const CharacterSystem* shooter = Played(*other);
        shooter && std::find(shooters.begin(), shooters.end(), shooter->NetID) != shooters.end())
      out.push_back(shooter->netId());
}

}  // namespace norvo
