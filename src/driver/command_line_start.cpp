#include "driver/command_line_start.h"

#include <fstream>
#include <sstream>

#include "ads/desktop_host_rules.h"
#include "core/game_manager.h"
#include "ui/hud/mobile_controller.h"
#include "ui/main_menu_manager.h"
#include "ui/status_text.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/app/main_loop.h"
#include "platform/engine/world.h"
#include "platform/host/desktop_host.h"
#include "platform/matchmaking/matchmaking_types.h"
#include "ui/game_settings.h"
#include "world/day_night_cycle.h"

namespace norvo {

std::string GameFlagsUsage() {
  return "  --single              start a single-player game from the main menu\n"
         "  --host                host a game on the local network\n"
         "  --host-online         host a game through the match-making service\n"
         "  --connect ADDR[:PORT] join a game\n"
         "  --port N              the port a host listens on\n"
         "  --lobby               a host waits in its lobby for the Start button\n"
         "  --matchmaker HOST:PORT the match-making service (default 127.0.0.1:8899; http:// may lead)\n"
         "  --rooms               print the service's matches\n"
         "  --join-room NAME      join the service's match of that name\n"
         "  --room NAME           the name --host-online gives its match (default \"default\")\n"
         "  --password P          the password of the match hosted or joined through the service\n"
         "  --bots N              number of computer-controlled players\n"
         "  --time-of-day T       a level opened directly starts at this time of day (0 midnight, 0.5 noon)\n"
         "  --trace position      print the driven character's position once a second of game time\n"
         "  --trace hp            print each change of a damageable thing's hit points, and its death\n"
         "  --trace needs         print each change of a character's food and water\n"
         "  --trace lobby         print the lobby's players and their ready state when they change\n"
         "  --trace screen        print each message the game puts up on the screen, with its answers\n"
         "  --trace inventory     print the player's list and the open box's or trader's when they change\n"
         "  --trace drop          print the drop airplane's flight and each jump, parachute and landing\n"
         "  --ad-host RULES|@FILE how the desktop host answers advertising requests, e.g.\n"
         "                        \"ADShowReward=reward@2;ADShowQuit=refuse\" (answers: reward, fail, refuse,\n"
         "                        silent; \"*=refuse\" refuses every method)\n"
         "  --touch               play with the on-screen touch controls\n"
         "  --debug-status        show the position and frame time line\n";
}

bool ParseGameFlags(const std::vector<std::string>& args, GameFlags& flags, std::string& error) {
  StartRequest& r = flags.start;
  auto setType = [&](std::optional<NorvoGameType> t) {
    if (r.type || r.rooms) {
      error = "choose one of --single, --host, --host-online, --connect, --join-room and --rooms";
      return false;
    }
    r.type = t;
    return true;
  };
  // A match's name or password as the service takes it.
  auto matchText = [&](size_t i, size_t maxBytes, std::string& into) {
    if (i + 1 >= args.size() || args[i + 1].empty() || args[i + 1].size() > maxBytes) {
      error = args[i] + " needs 1 to " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    into = args[i + 1];
    return true;
  };
  const std::vector<WholeFlag> whole = {
      {"--port", 1, 65535, "a port from 1 to 65535", [&](long long n) { r.port = static_cast<int>(n); }},
      {"--bots", 0, 1000, "a whole number from 0 to 1000", [&](long long n) { r.bots = static_cast<int>(n); }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (const WholeFlag* flag = FindWholeFlag(whole, a)) {
      if (!ReadWholeFlag(*flag, args, i, error)) return false;
    } else if (a == "--single") {
      if (!setType(NorvoGameType::Single)) return false;
    } else if (a == "--host") {
      if (!setType(NorvoGameType::HostLan)) return false;
    } else if (a == "--host-online") {
      if (!setType(NorvoGameType::HostOnline)) return false;
    } else if (a == "--connect") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--connect needs an address";
        return false;
      }
      if (!setType(NorvoGameType::Connect)) return false;
      std::string target = args[++i];
      auto colon = target.rfind(':');
      if (colon != std::string::npos) {
        auto port = ParseWholeNumber(target.substr(colon + 1), 1, 65535);
        if (!port) {
          error = "--connect: \"" + target.substr(colon + 1) + "\" is not a port from 1 to 65535";
          return false;
        }
        r.port = static_cast<int>(*port);
        target = target.substr(0, colon);
      }
      if (target.empty()) {
        error = "--connect needs an address";
        return false;
      }
      r.address = target;
    } else if (a == "--time-of-day") {
      const auto t = i + 1 < args.size() ? ParseNumber(args[i + 1], 0, 1) : std::nullopt;
      if (!t) {
        error = "--time-of-day needs a time of day from 0 to 1";
        return false;
      }
      r.timeOfDay = static_cast<float>(*t);
      ++i;
    } else if (a == "--lobby") {
      r.lobby = true;
    } else if (a == "--rooms") {
      if (!setType(std::nullopt)) return false;
      r.rooms = true;
    } else if (a == "--join-room") {
      if (!matchText(i, matchlimits::kNameBytes, r.joinRoom) || !setType(NorvoGameType::Connect)) return false;
      ++i;
    } else if (a == "--room") {
      if (!matchText(i, matchlimits::kNameBytes, r.room)) return false;
      ++i;
    } else if (a == "--password") {
      if (!matchText(i, matchlimits::kPasswordBytes, r.password)) return false;
      ++i;
    } else if (a == "--matchmaker") {
      r.matchMaker = i + 1 < args.size() ? ServiceEndpoint(args[i + 1]) : "";
      if (r.matchMaker.empty()) {
        error = "--matchmaker needs HOST:PORT with a port from 1 to 65535";
        return false;
      }
      ++i;
    } else if (a == "--ad-host") {
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        error = "--ad-host needs rules or @FILE";
        return false;
      }
      flags.adHost = args[++i];
    } else if (a == "--touch") {
      flags.touch = true;
    } else if (a == "--debug-status") {
      flags.debugStatus = true;
    } else if (a == "--trace") {
      const std::string what = i + 1 < args.size() ? args[i + 1] : "";
      if (what == "position") {
        flags.trace.position = true;
      } else if (what == "hp") {
        flags.trace.hp = true;
      } else if (what == "needs") {
        flags.trace.needs = true;
      } else if (what == "lobby") {
        flags.trace.lobby = true;
      } else if (what == "screen") {
        flags.trace.screen = true;
      } else if (what == "drop") {
        flags.trace.drop = true;
      } else if (what == "inventory") {
        flags.trace.inventory = true;
      } else {
        error = "--trace: the traces are \"position\", \"hp\", \"needs\", \"lobby\", \"screen\", \"drop\" and "
                "\"inventory\"";
        return false;
      }
      ++i;
    } else {
      error = "unknown flag \"" + a + "\"";
      return false;
    }
  }
  const bool hostsOnline = r.type == NorvoGameType::HostOnline;
  if (!r.room.empty() && !hostsOnline) {
    error = "--room goes with --host-online";
    return false;
  }
  if (r.lobby && r.type != NorvoGameType::HostLan && !hostsOnline) {
    error = "--lobby goes with --host or --host-online";
    return false;
  }
  if (!r.password.empty() && !hostsOnline && r.joinRoom.empty()) {
    error = "--password goes with --host-online or --join-room";
    return false;
  }
  return true;
}

