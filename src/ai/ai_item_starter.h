#pragma once
// Hands a bot its equipment in waves, on the server: the first set after a random wait of half
// to all of TimeWait, each next one after its predecessor's NextTime (plus up to 9 s); a set
// gives all of its items, or one drawn at random. A bot that gets a set starts fighting.
#include <vector>

#include "platform/engine/component.h"

namespace norvo {

class AICharacterShooterNav;
class CharacterSystem;
class ItemData;

struct ItemSet {
  std::vector<Ref<ItemData>> Items;  // catalogue entries
  bool RandomEquipOne = true;
  float NextTime = 60;               // seconds before the next set
};

class AIItemStarter : public Component {
 public:
  Ref<CharacterSystem> character;
  Ref<AICharacterShooterNav> ai;
  std::vector<ItemSet> ItemSets;
  float TimeWait = 60;     // the longest first wait
  float timeWaitTmp = 0;   // the wait under way: half to all of TimeWait, then the sets' own
  float timeTmp = 0;
  int CurrentSet = 0;  // the next set to hand out

  void Awake() override;
  void Update() override;

  // Hands out set `index` (an empty one gives nothing); false when there is no character,
  // inventory or such set.
  bool GiveSet(int index);
};

}  // namespace norvo
