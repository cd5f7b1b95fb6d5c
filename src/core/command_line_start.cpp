#include "core/command_line_start.h"

#include "core/game_manager.h"
#include "core/main_menu_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/app/main_loop.h"
#include "platform/engine/world.h"

namespace norvo {

std::string GameFlagsUsage() {
  return "  --single              start a single-player game from the main menu\n"
         "  --host                host a game on the local network\n"
         "  --host-online         host a game through the match-making service\n"
         "  --connect ADDR[:PORT] join a game\n"
         "  --port N              the port a host listens on\n"
         "  --bots N              number of computer-controlled players\n"
         "  --trace position      print the driven character's position once a second of game time\n"
         "  --trace hp            print each change of a damageable thing's hit points, and its death\n"
         "  --trace needs         print each change of a character's food and water\n";
}

bool ParseGameFlags(const std::vector<std::string>& args, GameFlags& flags, std::string& error) {
  StartRequest& r = flags.start;
  auto setType = [&](NorvoGameType t) {
    if (r.type) {
      error = "choose one of --single, --host, --host-online and --connect";
      return false;
    }
    r.type = t;
    return true;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--single") {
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
        auto port = ParseNumber(target.substr(colon + 1), 1, 65535);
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
    } else if (a == "--port") {
      auto port = i + 1 < args.size() ? ParseNumber(args[i + 1], 1, 65535) : std::nullopt;
      if (!port || *port != static_cast<double>(static_cast<int>(*port))) {
        error = "--port needs a port from 1 to 65535";
        return false;
      }
      r.port = static_cast<int>(*port);
      ++i;
    } else if (a == "--trace") {
      const std::string what = i + 1 < args.size() ? args[i + 1] : "";
      if (what == "position") {
        flags.trace.position = true;
      } else if (what == "hp") {
        flags.trace.hp = true;
      } else if (what == "needs") {
        flags.trace.needs = true;
      } else {
        error = "--trace: the traces are \"position\", \"hp\" and \"needs\"";
        return false;
      }
      ++i;
    } else if (a == "--bots") {
      auto n = i + 1 < args.size() ? ParseNumber(args[i + 1], 0, 1000) : std::nullopt;
      if (!n || *n != static_cast<double>(static_cast<int>(*n))) {
        error = "--bots needs a whole number from 0 to 1000";
        return false;
      }
      r.bots = static_cast<int>(*n);
      ++i;
    } else {
      error = "unknown flag \"" + a + "\"";
      return false;
    }
  }
  return true;
}

void CommandLineStart::afterFrame(World& world) {
  if (!request_.type) return;
  World::Scope scope(world);
  if (pressed_) {
    pressHostsStart(world);
    return;
  }
  MainMenuManager* menu = MainMenuManager::menu(world);
  if (!menu || !menu->started()) return;
  pressed_ = true;
  Norvo& registry = Norvo::Of(world);
  if (auto* network = registry.gameNetwork.get()) {
    if (!request_.address.empty()) network->networkAddress = request_.address;
    if (request_.port > 0) network->networkPort = request_.port;
  }
  if (auto* gm = registry.gameManager.get(); gm && request_.bots >= 0) gm->BotNumber = request_.bots;
  menu->EnterGame(*request_.type);
}

}  // namespace norvo

namespace norvo {

void CommandLineStart::pressHostsStart(World& world) {
  const bool hosts = *request_.type == NorvoGameType::HostLan || *request_.type == NorvoGameType::HostOnline;
  auto* network = Norvo::Of(world).gameNetwork.get();
  // Tried each frame until the peer serves. Single is left out, since EnterGame has already called
  // StartServerGame for it.
  if (started_ || !hosts || !network || !network->peer().isServer()) return;
  started_ = true;
  network->StartServerGame();
}

}  // namespace norvo
