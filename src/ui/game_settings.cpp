#include "ui/game_settings.h"

#include <algorithm>
#include <cstdio>

#include "core/game_actions.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/app/frontend.h"
#include "platform/app/main_loop.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/matchmaking/matchmaking_types.h"
#include "platform/prefs/preferences.h"
#include "platform/render/render_settings.h"

namespace norvo {

namespace {

constexpr std::string_view kKeyPrefix = "key_";

// A stored number outside its range is the store's fault, not the player's: the default stays.
float storedNumber(Preferences& prefs, World& world, std::string_view key, float fallback, float min, float max) {
  if (!prefs.HasKey(key)) return fallback;
  const float v = prefs.GetFloat(key, fallback);
  if (v >= min && v <= max) return v;
  world.log().Warning("The stored setting " + std::string(key) + " is out of range; using the default");
  return fallback;
}

std::string keyName(std::string_view id) { return std::string(kKeyPrefix) + std::string(id); }

}  // namespace

GameSettings GameSettings::Load(Preferences& prefs, World& world) {
  GameSettings s;
  s.mouseSensitivity =
      storedNumber(prefs, world, "settings_mouse_sensitivity", s.mouseSensitivity, kMinSensitivity, kMaxSensitivity);
  s.invertMouse = prefs.GetInt("settings_invert_mouse") != 0;
  s.masterVolume = storedNumber(prefs, world, "settings_volume_master", s.masterVolume, 0, 1);
  s.musicVolume = storedNumber(prefs, world, "settings_volume_music", s.musicVolume, 0, 1);
  s.effectsVolume = storedNumber(prefs, world, "settings_volume_effects", s.effectsVolume, 0, 1);
  if (prefs.HasKey("settings_window")) {
    int w = 0, h = 0;
    if (ParseWindowSize(prefs.GetString("settings_window"), w, h)) {
      s.windowWidth = w;
      s.windowHeight = h;
    } else {
      world.log().Warning("The stored window size is not WIDTHxHEIGHT; using the default");
    }
  }
  s.fullscreen = prefs.GetInt("settings_fullscreen") != 0;
  s.drawDistance = storedNumber(prefs, world, "settings_draw_distance", s.drawDistance, 10, 100000);
  if (prefs.HasKey("settings_matchmaker")) {
    s.matchMaker = ServiceEndpoint(prefs.GetString("settings_matchmaker"));
    if (s.matchMaker.empty()) world.log().Warning("The stored match-making address is not HOST:PORT; ignored");
  }
  for (const GameAction& a : GameActions()) {
    const std::string key = keyName(a.id);
    if (!prefs.HasKey(key)) continue;
    const std::string name = prefs.GetString(key);
    if (auto code = KeyCodeFromName(name); code && *code != KeyCode::None)
      s.keys[std::string(a.id)] = *code;
    else
      world.log().Warning("The stored key \"" + name + "\" for " + std::string(a.label) + " is no key; using " +
                          KeyCodeName(a.key));
  }
  return s;
}

void GameSettings::Save(Preferences& prefs) const {
  prefs.SetFloat("settings_mouse_sensitivity", mouseSensitivity);
  prefs.SetInt("settings_invert_mouse", invertMouse ? 1 : 0);
  prefs.SetFloat("settings_volume_master", masterVolume);
  prefs.SetFloat("settings_volume_music", musicVolume);
  prefs.SetFloat("settings_volume_effects", effectsVolume);
  prefs.SetString("settings_window", std::to_string(windowWidth) + "x" + std::to_string(windowHeight));
  prefs.SetInt("settings_fullscreen", fullscreen ? 1 : 0);
  prefs.SetFloat("settings_draw_distance", drawDistance);
  if (matchMaker.empty())
    prefs.DeleteKey("settings_matchmaker");
  else
    prefs.SetString("settings_matchmaker", matchMaker);
  for (const GameAction& a : GameActions()) {
    const KeyCode key = keyOf(a.id);
    if (key == a.key)
      prefs.DeleteKey(keyName(a.id));
    else
      prefs.SetString(keyName(a.id), KeyCodeName(key));
  }
}

KeyCode GameSettings::keyOf(std::string_view actionId) const {
  if (auto it = keys.find(actionId); it != keys.end()) return it->second;
  const GameAction* a = FindGameAction(actionId);
  return a ? a->key : KeyCode::None;
}

SettingFlags& SettingFlags::Of(World& world) { return world.local<SettingFlags>(); }

namespace {

// Every action's key is cleared before any is bound, so that two actions that swapped keys do
// not refuse each other halfway.
void applyBindings(World& world, InputService& input, const GameSettings& s) {
  InstallGameActions(input);
  std::vector<InputAxis> table = input.axes();
  for (const GameAction& a : GameActions())
    for (InputAxis& entry : table)
      if (entry.name == a.axis && entry.type == InputAxisType::KeyOrMouseButton) {
        (a.negative ? entry.negativeButton : entry.positiveButton) = KeyCode::None;
        break;
      }
  input.SetAxes(std::move(table));
  for (const GameAction& a : GameActions()) {
    const KeyCode wanted = s.keyOf(a.id);
    const GameAction* other = nullptr;
    if (Bind(input, a, wanted, &other)) continue;
    world.log().Warning("The key " + KeyCodeName(wanted) + " for " + std::string(a.label) + " is taken by " +
                        (other ? std::string(other->label) : std::string("the menus")) + "; using " +
                        KeyCodeName(a.key));
    Bind(input, a, a.key);
  }
}

void applyMouse(InputService& input, const GameSettings& s) {
  std::vector<InputAxis> table = input.axes();
  const std::vector<InputAxis> defaults = DefaultInputAxes();
  for (InputAxis& entry : table) {
    if (entry.type != InputAxisType::MouseMovement || entry.axis == MouseAxis::ScrollWheel) continue;
    auto base = std::find_if(defaults.begin(), defaults.end(), [&](const InputAxis& d) { return d.name == entry.name; });
    if (base == defaults.end()) continue;
    entry.sensitivity = base->sensitivity * s.mouseSensitivity;
    if (entry.axis == MouseAxis::Y) entry.invert = base->invert != s.invertMouse;
  }
  input.SetAxes(std::move(table));
}

}  // namespace

void ApplySettings(World& world, const GameSettings& s) {
  InputService& input = world.service<InputService>();
  applyBindings(world, input, s);
  applyMouse(input, s);
  AudioService& audio = world.service<AudioService>();
  audio.masterVolume = s.masterVolume;
  audio.musicVolume = s.musicVolume;
  audio.effectsVolume = s.effectsVolume;
  ViewSettings::Of(world).drawDistance = s.drawDistance;
  const SettingFlags& flags = SettingFlags::Of(world);
  if (!flags.windowSize) WindowRequest::Of(world).Ask(s.windowWidth, s.windowHeight, s.fullscreen);
  if (!flags.matchMaker && !s.matchMaker.empty())
    if (GameNetwork* network = Norvo::Of(world).gameNetwork.get(); network && network->matchMakerAddress != s.matchMaker) {
      network->matchMakerAddress = s.matchMaker;
      network->StopMatchMaker();  // the next request goes to the new address
    }
}

bool ParseWindowSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  if (x == std::string_view::npos) return false;
  const auto w = ParseWholeNumber(std::string(text.substr(0, x)), 640, 8192);
  const auto h = ParseWholeNumber(std::string(text.substr(x + 1)), 360, 8192);
  if (!w || !h) return false;
  width = static_cast<int>(*w);
  height = static_cast<int>(*h);
  return true;
}

}  // namespace norvo
