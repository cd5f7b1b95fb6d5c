#pragma once
// Pick-ups lying in a networked test world, and their copies on each machine.
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <vector>

#include "../platform/replication/net_harness.h"
#include "item_fixture.h"
#include "platform/physics/collider.h"

namespace norvo::testing {

// Catalogue item `i` as a pick-up of 4 at `at`, made on the host and spawned to every machine;
// `size` replaces its trigger box when given.
inline NetId SpawnPickup(World& host, int i, Vec3 at, std::optional<Vec3> size = {}) {
  World::Scope scope(host);
  SceneObject* copy = host.Instantiate(Catalogue(host)->GetItem(i)->object(), at, Quat::identity());
  if (size) {
    copy->GetComponent<BoxCollider>()->size = *size;
    copy->GetComponent<BoxCollider>()->Refresh();
  }
  copy->GetComponent<ItemData>()->SetupDrop(-1, 4);
  EXPECT_TRUE(Peers::peer(host).Spawn(copy));
  return copy->GetComponent<NetworkIdentity>()->netId();
}

// The copies of one pick-up that still exist, machine by machine.
inline std::vector<ItemData*> PickupCopies(NetId id, std::initializer_list<World*> machines) {
  std::vector<ItemData*> out;
  for (World* w : machines)
    if (ItemData* d = CopyOn<ItemData>(*w, id)) out.push_back(d);
  return out;
}

}  // namespace norvo::testing
