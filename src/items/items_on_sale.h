#pragma once
// The catalogue items the shops of a world offer, and where each shop stands (per world:
// World::local). The shops live in a folder the inventory may not include; the server's
// inventory asks this instead whether what a client buys is on sale within its reach.
#include <map>

#include "platform/engine/object.h"
#include "platform/math/vector.h"

namespace norvo {

struct ItemsOnSale {
  std::multimap<int, Ref<SceneObject>> shelves;  // catalogue index -> a shop offering it

  void Offer(int index, SceneObject& shop) { shelves.emplace(index, shop.ref()); }
  void Withdraw(int index, const SceneObject& shop) {
    auto [from, to] = shelves.equal_range(index);
    for (auto it = from; it != to; ++it)
      if (it->second.get() == &shop) {
        shelves.erase(it);
        return;
      }
  }
  // Whether a shop that offers the item stands within `reach` of `at`.
  bool Near(int index, Vec3 at, float reach) const {
    auto [from, to] = shelves.equal_range(index);
    for (auto it = from; it != to; ++it)
      if (const SceneObject* shop = it->second.get(); shop && Distance(shop->transform().position(), at) <= reach)
        return true;
    return false;
  }
};

}  // namespace norvo
