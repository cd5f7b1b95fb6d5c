#pragma once
// The registry through which every component reaches the single manager of each kind. Each
// world (one device) has its own; a component reads its own world's, a field at the moment of
// use, and tests it.
#include <functional>
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class World;
class AIManager;
class GameNetwork;
class GameManager;
class CharacterManager;
class ItemManager;
class ItemCrafterManager;
class PlayerManager;
class PlayerSave;
class LevelManager;
class PlayerHUDCanvas;
class NetworkGameplayManager;

struct Norvo {
  Ref<AIManager> aiManager;
  Ref<GameNetwork> gameNetwork;
  Ref<GameManager> gameManager;
  Ref<CharacterManager> characterManager;
  Ref<ItemManager> itemManager;
  Ref<ItemCrafterManager> itemCraftManager;
  Ref<PlayerManager> playerManager;
  Ref<PlayerSave> playerSave;
  Ref<LevelManager> levelManager;
  Ref<PlayerHUDCanvas> Hud;
  Ref<NetworkGameplayManager> NetworkGameplay;  // the match manager writes itself here
  std::string GameKeyVersion;

  static Norvo& Of(World& world);
};

// Each manager type's file adds the step that fills its registry field; the registry filler
// runs the steps by `order`. A manager type that is not linked in leaves its field empty.
void RegisterRegistryFill(int order, std::function<void(World&, Norvo&)> fill);

// Fill order of the registry filler.
namespace registry_order {
inline constexpr int gameNetwork = 0, gameManager = 1, characterManager = 2, itemManager = 3, itemCraftManager = 4,
                     playerManager = 5, playerSave = 6, levelManager = 7, aiManager = 8, Hud = 9;
}

#define NORVO_REGISTRY_FILL(field, Type)                                                          \
  static const bool NORVO_CONCAT(norvoRegistryFill_, field) = [] {                              \
    ::norvo::RegisterRegistryFill(::norvo::registry_order::field, [](::norvo::World& w, ::norvo::Norvo& n) { \
      n.field = ::norvo::Ref<Type>(w.FindObjectOfType<Type>());                                  \
    });                                                                                           \
    return true;                                                                                  \
  }()

// Fills the registry at its creation; each scene that uses the registry carries one.
class NorvoManager : public Component {
 public:
  void Awake() override;
};

}  // namespace norvo
