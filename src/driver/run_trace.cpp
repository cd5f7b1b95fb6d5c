#include "driver/run_trace.h"

#include <cmath>
#include <cstdio>

#include "characters/character_living.h"
#include "characters/character_system.h"
#include "characters/damage_manager.h"
#include "characters/local_player.h"
#include "core/norvo.h"
#include "items/character_inventory.h"
#include "multiplayer/game_lobby.h"
#include "multiplayer/player_lobby.h"
#include "platform/engine/world.h"
#include "ui/kit/popup.h"
#include "ui/player_hud_canvas.h"
#include "vehicles/airplane.h"
#include "vehicles/character_sky_driving.h"

namespace norvo {

void RunTrace::afterFrame(World& world) {
  if (choice_.position) tracePosition(world);
  if (choice_.hp) traceHP(world);
  if (choice_.needs) traceNeeds(world);
  if (choice_.lobby) traceLobby(world);
  if (choice_.screen) traceScreen(world);
  if (choice_.drop) traceDrop(world);
  if (choice_.inventory) traceInventory(world);
}

void RunTrace::traceInventory(World& world) {
  const CharacterSystem* character = LocalPlayerCharacter(world);
  const CharacterInventory* mine = character ? character->inventory.get() : nullptr;
  if (!mine) return;
  if (std::string text = mine->GetItemDataText(); text != lastInventory_) {
    out_ << "inventory " << text << std::endl;
    lastInventory_ = std::move(text);
  }
  const PlayerHUDCanvas* hud = Norvo::Of(world).Hud.get();
  const CharacterInventory* other = hud ? hud->SecondInventory.get() : nullptr;
  if (!other) return;
  if (std::string text = other->object().name + " " + other->GetItemDataText(); text != lastStock_) {
    out_ << "stock " << text << std::endl;
    lastStock_ = std::move(text);
  }
}

void RunTrace::tracePosition(World& world) {
  const auto second = static_cast<long long>(std::floor(world.time.time + 1e-9));
  if (second <= lastSecond_) return;
  lastSecond_ = second;
  CharacterSystem* character = LocalPlayerCharacter(world);
  if (!character) return;
  Vec3 p = character->transform().position();
  char line[96];
  std::snprintf(line, sizeof line, "position %.3f %.3f %.3f", p.x, p.y, p.z);
  out_ << line << std::endl;
}

// A thing first seen is only remembered: its starting HP is no change.
void RunTrace::traceHP(World& world) {
  std::unordered_map<const DamageManager*, int> seen;
  for (DamageManager* thing : world.FindObjectsOfType<DamageManager>()) {
    const int hp = thing->HP;
    seen[thing] = hp;
    auto before = lastHP_.find(thing);
    if (before == lastHP_.end() || before->second == hp) continue;
    const std::string& name = thing->object().name;
    out_ << "hp " << name << ' ' << before->second << ' ' << hp << std::endl;
    if (hp == 0) out_ << "dead " << name << " by " << thing->LastHitByID << std::endl;
  }
  lastHP_ = std::move(seen);
}

void RunTrace::traceNeeds(World& world) {
  std::unordered_map<const CharacterLiving*, std::pair<int, int>> seen;
  for (CharacterLiving* living : world.FindObjectsOfType<CharacterLiving>()) {
    const std::pair<int, int> now{living->Hungry, living->Water};
    seen[living] = now;
    auto before = lastNeeds_.find(living);
    if (before == lastNeeds_.end()) continue;
    const std::string& name = living->object().name;
    if (before->second.first != now.first)
      out_ << "food " << name << ' ' << before->second.first << ' ' << now.first << std::endl;
    if (before->second.second != now.second)
      out_ << "water " << name << ' ' << before->second.second << ' ' << now.second << std::endl;
  }
  lastNeeds_ = std::move(seen);
}

// A row whose name has not arrived yet is not shown.
void RunTrace::traceLobby(World& world) {
  GameLobby* lobby = GameLobby::instance(world);
  if (!lobby) return;
  std::string line;
  for (const Ref<PlayerLobby>& row : lobby->players())
    if (const PlayerLobby* p = row.get(); p && !p->playerName.empty())
      line += (line.empty() ? "" : " | ") + p->playerName + (p->IsReady ? " Ready" : " Waiting");
  if (line.empty() || line == lastLobby_) return;
  lastLobby_ = line;
  out_ << "lobby " << line << std::endl;
}

namespace {
std::string Coordinates(Vec3 p) {
  char text[64];
  std::snprintf(text, sizeof text, "%.3f %.3f %.3f", p.x, p.y, p.z);
  return text;
}
std::string Seconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", s);
  return text;
}
}  // namespace

void RunTrace::traceDrop(World& world) {
  std::unordered_map<const Airplane*, bool> planes;
  for (Airplane* plane : world.FindObjectsOfType<Airplane>()) {
    planes[plane] = true;
    if (!airplanes_.count(plane)) out_ << "airplane up " << Coordinates(plane->transform().position()) << std::endl;
  }
  for (const auto& [plane, seen] : airplanes_)
    if (!planes.count(plane)) out_ << "airplane gone" << std::endl;
  airplanes_ = std::move(planes);

  std::unordered_map<const CharacterSkyDriving*, Jump> seen;
  const double now = world.time.time;
  for (CharacterSkyDriving* sky : world.FindObjectsOfType<CharacterSkyDriving>()) {
    const CharacterSystem* c = sky->character.get();
    if (!c) continue;
    auto before = jumps_.find(sky);
    Jump j = before == jumps_.end() ? Jump{} : before->second;
    const std::string id = std::to_string(c->NetID);
    const Vec3 p = c->transform().position();
    if (sky->isJumpped && !j.jumped && !sky->isGrounded) {
      j = Jump{true, false, false, now};
      out_ << "jump " << id << ' ' << Coordinates(p) << std::endl;
    }
    if (j.jumped && sky->Released && !j.released) {
      j.released = true;
      out_ << "parachute " << id << ' ' << Seconds(now - j.at) << ' ' << Seconds(p.y) << std::endl;
    }
    if (j.jumped && sky->isGrounded && !j.landed) {
      j.landed = true;
      out_ << "landed " << id << ' ' << Seconds(now - j.at) << ' ' << Coordinates(p) << std::endl;
    }
    if (!sky->isJumpped) j = Jump{};
    seen[sky] = j;
  }
  jumps_ = std::move(seen);
}

}  // namespace norvo

namespace norvo {

// A message is printed once while it stays up; shown again after it went, it is printed again.
void RunTrace::traceScreen(World& world) {
  const std::optional<Popup::Notice> shown = Popup::Shown(world);
  std::string line;
  if (shown) {
    line = shown->text;
    for (const std::string* label : {&shown->first.label, &shown->second.label})
      if (!label->empty()) line += " [" + *label + "]";
  }
  if (line == lastScreen_) return;
  lastScreen_ = line;
  if (!line.empty()) out_ << "screen " << line << std::endl;
}

}  // namespace norvo
