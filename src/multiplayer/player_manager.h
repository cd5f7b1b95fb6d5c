#pragma once
// The local player's side of the world on every machine: finds the local player's character,
// loads its save and then saves it every few seconds while it lives, brings it back after a
// death (by itself, or when the player asks) and turns the spectator camera on while it is dead.
// On the server it also makes the characters of players (InstantiatePlayer).
#include <cstdint>
#include <string>
#include <string_view>

#include "characters/character_system.h"
#include "characters/spectre_camera.h"
#include "platform/engine/component.h"

namespace norvo {

class PlayerManager : public Component {
 public:
  Ref<CharacterSystem> PlayingCharacter;
  float AutoRespawnDelay = 3;  // seconds
  bool AutoRespawn = false;    // otherwise the player chooses (the "Lose" panel)
  bool AskForRespawn = true;   // kept and restored with AutoRespawn
  float SaveInterval = 5;      // seconds
  bool SavePlayer = true;
  bool SaveToServer = false;   // the save goes to the host rather than this machine's store
  Ref<SpectreCamera> Spectre;  // found in the scene when not set
  bool spectreMode = false;    // the dead player watches through the free camera

  static constexpr std::string_view kLosePage = "Lose";

  void Awake() override;  // warns of a level without spawn points
  void Start() override;
  void Update() override;
  void OnApplicationQuit() override;

  // Server: the character of a player at a spawn point, not yet spawned; none when the
  // character catalogue has no template at `characterIndex`.
  SceneObject* InstantiatePlayer(int playerID, std::string userID, std::string userName, std::string characterKey,
                                 int characterIndex, uint8_t team, int spawner);
  // Where players may (re)appear: every spawn point of the level.
  std::vector<Vec3> SpawnPoints() const;
  // The position of spawn point `spawner`, or of one at random when there is no such point;
  // the origin when the level has none.
  Vec3 FindASpawnPoint(int spawner);
  void Respawn(int spawner);
  void Respawn(uint8_t team, int spawner);
  void SpectreMode(bool enable);
  void Reset();

 private:
  void findPlayingCharacter();
  void keepAlive(CharacterSystem& character, double now);
  void whileDead(double now);
  void followWithSpectre();
  void losePage(bool open);  // opens or closes the display's "Lose" page
  PerInstance<double> timeTemp_;
  PerInstance<double> timeAlivetmp_;
  PerInstance<bool> loadRequested_;
  PerInstance<bool> savePlayerTemp_, autoRespawntmp_, askForRespawntmp_;
};

// The turn that looks from `from` at the nearest item pick-up, level; none when there is none.
Quat FacingNearestLoot(World& world, Vec3 from);

}  // namespace norvo
