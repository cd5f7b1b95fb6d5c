#include "multiplayer/score_manager.h"

#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/network_gameplay_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"
#include "platform/ui/rich_text.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(ScoreManager, NetworkBehaviour) {
  type.fields<&Self::Toggle>().commands<&Self::CmdScoreUpdate>().rpcs<&Self::RpcScoreReceived>();
}

void ScoreManager::Update() {
  if (world().service<InputService>().GetKeyDown(KeyCode::Tab) && Norvo::Of(world()).gameManager.get())
    Toggle = !Toggle;
}

PlayersManager* ScoreManager::players() const {
  NetworkGameplayManager* match = Norvo::Of(world()).NetworkGameplay.get();
  return match ? match->playersManager.get() : nullptr;
}

void ScoreManager::UpdatePlayerScore(int id, int score, int dead) {
  if (!isServer()) return;
  if (PlayersManager* list = players()) list->AddScore(id, score, dead);
}

void ScoreManager::AddScore(int score, int id) { UpdatePlayerScore(id, score, 0); }

void ScoreManager::AddDead(int dead, int id) { UpdatePlayerScore(id, 0, dead); }

void ScoreManager::UpdateScore(int killer, int victim, int score) {
  if (isServer()) Command<&ScoreManager::CmdScoreUpdate>(killer, victim, score);
}

// The match manager's object belongs to the server, so only server code reaches this.
void ScoreManager::CmdScoreUpdate(int killer, int victim, int score) {
  if (victim != -1) AddDead(1, victim);
  if (killer != -1 && killer != victim) AddScore(score, killer);
  PlayersManager* list = players();
  const int killerscore = list ? list->GetPlayerData(killer).Score : 0;
  Rpc<&ScoreManager::RpcScoreReceived>(killer, victim, killerscore);
}

void ScoreManager::RpcScoreReceived(int killer, int victim, int score) { AddKillText(killer, victim, "Kill", score); }

std::string ScoreManager::shownName(int id) const {
  if (id == -1) return "Bot";
  PlayersManager* list = players();
  const std::string name = list ? StripRichText(list->GetPlayerData(id).Name) : "";
  return name.empty() ? "N/A" : name;
}

void ScoreManager::AddKillText(int killer, int victim, std::string killtype, int killerscore) {
  const std::string killerName = shownName(killer), victimName = shownName(victim);
  const std::string killerText = killerName + "(" + std::to_string(killerscore) + ")";
  world().log().Info(killerText + " " + killtype + " " + victimName);
  PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get();
  if (!hud) return;
  SceneObject& display = hud->object();
  display.BroadcastMessage("PushKillText", {std::any(killerText), std::any(victimName), std::any(killtype)});
  const GameManager* game = Norvo::Of(world()).gameManager.get();
  if (game && game->PlayerNetID == killer && killer != -1 && killer != victim)
    display.BroadcastMessage("Kill", {std::any(victimName), std::any(killerName), std::any(killerscore), std::any(killtype)});
}

}  // namespace norvo
