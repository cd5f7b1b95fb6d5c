#include "core/game_manager.h"

#include "ai/ai_manager.h"
#include "core/chat_calls.h"
#include "core/first_instance.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_COMPONENT(GameManager, Component) {
  type.fields<&Self::UserName, &Self::Team, &Self::UserID, &Self::CharacterKey, &Self::PlayerNetID, &Self::BotNumber,
              &Self::BotMax, &Self::IsRefreshing, &Self::IsPlaying, &Self::IsBattleStart>()
      .methods<&Self::UpdateProfile, &Self::RestartGame, &Self::QuitGame, &Self::StartLoadLevel, &Self::ADShowTable,
               &Self::ADShowNative>();
}
NORVO_REGISTRY_FILL(gameManager, GameManager);

// The first game manager lives for the whole run. A level that can also be opened on its own
// carries one of its own; reached from the menu, that one steps aside.
void GameManager::Awake() {
  if (IsFirstInstance(*this)) world().DontDestroyOnLoad(&object());
}

void GameManager::Start() { UserName = world().prefs().GetString("user_name"); }

void GameManager::UpdateProfile() { world().prefs().SetString("user_name", UserName); }

std::string GameManager::PlayerNameOr(const std::string& characterName) const {
  std::string profile = world().prefs().GetString("user_name");
  return profile.empty() ? characterName : profile;
}

void GameManager::RestartGame() {}

void GameManager::QuitGame() {
  // The player manager is cleared here as it joins the game; leaving the network game returns
  // to the menu.
  if (AIManager* ai = Norvo::Of(world()).aiManager.get()) ai->Clear();
  if (ChatCalls* chat = ChatCalls::Of(world())) chat->Clear();
  if (auto* network = Norvo::Of(world()).gameNetwork.get()) network->Disconnect();
}

void GameManager::StartLoadLevel(std::string level) { loadingScene = world().scenes().LoadSceneAsync(level); }

}  // namespace norvo
