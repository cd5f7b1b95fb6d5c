#pragma once
// The player's settings: mouse, key bindings, volumes, window, draw distance and the
// match-making service's address. They live in the preference store ("settings_*" and "key_*"
// keys), are applied to the world as soon as they change and again at every start. A value the
// command line gives (--size, --matchmaker) wins for that run: it is applied over the stored one
// and never stored. The player's name is the game manager's profile ("user_name"), not here.
#include <map>
#include <string>
#include <string_view>

#include "platform/input/key_code.h"

namespace norvo {

class Preferences;
class World;

struct GameSettings {
  static constexpr float kMinSensitivity = 0.1f, kMaxSensitivity = 5;
  static constexpr float kDrawDistances[] = {150, 300, 600, 1000};  // metres, the page's choices

  float mouseSensitivity = 1;  // times the input table's own scale
  bool invertMouse = false;    // moving the mouse forward looks down
  float masterVolume = 1, musicVolume = 1, effectsVolume = 1;  // 0..1
  int windowWidth = 1280, windowHeight = 720;
  bool fullscreen = false;
  float drawDistance = 1000;
  std::string matchMaker;  // HOST:PORT; "" keeps the network manager's own
  std::map<std::string, KeyCode, std::less<>> keys;  // action id -> key, for actions moved off their default

  // Missing or unreadable values read as their defaults (an unreadable one with a warning).
  static GameSettings Load(Preferences& prefs, World& world);
  void Save(Preferences& prefs) const;
  KeyCode keyOf(std::string_view actionId) const;  // the binding, or the action's default
};

// What the command line set for this run.
struct SettingFlags {
  bool windowSize = false;
  bool matchMaker = false;

  static SettingFlags& Of(World& world);
};

// Mouse, bindings, volumes, draw distance, window and match maker, at once. A stored binding that
// clashes with another is dropped (with a warning) for the action's default.
void ApplySettings(World& world, const GameSettings& settings);

// "WIDTHxHEIGHT" within 640x360 .. 8192x8192; false when it is not.
bool ParseWindowSize(std::string_view text, int& width, int& height);

}  // namespace norvo