// The player's stored settings first, then what the command line says for this run over them.
void CommandLineStart::prepare(World& world) {
  World::Scope scope(world);
  SettingFlags::Of(world).matchMaker = !request_.matchMaker.empty();
  ApplySettings(world, GameSettings::Load(world.prefs(), world));
  if (auto* gm = Norvo::Of(world).gameManager.get(); gm && request_.bots >= 0) gm->BotNumber = request_.bots;
  if (request_.timeOfDay >= 0)
    for (DayNightCycle* day : world.FindObjectsOfType<DayNightCycle>()) day->fade = day->Timer = request_.timeOfDay;
  if (auto* network = Norvo::Of(world).gameNetwork.get(); network && !request_.matchMaker.empty())
    network->matchMakerAddress = request_.matchMaker;
}

void CommandLineStart::afterFrame(World& world) {
  if (!request_.type && !request_.rooms) return;
  World::Scope scope(world);
  if (pressed_) {
    if (request_.joinRoom.empty())
      pressHostsStart(world);
    else
      joinRoomWhenListed(world);
    return;
  }
  MainMenuManager* menu = MainMenuManager::menu(world);
  if (!menu || !menu->started()) return;
  pressed_ = true;
  Norvo& registry = Norvo::Of(world);
  GameNetwork* network = registry.gameNetwork.get();
  if (network) {
    if (!request_.address.empty()) network->networkAddress = request_.address;
    if (request_.port > 0) network->networkPort = request_.port;
    if (!request_.matchMaker.empty()) network->matchMakerAddress = request_.matchMaker;
    if (!request_.room.empty()) network->matchName = request_.room;
    network->HostPassword = request_.password;
  }
  if (auto* gm = registry.gameManager.get(); gm && request_.bots >= 0) gm->BotNumber = request_.bots;
  // The room list screen's refresh, and the room to join is picked from its answer.
  if (request_.rooms || !request_.joinRoom.empty()) {
    if (!network) return;
    network->HostNameFillter = request_.joinRoom;
    network->FindInternetMatch();
    return;
  }
  menu->EnterGame(*request_.type);
}

}  // namespace norvo

