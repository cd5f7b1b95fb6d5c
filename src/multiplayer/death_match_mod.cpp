#include "multiplayer/death_match_mod.h"

#include "characters/local_player.h"
#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "multiplayer/player_connector.h"
#include "multiplayer/player_manager.h"
#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"

namespace norvo {

NORVO_COMPONENT(DeathMatchMod, Component) {
  type.fields<&Self::TeamA, &Self::TeamB, &Self::skin, &Self::playerConnector>().methods<&Self::JoinTeam>();
}

void DeathMatchMod::Awake() {
  if (PlayerManager* players = Norvo::Of(world()).playerManager.get()) {
    players->SavePlayer = false;
    players->AskForRespawn = false;
    players->AutoRespawn = false;
  }
}

bool DeathMatchMod::ChoosingTeam() const {
  if (!Norvo::Of(world()).playerManager) return false;
  const CharacterSystem* character = LocalPlayerCharacter(world());
  return !character || !character->IsAlive;
}

void DeathMatchMod::Update() {
  if (!Norvo::Of(world()).playerManager) return;
  if (ChoosingTeam()) MouseLock::Of(world()).SetMouseLocked(false);
  if (!playerConnector)
    for (PlayerConnector* c : world().FindObjectsOfType<PlayerConnector>())
      if (c->isLocalPlayer()) playerConnector = Ref<PlayerConnector>(c);
  if (PlayerConnector* connector = playerConnector.get()) connector->AutoSpawn = false;
}

void DeathMatchMod::JoinTeam(uint8_t team, int spawnpoint) {
  if (PlayerConnector* connector = playerConnector.get()) connector->RequestSpawnWithTeam(team, spawnpoint);
  else if (PlayerManager* players = Norvo::Of(world()).playerManager.get()) players->Respawn(team, spawnpoint);
}

void DeathMatchMod::OnGUI() {
  if (!ChoosingTeam()) return;
  const InputService& input = world().service<InputService>();
  const GUISkin before = GUI::skin();
  GUI::SetSkin(skin);
  GUI::BeginGroup(Rect(static_cast<float>(input.screenWidth() / 2 - 400), static_cast<float>(input.screenHeight() / 2 - 200),
                       800, 400));
  const Rect a(50, 0, 300, 400), b(450, 0, 300, 400);
  GUI::DrawTexture(a, TeamA);
  GUI::DrawTexture(b, TeamB);
  if (GUI::Button(a, "")) JoinTeam(1, 0);
  if (GUI::Button(b, "")) JoinTeam(2, 1);
  GUI::EndGroup();
  GUI::SetSkin(before);
}

}  // namespace norvo
