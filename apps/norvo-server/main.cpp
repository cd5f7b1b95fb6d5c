// norvo-server: a dedicated host of one level, with no player of its own. Players join it with
// `norvo --connect ADDR:PORT`, or through the match-making service when it registers there.
#include <iostream>
#include <string>
#include <vector>

#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/app/main_loop.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/matchmaking/matchmaking_types.h"
#include "platform/replication/network_peer.h"

namespace {

// Holds the defaults that apply when a flag is absent; ParseServerFlags overwrites only the fields
// whose flags it meets.
struct ServerFlags {
  std::string listenHost = "0.0.0.0";
  uint16_t port = 7777;
  int maxPlayers = 16;
  std::string online;  // HOST:PORT of the match-making service; "" = not registered
  std::string room = "default";
  std::string password;
};

const char* kUsage =
    "  --listen ADDR:PORT    where players connect (default 0.0.0.0:7777)\n"
    "  --max-players N       connections at once, 1 to 64 (default 16)\n"
    "  --online HOST:PORT    register with the match-making service there\n"
    "  --room NAME           the match's name on the service (default \"default\")\n"
    "  --password P          players need it to join through the service\n";

bool ParseServerFlags(const std::vector<std::string>& args, ServerFlags& flags, std::string& error) {
  const std::vector<norvo::WholeFlag> whole = {
      {"--max-players", 1, norvo::matchlimits::kMaxSize, "a whole number from 1 to 64",
       [&](long long n) { flags.maxPlayers = static_cast<int>(n); }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (const norvo::WholeFlag* flag = norvo::FindWholeFlag(whole, a)) {
      if (!norvo::ReadWholeFlag(*flag, args, i, error)) return false;
    } else if (a == "--listen" && hasValue) {
      if (!norvo::ParseHostPort(args[++i], flags.listenHost, flags.port) || flags.port == 0) {
        error = "--listen: \"" + args[i] + "\" is not ADDR:PORT with a port from 1 to 65535";
        return false;
      }
    } else if (a == "--online" && hasValue) {
      flags.online = norvo::ServiceEndpoint(args[++i]);
      if (flags.online.empty()) {
        error = "--online: \"" + args[i] + "\" is not HOST:PORT";
        return false;
      }
    } else if (a == "--room" && hasValue) {
      flags.room = args[++i];
      if (flags.room.empty() || flags.room.size() > norvo::matchlimits::kNameBytes) {
        error = "--room needs a name of 1 to 64 bytes";
        return false;
      }
    } else if (a == "--password" && hasValue) {
      flags.password = args[++i];
      if (flags.password.size() > norvo::matchlimits::kPasswordBytes) {
        error = "--password: at most 64 bytes";
        return false;
      }
    } else {
      error = hasValue || a.rfind("--", 0) != 0 ? "unknown flag \"" + a + "\"" : a + " needs a value";
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace norvo;
  std::vector<std::string> args(argv + 1, argv + argc);
  LoopOptions loop;
  // Set before parsing so that the options can replace it, whereas headless is set afterwards so
  // that they cannot.
  loop.scene = "wastefield";
  ParsedArgs parsed = ParseLoopOptions(args, loop);
  loop.headless = true;
  ServerFlags flags;
  std::string error = parsed.error;
  // Skipped when the shared options already failed, which keeps their error message.
  if (parsed.ok && !ParseServerFlags(parsed.rest, flags, error)) parsed.ok = false;
  const std::string usage = "usage: norvo-server [options]\n" + LoopUsage("norvo-server") + kUsage;
  if (!parsed.ok) {
    std::cerr << "norvo-server: " << error << "\n" << usage;
    return 2;
  }
  if (parsed.help) {
    std::cout << usage;
    return 0;
  }

  WorldOptions options;
  options.name = "norvo-server";
  options.prefsPath = loop.prefsPath.empty() ? DefaultPrefsPath("norvo-server") : loop.prefsPath;
  options.dataDir = loop.dataDir;
  options.seed = loop.seed;
  options.version = NORVO_VERSION;
  World world(options);
  world.log().setLevel(loop.logLevel);
  if (!world.scenes().LoadScene(loop.scene)) return 1;
  World::Scope scope(world);
  // Looked up after LoadScene, because the network manager comes with the scene; a level without
  // one cannot be served.
  GameNetwork* network = Norvo::Of(world).gameNetwork.get();
  if (!network) {
    std::cerr << "norvo-server: the scene \"" << loop.scene << "\" has no network manager to serve it\n";
    return 1;
  }
  // The settings go in before ServeLevel, which is told whether to use the match-making service.
  network->LevelAlone = false;
  network->networkAddress = flags.listenHost;
  network->networkPort = flags.port;
  network->maxConnections = flags.maxPlayers;
  network->matchName = flags.room;
  network->HostPassword = flags.password;
  // Without --online the address that the network already holds is left alone.
  if (!flags.online.empty()) network->matchMakerAddress = flags.online;
  network->ServeLevel(!flags.online.empty());
  // Only a server outside the service is checked here and announces its port, taken from the peer
  // rather than from the flags.
  if (flags.online.empty()) {
    if (!network->peer().isServer()) return 1;
    std::cout << "norvo-server listening on " << flags.listenHost << ":" << network->peer().port() << std::endl;
  }
  return RunMainLoop(world, loop, [](World&) {});
}