namespace norvo {

// The room's join button, pressed once the list has come; the password question is answered
// with --password.
void CommandLineStart::joinRoomWhenListed(World& world) {
  auto* network = Norvo::Of(world).gameNetwork.get();
  MainMenuManager* menu = MainMenuManager::menu(world);
  if (joinAsked_ || !network || !menu || network->findingMatches) return;
  joinAsked_ = true;
  if (network->MatchListResponse)
    for (const MatchInfo& match : *network->MatchListResponse)
      if (match.name == request_.joinRoom) {
        network->MatchSelect(match);
        network->JoinPassword = request_.password;
        menu->EnterGame(NorvoGameType::Connect);
        return;
      }
  world.log().Error("No match named \"" + request_.joinRoom + "\" on the match-making service");
}

void CommandLineStart::pressHostsStart(World& world) {
  const bool hosts = *request_.type == NorvoGameType::HostLan || *request_.type == NorvoGameType::HostOnline;
  auto* network = Norvo::Of(world).gameNetwork.get();
  if (started_ || !hosts || request_.lobby || !network || !network->peer().isServer()) return;
  started_ = true;
  network->StartServerGame();
}

}  // namespace norvo

namespace norvo {

void ApplyDisplayFlags(World& world, const GameFlags& flags) {
  MobileController::Use(world, flags.touch);
  StatusText::Show(world, flags.debugStatus);
}

bool ApplyAdHostRules(World& world, const std::string& adHost, std::string& error) {
  std::string rules = adHost;
  if (!rules.empty() && rules.front() == '@') {
    std::ifstream file(rules.substr(1));
    std::ostringstream text;
    if (!file || !(text << file.rdbuf())) {
      error = "--ad-host: cannot read " + rules.substr(1);
      return false;
    }
    rules = text.str();
  }
  auto* host = dynamic_cast<DesktopHost*>(&world.service<HostBridge>().currentActivity());
  if (!host) {
    error = "--ad-host: this program's host is not the desktop one";
    return false;
  }
  if (ApplyDesktopHostRules(*host, rules, error)) return true;
  error = "--ad-host: " + error;
  return false;
}

}  // namespace norvo
