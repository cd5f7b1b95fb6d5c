#pragma once
// The game's command-line flags. CommandLineStart presses one of the main menu's start buttons
// (--single, --host, --host-online, --connect ADDR[:PORT]) once the menu is up, or lists and
// joins the match-making service's matches (--rooms, --join-room NAME), so the flow can be
// driven without a screen.
#include <optional>
#include <string>
#include <vector>

#include "core/norvo_game_type.h"
#include "driver/run_trace.h"

namespace norvo {

class World;

struct StartRequest {
  std::optional<NorvoGameType> type;
  std::string address;  // --connect target; "" keeps the lobby manager's setting
  int port = -1;        // --connect's port, or the port a host listens on (--port N)
  int bots = -1;        // --bots N
  bool rooms = false;   // --rooms: print the match-making service's matches
  bool lobby = false;   // --lobby: a host waits in its lobby for the start button
  std::string joinRoom;    // --join-room NAME: join the service's match of that name
  std::string room;        // --room NAME: the name --host-online gives its match
  std::string password;    // --password P: of the match hosted or joined through the service
  std::string matchMaker;  // --matchmaker HOST:PORT; "" keeps the lobby manager's setting
  float timeOfDay = -1;    // --time-of-day T (0 midnight, 0.5 noon); -1 keeps the level's
};

// The game's own command-line flags.
struct GameFlags {
  StartRequest start;
  TraceChoice trace;  // --trace position, hp, needs, lobby (each may be given)
  std::string adHost;  // --ad-host RULES or @FILE: how the desktop host answers advertising requests
  bool touch = false;        // --touch: the on-screen controls in place of the mouse's look and fire
  bool debugStatus = false;  // --debug-status: the position and frame time line in the corner
};

// False with `error` set for an unknown flag or a bad value.
bool ParseGameFlags(const std::vector<std::string>& args, GameFlags& flags, std::string& error);
std::string GameFlagsUsage();
// Gives the world's desktop host the rules of --ad-host (a text, or "@FILE" to read them); false
// with `error` set for a file that cannot be read or a malformed rule.
bool ApplyAdHostRules(World& world, const std::string& adHost, std::string& error);
// What --touch and --debug-status ask of the display.
void ApplyDisplayFlags(World& world, const GameFlags& flags);

class CommandLineStart {
 public:
  explicit CommandLineStart(StartRequest request) : request_(std::move(request)) {}
  // Call after every frame; presses the start button the frame after the menu has started. A
  // host then starts the game as soon as it serves, as its lobby's start button would, unless
  // --lobby asks it to wait there.
  void afterFrame(World& world);
  // Call once the first scene has loaded, before its first frame: the player's stored settings,
  // and what the managers read from the start (--bots and --time-of-day, for a level that is
  // played at once, --matchmaker for every request of the menu), which win over the settings for
  // this run.
  void prepare(World& world);

 private:
  StartRequest request_;
  bool pressed_ = false;
  bool started_ = false;
  bool joinAsked_ = false;
  void pressHostsStart(World& world);
  void joinRoomWhenListed(World& world);
};

}  // namespace norvo
