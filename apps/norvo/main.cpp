// norvo: the game. A window where there is a display, a headless game otherwise.
#include <filesystem>
#include <iostream>

#include "driver/command_line_start.h"
#include "driver/run_trace.h"
#include "platform/app/main_loop.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "ui/game_settings.h"

namespace {

// The player's preferences live with the user's data, not in the working folder.
std::string prefsPathOf(const norvo::LoopOptions& loop) {
  if (!loop.prefsPath.empty()) return loop.prefsPath;
  const std::filesystem::path path = norvo::DefaultPrefsPath("norvo");
  std::error_code ec;
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace norvo;
  std::vector<std::string> args(argv + 1, argv + argc);
  LoopOptions loop;
  ParsedArgs parsed = ParseLoopOptions(args, loop);
  GameFlags flags;
  std::string error = parsed.error;
  if (parsed.ok && !ParseGameFlags(parsed.rest, flags, error)) parsed.ok = false;
  const std::string usage = "usage: norvo [options]\n" + LoopUsage("norvo") + GameFlagsUsage();
  if (!parsed.ok) {
    std::cerr << "norvo: " << error << "\n" << usage;
    return 2;
  }
  if (parsed.help) {
    std::cout << usage;
    return 0;
  }

  WorldOptions options;
  options.name = "norvo";
  options.prefsPath = prefsPathOf(loop);
  options.dataDir = loop.dataDir;
  options.seed = loop.seed;
  options.version = NORVO_VERSION;
  World world(options);
  world.log().setLevel(loop.logLevel);
  if (!flags.adHost.empty() && !ApplyAdHostRules(world, flags.adHost, error)) {
    std::cerr << "norvo: " << error << "\n";
    return 2;
  }
  ApplyDisplayFlags(world, flags);
  // What a player would see of the flow: each scene as it comes up.
  world.scenes().addLoadedHandler([](const Scene& scene, LoadSceneMode) { std::cout << "scene " << scene.name() << std::endl; });
  if (!world.scenes().LoadScene(loop.scene)) return 1;

  // The window opens at the player's size unless --size says otherwise for this run.
  SettingFlags::Of(world).windowSize = loop.sizeGiven;
  if (!loop.sizeGiven) {
    const GameSettings stored = GameSettings::Load(world.prefs(), world);
    loop.width = stored.windowWidth;
    loop.height = stored.windowHeight;
  }
  CommandLineStart starter(flags.start);
  starter.prepare(world);
  RunTrace trace(std::cout, flags.trace);
  return RunMainLoop(world, loop, [&](World& w) {
    starter.afterFrame(w);
    trace.afterFrame(w);
  });
}
