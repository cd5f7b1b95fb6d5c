#pragma once
// The difficulty buttons of the menu ("Level" 0 to 3, easy to insane) and, in a level, the bot
// spawner of the chosen difficulty (BotSpawner0 … BotSpawner3), switched on at start.
#include "platform/engine/component.h"

namespace norvo {

class Level : public Component {
 public:
  void ModoEasy();
  void ModoMedium();
  void ModoHard();
  void ModoInsane();

  void Start() override;

 private:
  void choose(int level);
};

}  // namespace norvo
