#include "vehicles/airplane.h"

#include "characters/character_system.h"
#include "characters/orbit_camera.h"
#include "characters/player_view.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "platform/replication/network_peer.h"
#include "vehicles/airplane_spawner.h"
#include "vehicles/character_driver.h"
#include "vehicles/seat.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(Airplane, Vehicle) {
  type.fields<&Self::FlyDistance, &Self::EjectDistance, &Self::Speed, &Self::ViewPitch, &Self::DropSupply,
              &Self::DropObject>()
      .nonNegative<&Self::FlyDistance, &Self::EjectDistance, &Self::Speed>();
  type.commands<&Self::CmdDrop, &Self::CmdRemove>().rpcs<&Self::RpcRemove>();
  type.methods<&Self::SetDrop>();
}

void Airplane::Awake() {
  Vehicle::Awake();
  // Every machine must know the crate's template before the server spawns one.
  if (SceneObject* crate = DropObject.get()) world().service<NetworkPeer>().RegisterSpawnable(*crate);
}

void Airplane::Start() {
  Vehicle::Start();
  initialPos = transform().position();
  dropped = ejected = false;
}

void Airplane::OnStartServer() {
  Vehicle::OnStartServer();
  if (const AirplaneSpawner* spawner = world().FindObjectOfType<AirplaneSpawner>()) {
    FlyDistance = spawner->FlyDistance;
    EjectDistance = spawner->EjectDistance;
  }
}

void Airplane::SetDrop(Vec3 position) { dropPos = {position.x, 0, position.z}; }

void Airplane::AimSeatedView() {
  for (const Ref<Seat>& s : Seats) {
    const Seat* seat = s.get();
    const CharacterDriver* d = seat ? seat->passenger.get() : nullptr;
    const CharacterSystem* c = d ? d->character.get() : nullptr;
    const PlayerView* view = c && c->IsMine ? c->GetComponent<PlayerView>() : nullptr;
    SceneObject* camera = view && view->View == PlayerViewType::FreeView ? view->freeCamera.get() : nullptr;
    if (auto* orbit = camera ? camera->GetComponent<OrbitCamera>() : nullptr) {
      orbit->x = transform().eulerAngles().y;
      orbit->y = ViewPitch;
      // A camera that has not started yet takes its angles from its pose when it does.
      viewAimed_ = orbit->started();
    }
  }
}

void Airplane::Update() {
  UpdateFunction();
  if (!viewAimed_) AimSeatedView();
  transform().setPosition(transform().position() + transform().forward() * (Speed * world().time.deltaTime));
  if (!isServer()) return;
  const Vec3 at = transform().position();
  if (DropSupply && Distance(Vec3{at.x, 0, at.z}, dropPos) <= kDropReach) Command<&Airplane::CmdDrop>();
  const float flown = Distance(initialPos, at);
  if (flown >= EjectDistance && !ejected) {
    EjectAllSeat();
    ejected = true;
  }
  if (flown >= FlyDistance && !removed_) Command<&Airplane::CmdRemove>();
}

void Airplane::CmdDrop() {
  SceneObject* crate = DropObject.get();
  if (dropped || !crate) return;
  // Once, even when the spawn fails (and says why): the drop point is not tried every frame.
  dropped = true;
  SceneObject* copy = world().Instantiate(*crate, transform().position(), crate->transform().rotation());
  if (!world().service<NetworkPeer>().Spawn(copy)) world().Destroy(copy);
}

// Whoever is still aboard jumps before the airplane goes.
void Airplane::CmdRemove() {
  // Once: the host's own copy hears the call a frame later, and the airplane flies on till then.
  if (removed_) return;
  removed_ = true;
  EjectAllSeat();
  Rpc<&Airplane::RpcRemove>();
}

// The seat list that the ejection emptied may arrive after this call: the passengers leave their
// seats here first, or they would go with the airplane.
void Airplane::RpcRemove() {
  PutEveryoneOut();
  world().Destroy(&object());
}

}  // namespace norvo
