#pragma once
// The server's own account of what a character carries, kept beside the owner's list (which stays
// on the owner's machine). Only what the server itself granted fills it — pick-ups it handed over,
// records it loaded, starter items, trades it carried out — and only what it honoured spends it:
// drops, throws, placements, uses and shots. Whatever a remote owner claims about its items
// (what it wears and holds, what it drops, throws, places, eats or fires) is checked against it.
// The server's own characters (the host's player, computer-controlled ones) make no claims: their
// list is on the server already, so they are not checked.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "items/item_text.h"

namespace norvo {

class CharacterInventory;
class CharacterSystem;
class ItemData;
class ItemManager;
class NetworkBehaviour;

// Whether the object is owned by a client on another machine, whose commands are claims, and the
// server checks them.
bool OwnedByRemoteClient(const NetworkBehaviour& behaviour);

// The server checks remote owners' claims in every game; a measurement turns it off in its own
// world (World::local) to time the same frame without the checks.
struct ClaimChecks {
  bool enabled = true;
};

class ItemAccount {
 public:
  void Clear();
  // Units of the catalogue item `index`; a count never wraps.
  void Grant(int index, int num);
  // All of `num` or nothing.
  bool Spend(int index, int num);
  int Count(int index) const;

  // Rounds loaded in the guns of catalogue item `gunIndex` (every copy together).
  void Load(int gunIndex, int rounds);
  void Unload(int gunIndex, int rounds);
  int Loaded(int gunIndex) const;
  // One round of the gun: from what is loaded, else a unit of `ammoIndex` (a reload moves units
  // into the magazine on the owner's machine only), else from a small credit that covers a
  // pick-up answered after the shot that needed it. `ammoIndex` -1: the gun needs none.
  bool SpendRound(int gunIndex, int ammoIndex);
  static constexpr int kRoundCredit = 2;

  // Repeated actions of one item (shots, uses) pass at most once per `interval` on average; a
  // few may come at once, as a network delay bunches them.
  bool Paced(int index, double now, float interval);
  static constexpr double kPaceBurst = 3;

  // The four gifts of a consumable, one command each.
  enum Gift { kHealth, kReserve, kFood, kWater };
  using Gifts = std::array<uint8_t, 4>;
  // A gift of kind `gift` still open from a unit spent a moment ago, taken (and closed).
  uint8_t TakeOpenGift(Gift gift, double now);
  // A unit was spent at `now`: its other gifts stay open for kGiftOpenFor seconds.
  void OpenGifts(const Gifts& gifts, Gift taken, double now);
  static constexpr double kGiftOpenFor = 2;

 private:
  struct Pace {
    double credit = kPaceBurst;
    double at = 0;
  };
  struct OpenUse {
    Gifts left{};
    double until = 0;
  };
  std::map<int, int> units_;
  std::map<int, int> loaded_;
  std::map<int, int> credit_;
  std::map<int, Pace> paces_;
  std::vector<OpenUse> open_;
};

// Catalogue-aware grants and spends: a gun's magazine comes and goes with the gun.
// `numtag` -1 is the gun's own starting load.
void GrantItem(ItemAccount& account, const ItemData& item, int num, int numtag);
bool SpendItem(ItemAccount& account, const ItemData& item, int num, int numtag);
// The account becomes what a list text (as a record or a backpack holds it) names, the items the
// catalogue has.
void GrantList(ItemAccount& account, const ItemManager& items, const std::vector<ItemListEntry>& entries);

// The gift of kind `gift` a remote owner may have for using a consumable now: an open gift of a
// unit spent a moment ago, else one unit of a consumable it holds (the one in hand first) spent,
// paced at that item's use rate. At most `asked`; 0 when it has none.
uint8_t ClaimGift(CharacterInventory& inventory, ItemAccount::Gift gift, uint8_t asked);
// What a use of a consumable may give `character` of `gift`, of the `asked`: for a remote
// owner's, what a unit it spends gives (ClaimGift); for the server's own, at most what the
// catalogue's best consumable gives.
uint8_t GrantedGift(CharacterSystem& character, ItemAccount::Gift gift, uint8_t asked);

}  // namespace norvo
