/*
 * Ends a projectile once Duration has passed since Start and leaves a copy of Spawn where it was.
 * The copy is made in OnDestroy, so it appears whatever caused the destruction, not just the
 * timeout in Update.
 */
#include "items/projectile.h"

#include "platform/engine/reflect.h"
#include "platform/engine/scene.h"
#include "platform/engine/world.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(Projectile, DamageBase) {
  type.fields<&Self::Duration, &Self::Spawn>()
      .nonNegative<&Self::Duration>()
      .methods<&Self::PositionUpdate>();
}

void Projectile::Start() { timeTemp = static_cast<float>(world().time.time); }

void Projectile::Update() {
  if (world().time.time < timeTemp + Duration) return;
  // A client's copy waits for the server's removal, which reaches every peer.
  if (netId() != 0 && !isServer()) return;
  world().service<NetworkPeer>().Destroy(&object());
}

void Projectile::OnApplicationQuit() { isQuitting = true; }

void Projectile::OnDestroy() {
  const Scene* scene = object().scene();
  // Quitting and scene unloading destroy objects too, and nothing new may be created during that
  // teardown.
  if (isQuitting || world().application.isQuitting || !scene || !scene->isLoaded()) return;
  SceneObject* templ = Spawn.get();
  if (!templ) return;
  SceneObject* left = world().Instantiate(*templ, transform().position(), transform().rotation());
  // Damage done by what is left behind then counts for the projectile's owner and team.
  if (auto* credited = left->GetComponent<DamageBase>()) {
    credited->OwnerID = OwnerID;
    credited->OwnerTeam = OwnerTeam;
  }
}

void Projectile::PositionUpdate(Vec3 position, Quat rotation, int id) {
  OwnerID = id;
  transform().SetPositionAndRotation(position, rotation);
}

}  // namespace norvo
