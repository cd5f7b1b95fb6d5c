#include "ui/hud/end_match_hud.h"

#include <string>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "items/fps_item_equipment.h"
#include "items/item_data.h"
#include "items/item_manager.h"
#include "multiplayer/player_manager.h"
#include "multiplayer/players_manager.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/prefs/preferences.h"
#include "platform/ui/rich_text.h"
#include "platform/ui/text.h"
#include "ui/hud/match_view.h"

namespace norvo {

NORVO_COMPONENT(EndMatchHUD, Component) {
  type.fields<&Self::PlayerName, &Self::KillCount, &Self::Rank, &Self::Rank2, &Self::KilledBy>()
      .methods<&Self::EnableSpectre, &Self::QutGame>();
}

namespace {

// The match whose result the stored counters already hold, per device.
struct CountedMatch : WorldService {
  using WorldService::WorldService;
  Ref<SceneObject> match;
};

// The attacker id of a death by the zone (the match manager's damage).
constexpr int kZoneAttacker = -10;

std::string NameIn(const PlayersManager* players, int id) {
  const std::string name = players ? StripRichText(players->GetPlayerData(id).Name) : "";
  return name.empty() ? "N/A" : name;
}

// The killer's copy on this machine: a player by its id; a computer character, whose hits carry
// no player id, by this machine's note of whose attack hit last.
const CharacterSystem* KillerOf(World& world, const CharacterSystem& victim) {
  const int killer = victim.LastHitByID;
  if (killer == -1) {
    const auto* by = dynamic_cast<const CharacterSystem*>(victim.lastHitBy.get());
    return by && by->NetID == -1 ? by : nullptr;
  }
  for (CharacterSystem* character : world.FindObjectsOfType<CharacterSystem>())
    if (character->NetID == killer) return character;
  return nullptr;
}

// A computer character goes by its own name, as the match calls it.
std::string KillerName(const PlayersManager* players, int killer, const CharacterSystem* by) {
  if (killer != -1) return NameIn(players, killer);
  if (!by) return "Bot";
  const std::string name = StripRichText(by->UserName.empty() ? by->object().name : by->UserName);
  return name.empty() ? "Bot" : name;
}

// The item the killer holds, by its catalogue name.
std::string WeaponOf(World& world, const CharacterSystem* killer) {
  const CharacterInventory* inventory = killer ? killer->inventory.get() : nullptr;
  const FPSItemEquipment* held = inventory ? inventory->FPSEquipment.get() : nullptr;
  const ItemManager* items = Norvo::Of(world).itemManager.get();
  const ItemData* item = held && items ? items->GetItem(held->ItemIndex) : nullptr;
  return item ? item->ItemName : "";
}

void SetText(UIText* text, std::string value) {
  if (text) text->text = std::move(value);
}

}  // namespace

std::string KilledByText(World& world) {
  const PlayerManager* manager = Norvo::Of(world).playerManager.get();
  const CharacterSystem* mine = manager ? manager->PlayingCharacter.get() : nullptr;
  if (!mine) mine = LocalPlayerCharacter(world);
  if (!mine || mine->IsAlive) return "";
  const int killer = mine->LastHitByID;
  if (killer == kZoneAttacker) return "killed by the zone";
  const CharacterSystem* by = KillerOf(world, *mine);
  const std::string weapon = WeaponOf(world, by);
  return "killed by " + KillerName(ReadMatch(world).players.get(), killer, by) + (weapon.empty() ? "" : " with " + weapon);
}

void EndMatchHUD::OnEnable() { show(); }
// The rank comes from the server a moment after the page opens.
void EndMatchHUD::Update() { show(); }

void EndMatchHUD::show() {
  const MatchView view = ReadMatch(world());
  const GameManager* game = Norvo::Of(world()).gameManager.get();
  const PlayersManager* players = view.players.get();
  const PlayerData me = players && game ? players->GetPlayerData(game->PlayerNetID) : PlayerData{};
  SetText(PlayerName.get(), me.Name);
  SetText(KillCount.get(), std::to_string(me.Score));
  // Blank until the match has told this machine its rank.
  const bool ranked = view.EndgameRanked > 0;
  std::string rank = "#";
  rank += std::to_string(view.EndgameRanked);
  SetText(Rank.get(), ranked ? rank : "");
  SetText(Rank2.get(), ranked ? rank + "/" + std::to_string(view.PlayersAliveMax) : "");
  SetText(KilledBy.get(), KilledByText(world()));

  CountedMatch& counted = world().service<CountedMatch>();
  SceneObject* match = view.match.get();
  if (!match || view.EndgameRanked <= 0 || counted.match.get() == match) return;
  counted.match = view.match;
  Preferences& prefs = world().prefs();
  if (!prefs.HasKey("Win")) prefs.SetInt("Win", 0);
  if (!prefs.HasKey("Kills")) prefs.SetInt("Kills", 0);
  if (view.EndgameRanked == 1) prefs.SetInt("Win", prefs.GetInt("Win") + 1);
  prefs.SetInt("Kills", prefs.GetInt("Kills") + me.Score);
}

// The player manager shuts the "Lose" page as it starts watching.
void EndMatchHUD::EnableSpectre(bool on) {
  if (PlayerManager* manager = Norvo::Of(world()).playerManager.get()) manager->SpectreMode(on);
}

void EndMatchHUD::QutGame() {
  object().SetActive(false);
  if (GameManager* game = Norvo::Of(world()).gameManager.get()) game->QuitGame();
}

}  // namespace norvo
