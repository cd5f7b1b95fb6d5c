#pragma once
// What a scripted run prints so it can be checked from the command line: the local player's
// character's position once a second of game time ("position X Y Z"), and every change of a
// damageable thing's hit points as this machine sees them ("hp NAME OLD NEW", then
// "dead NAME by ID" when they reach 0), and every change of a character's food and water
// ("food NAME OLD NEW", "water NAME OLD NEW"), and the lobby's rows each time they change
// ("lobby NAME STATUS | NAME STATUS ...", in the list's order), and each message the pop-up puts
// on the screen with its answers ("screen TEXT [ANSWER] [ANSWER]"), read from the interface.
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/engine/ref.h"

namespace norvo {

class CharacterLiving;
class DamageManager;
class World;

struct TraceChoice {
  bool position = false;
  bool hp = false;
  bool needs = false;
  bool lobby = false;
  bool screen = false;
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

  std::ostream& out_;
  TraceChoice choice_;
  long long lastSecond_ = 0;
  std::unordered_map<const DamageManager*, int> lastHP_;
  std::unordered_map<const CharacterLiving*, std::pair<int, int>> lastNeeds_;  // food, water
  std::string lastLobby_;
  std::string lastScreen_;
};

}  // namespace norvo
