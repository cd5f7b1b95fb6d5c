#include "ui/hud/level.h"

#include <string>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/prefs/preferences.h"

namespace norvo {

NORVO_COMPONENT(Level, Component) {
  type.methods<&Self::ModoEasy, &Self::ModoMedium, &Self::ModoHard, &Self::ModoInsane>();
}

namespace {
constexpr int kLevels = 4;
}  // namespace

void Level::choose(int level) { world().prefs().SetInt("Level", level); }
void Level::ModoEasy() { choose(0); }
void Level::ModoMedium() { choose(1); }
void Level::ModoHard() { choose(2); }
void Level::ModoInsane() { choose(3); }

void Level::Start() {
  const int level = world().prefs().GetInt("Level");
  if (level < 0 || level >= kLevels) return;
  // The spawners wait switched off, where a search of active objects would not find them.
  const std::string name = "BotSpawner" + std::to_string(level);
  for (SceneObject* o : world().objects())
    if (o->name == name && o->scene()) {
      o->SetActive(true);
      return;
    }
}

}  // namespace norvo
