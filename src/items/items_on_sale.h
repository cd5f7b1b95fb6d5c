#pragma once
// The catalogue items the shops of a world offer (per world: World::local). The shops live in a
// folder the inventory may not include; the server's inventory asks this instead whether what a
// client buys is on sale at all.
#include <map>

namespace norvo {

struct ItemsOnSale {
  std::map<int, int> shelves;  // catalogue index -> shops offering it
  void Offer(int index, int change) {
    if ((shelves[index] += change) <= 0) shelves.erase(index);
  }
  bool Has(int index) const { return shelves.count(index) > 0; }
};

}  // namespace norvo
