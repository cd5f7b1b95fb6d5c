#pragma once
// What a scripted run prints so it can be checked from the command line: the local player's
// character's position once a second of game time ("position X Y Z"), and every change of a
// damageable thing's hit points as this machine sees them ("hp NAME OLD NEW", then
// "dead NAME by ID" when they reach 0), and every change of a character's food and water
// ("food NAME OLD NEW", "water NAME OLD NEW"), and the lobby's rows each time they change
// ("lobby NAME STATUS | NAME STATUS ...", in the list's order), each message the pop-up puts
// on the screen with its answers ("screen TEXT [ANSWER] [ANSWER]"), read from the interface, and
// the drop airplane's flight and each character's jump ("airplane up X Y Z", "airplane gone",
// "jump ID X Y Z", "parachute ID SECONDS-AFTER-THE-JUMP Y", "landed ID SECONDS-AFTER-THE-JUMP X Y Z",
// ID being the character's player id), and the local player's list and the second list of the
// inventory screens (an open box or trader) as item list text each time they change
// ("inventory TEXT", "stock NAME TEXT").
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/engine/ref.h"

namespace norvo {

class Airplane;
class CharacterLiving;
class CharacterSkyDriving;
class DamageManager;
class World;

struct TraceChoice {
  bool position = false;
  bool hp = false;
  bool needs = false;
  bool lobby = false;
  bool screen = false;
  bool drop = false;
  bool inventory = false;
};

class RunTrace {
 public:
  RunTrace(std::ostream& out, TraceChoice choice) : out_(out), choice_(choice) {}
  void afterFrame(World& world);

 private:
  void tracePosition(World& world);
  void traceHP(World& world);
  void traceNeeds(World& world);
  void traceLobby(World& world);
  void traceScreen(World& world);
  void traceDrop(World& world);
  void traceInventory(World& world);

  std::ostream& out_;
  TraceChoice choice_;
  long long lastSecond_ = 0;
  std::unordered_map<const DamageManager*, int> lastHP_;
  std::unordered_map<const CharacterLiving*, std::pair<int, int>> lastNeeds_;  // food, water
  std::string lastLobby_;
  std::string lastScreen_;
  std::string lastInventory_, lastStock_;
  struct Jump {
    bool jumped = false, released = false, landed = false;
    double at = 0;  // game time of the jump
  };
  std::unordered_map<const CharacterSkyDriving*, Jump> jumps_;
  std::unordered_map<const Airplane*, bool> airplanes_;
};

}  // namespace norvo
