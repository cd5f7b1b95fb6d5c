#pragma once
// The match of a play scene: a countdown to the plane, the start of the battle (hits count from
// then on), the zone that shrinks stage by stage and hurts whoever stands outside its ring, the
// count of the living, each death's rank and the win of the last one standing, then the way back
// to the menu. The server decides all of it; every machine draws the zone from the synchronised
// values. It sits on one object with the players list and the score keeper, and is the world's
// Norvo::NetworkGameplay on every machine.
//
// Characters tagged "Player" count as players, computer ones included: they take ranks and can
// be the last one standing (then nobody is told of a win).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ai/safe_zone.h"
#include "characters/score_calls.h"
#include "platform/engine/world.h"
#include "platform/math/vector.h"
#include "platform/replication/network_behaviour.h"

namespace norvo {

class AICharacterShooterNav;
class PlayersManager;
class ScoreManager;

// One stage of the zone schedule; the values come from scene data.
struct DeadArea {
  float Time = 0;        // seconds the stage waits before its ring starts to close
  float EscapeTime = 0;  // seconds in which the ring closes onto this stage's safe area
  float Radius = 0;      // of this stage's safe area
  uint8_t Damage = 0;    // per second outside the ring during this stage
  bool AirDrop = false;  // a supply plane flies to the new safe area as the stage begins
};

// How far a ring that began closing at `escapeStart` has closed by `now`, 0..1; a ring with no
// escape time closes at once.
float ClosingProgress(double now, double escapeStart, float escapeTime);
// Outside a ring of diameter `ringDiameter` round `ringCentre`, measured across the ground: a
// player on a hill above the safe area is inside. Exactly on the ring is inside.
bool OutsideRing(Vec3 position, Vec3 ringCentre, float ringDiameter);

// The level's zone schedule, when it has its own: a match in this level closes by it.
class ZoneSchedule : public Component {
 public:
  std::vector<DeadArea> DeadAreas;
  Vec3 Centre;  // of the first safe area: the middle of the map
};

// Where the match manager gets its airplanes while none is built into the game: whoever can
// make one plugs these in. Without them there is no plane and the battle begins all the same.
struct MatchPlanes : WorldService {
  using WorldService::WorldService;
  // An airplane (or supply plane, `drop`) that passes over `passingTo`; none when it could not.
  std::function<SceneObject*(SceneObject& airplaneTemplate, bool drop, Vec3 passingTo)> spawn;
  // Seats a player character in the airplane.
  std::function<void(SceneObject& airplane, SceneObject& player)> seat;
};

class NetworkGameplayManager : public NetworkBehaviour, public ScoreCalls, public SafeZone {
 public:
  Ref<PlayersManager> playersManager;  // companions on the same object, taken there when not set
  Ref<ScoreManager> scoreManager;
  Ref<Component> chatLog;             // set in data: the chat log the display keeps
  float CountdownToPlane = 10;         // seconds from the start of the play scene to the plane
  Ref<SceneObject> AirplaneObject;
  std::vector<norvo::DeadArea> DeadAreas;    // the level's ZoneSchedule, when it has one, replaces these
  Ref<SceneObject> SafeArea;           // templates of the zone's two pictures: discs whose x and
  Ref<SceneObject> DeadArea;           // z scale is their diameter
  float ReturnToMenuDelay = 10;        // seconds after the match is decided; negative stays
  int currentArea = 0;                 // synchronised, so a late joiner draws the right stage
  int PlayersAlive = 0;                // synchronised
  int PlayersAliveMax = 0;             // synchronised; the players the battle began with, or more
  Vec3 CentreArea;                     // synchronised
  float Radius = 0;                    // synchronised
  float LerpValue = 0;                 // synchronised, 0..1
  bool IsBattleStart = false;          // synchronised
  Vec3 positionTmp, scaleTmp;          // synchronised: the ring where the closing began
  bool IsBattleEnded = false;          // server
  bool PularBool = false;
  int EndgameRanked = 0;               // this machine's final rank, 1 = the winner
  uint8_t currentAreaDamage = 0;
  Ref<SceneObject> safeArea, lastDeadArea;  // this machine's pictures of the zone
  Ref<SceneObject> Pular, Agaxar;           // the on-screen jump and crouch buttons
  std::vector<Ref<AICharacterShooterNav>> AIs;
  bool alreadyEquip = false;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // ScoreCalls: the character kinds report here.
  void PlayerKilled(NetworkConnection* target) override;
  void UpdateScore(int killer, int victim, int score) override;
  void AddDead(int num, int id) override;
  void AddScore(int num, int id) override;
  // SafeZone: the bots roam the current safe area.
  Vec3 SafeCentre() const override { return CentreArea; }
  float SafeRadius() const override { return Radius; }

  void PlayerWin(NetworkConnection* target);
  void GameOver(bool isWin);
  void SpawnPlane(bool drop, Vec3 passingTo);
  Vec3 GetArea(Vec3 pos, float radius);
  void getInThePlane();
  void SpawnAI();
  void EquipItemAI();

  void CmdStartNewArea(Vec3 position, Vec3 scale, int index);
  void RpcStartNewArea(Vec3 position, Vec3 scale, int index);
  void TargetPlayerKilled(NetworkConnection* target, int currentRank);
  void TargetPlayerWin(NetworkConnection* target);
  void OnBattleStartChanged(bool started);

  // The stage that is running, none once the schedule is empty.
  const norvo::DeadArea* area() const;
  // The schedule has run through its last stage; its ring stays and keeps hurting.
  bool zoneSettled() const { return *settled_; }

 private:
  void countTheLiving(double now);
  void beginBattleWhenDue(double now);
  void placeZonePictures();
  void showZonePictures();
  bool runSchedule(double now);  // false when the frame stops early, as a stage ends
  bool endStage(double now, float& lerp);
  void damageOutsideRing(double now);
  void returnToMenuWhenDue(double now);
  Vec3 safeScale() const;
  std::string nameOf(SceneObject& character) const;

  PerInstance<double> timeTmp_, timeAreaTmp_, timeEscapeTmp_, dmTimeTmp_, decidedAt_;
  PerInstance<bool> isEscape_, settled_, returned_;
  // A level opened on its own (`--scene`) is a practice run: its battle begins at once, on foot.
  PerInstance<bool> playedAtOnce_;
  PerInstance<Ref<SceneObject>> airplane_;
  // The last one standing's connection, once the match is decided (none for a bot or nobody).
  PerInstance<NetworkConnection*> winner_;
  PerInstance<std::vector<Ref<SceneObject>>> allPlayer_;
};

}  // namespace norvo
