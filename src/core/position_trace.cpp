/*
 * Writes at most one position line per whole second of game time, from the first frame that
 * reaches that second; nothing is written before second 1, because lastSecond_ starts at 0.
 */
#include "core/position_trace.h"

#include <cmath>
#include <cstdio>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "platform/engine/world.h"

namespace norvo {

void PositionTrace::afterFrame(World& world) {
  // The small addition makes a clock at 2.9999999999 count as second 3 rather than 2.
  const auto second = static_cast<long long>(std::floor(world.time.time + 1e-9));
  if (second <= lastSecond_) return;
  // Marked before the character is looked up, so a second without a character is skipped and not
  // tried again.
  lastSecond_ = second;
  CharacterSystem* character = LocalPlayerCharacter(world);
  if (!character) return;
  Vec3 p = character->transform().position();
  char line[96];
  std::snprintf(line, sizeof line, "position %.3f %.3f %.3f", p.x, p.y, p.z);
  out_ << line << std::endl;
}

}  // namespace norvo
