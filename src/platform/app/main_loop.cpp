#include "platform/app/main_loop.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/app/frontend.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"

namespace norvo {

namespace {
// An atomic because a signal handler writes it while the loop may be reading it. Nothing here sets
// it back to false.
std::atomic<bool> g_interrupted{false};
void onSignal(int) { g_interrupted = true; }

// Looks for an X11 or a Wayland display; a variable that is set but empty counts as absent.
bool hasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}
}  // namespace

// The whole text must be consumed, so "12abc" is refused. The range test is written as a negation
// to turn away NaN too, for which both comparisons are false.
std::optional<double> ParseNumber(const std::string& text, double min, double max) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !(v >= min && v <= max)) return std::nullopt;
  return v;
}

std::optional<long long> ParseWholeNumber(const std::string& text, long long min, long long max) {
  const std::optional<double> n = ParseNumber(text, static_cast<double>(min), static_cast<double>(max));
  if (!n || *n != static_cast<double>(static_cast<long long>(*n))) return std::nullopt;
  return static_cast<long long>(*n);
}

const WholeFlag* FindWholeFlag(const std::vector<WholeFlag>& table, std::string_view name) {
  for (const WholeFlag& flag : table)
    if (flag.name == name) return &flag;
  return nullptr;
}

bool ReadWholeFlag(const WholeFlag& flag, const std::vector<std::string>& args, size_t& i, std::string& error) {
  if (i + 1 >= args.size()) {
    error = std::string(flag.name) + " needs " + std::string(flag.what);
    return false;
  }
  const std::string& value = args[++i];
  const std::optional<long long> n = ParseWholeNumber(value, flag.min, flag.max);
  if (!n) {
    error = std::string(flag.name) + ": \"" + value + "\" is not " + std::string(flag.what);
    return false;
  }
  flag.set(*n);
  return true;
}

// An empty variable is treated like an unset one. With HOME=/home/user and no XDG_DATA_HOME,
// program "demo" gets /home/user/.local/share/demo/prefs.db.
std::string DefaultPrefsPath(std::string_view program) {
  namespace fs = std::filesystem;
  fs::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = fs::path(home) / ".local" / "share";
  else return std::string(program) + "-prefs.db";
  return (base / program / "prefs.db").string();
}

std::string LoopUsage(std::string_view program) {
  return "  --headless            run without a window (also when there is no display)\n"
         "  --fixed-dt SECONDS    advance every frame by exactly this much game time\n"
         "  --frames N            stop after N frames\n"
         "  --seconds S           stop after S seconds (a paused game's seconds count too)\n"
         "  --prefs PATH          preference store file (default " + DefaultPrefsPath(program) + ")\n"
         "  --log-level LEVEL     debug, info, warning, error or off\n"
         "  --scene NAME          first scene to load (default boot)\n"
         "  --data DIR            data folder\n"
         "  --seed N              seed of the world's random source\n"
         "  --screenshot FILE     write a PNG of the last frame (window only)\n"
         "  --size WxH            window size\n"
         "  --input FILE          play scripted input (see docs/input-script.md)\n";
}

ParsedArgs ParseLoopOptions(const std::vector<std::string>& args, LoopOptions& o) {
  ParsedArgs r;
  auto fail = [&](std::string e) {
    r.ok = false;
    r.error = std::move(e);
    return r;
  };
  const std::vector<WholeFlag> whole = {
      {"--frames", 0, 1'000'000'000'000, "a whole number of frames", [&](long long n) { o.frames = n; }},
      {"--seed", 0, 4294967295, "a number from 0 to 4294967295", [&](long long n) { o.seed = static_cast<uint32_t>(n); }},
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      r.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fixed-dt") {
      if (!value(v)) return fail("--fixed-dt needs a number of seconds");
      auto n = ParseNumber(v, 1e-5, 1.0);
      if (!n) return fail("--fixed-dt: \"" + v + "\" is not a step between 0.00001 and 1 second");
      o.fixedDt = static_cast<float>(*n);
    } else if (const WholeFlag* flag = FindWholeFlag(whole, a)) {
      if (std::string e; !ReadWholeFlag(*flag, args, i, e)) return fail(std::move(e));
    } else if (a == "--seconds") {
      if (!value(v)) return fail("--seconds needs a number");
      auto n = ParseNumber(v, 0, 1e9);
      if (!n) return fail("--seconds: \"" + v + "\" is not a number of seconds");
      o.seconds = *n;
    } else if (a == "--prefs") {
      if (!value(o.prefsPath) || o.prefsPath.empty()) return fail("--prefs needs a file path");
    } else if (a == "--log-level") {
      if (!value(v) || !ParseLogLevel(v, o.logLevel))
        return fail("--log-level: expected debug, info, warning, error or off");
    } else if (a == "--scene") {
      if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
    } else if (a == "--data") {
      if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data needs a folder");
    } else if (a == "--screenshot") {
      if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file path");
    } else if (a == "--input") {
      if (!value(o.inputScript) || o.inputScript.empty()) return fail("--input needs a script file");
    } else if (a == "--size") {
      if (!value(v)) return fail("--size needs WIDTHxHEIGHT");
      auto x = v.find('x');
      auto w = x == std::string::npos ? std::nullopt : ParseNumber(v.substr(0, x), 64, 8192);
      auto h = x == std::string::npos ? std::nullopt : ParseNumber(v.substr(x + 1), 64, 8192);
      if (!w || !h) return fail("--size: \"" + v + "\" is not WIDTHxHEIGHT");
      o.width = static_cast<int>(*w);
      o.height = static_cast<int>(*h);
      o.sizeGiven = true;
    } else {
      r.rest.push_back(a);
    }
  }
  return r;
}

int RunMainLoop(World& world, const LoopOptions& o, const std::function<void(World&)>& afterFrame) {
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);

  if (!o.inputScript.empty()) {
    std::string error;
    if (!world.service<InputService>().PlayScriptFile(o.inputScript, &error)) {
      world.log().Error(error);
      return 2;
    }
  }

  std::unique_ptr<Frontend> frontend;
  if (!o.headless) {
    if (!hasDisplay()) {
      world.log().Info("No display found; running headless");
    } else {
#ifdef NORVO_HAS_WINDOW
      FrontendOptions fo;
      fo.width = o.width;
      fo.height = o.height;
      fo.vsync = o.fixedDt <= 0;
      frontend = CreateWindowFrontend(world, fo);
#else
      world.log().Info("This build has no window; running headless");
#endif
    }
  }
  if (!o.screenshot.empty() && !frontend) world.log().Warning("--screenshot needs a window; no screenshot is taken");
  if (AudioRecorder* sounds = world.service<AudioService>().recorder()) sounds->setKept(0);

  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // Headless real-time play paces itself to 60 frames a second; a window paces by vsync.
  const auto headlessFrame = std::chrono::microseconds(16667);
  long long frame = 0;
  while (!g_interrupted && !world.application.isQuitting) {
    if (o.frames >= 0 && frame >= o.frames) break;
    // Unscaled: a game left paused would otherwise never reach its end.
    if (o.seconds >= 0 && world.time.realtimeSinceStartup >= o.seconds - 1e-9) break;
    if (frontend && !frontend->pumpEvents(world)) break;
    float dt;
    if (o.fixedDt > 0) {
      dt = o.fixedDt;
    } else {
      auto now = Clock::now();
      if (!frontend && frame > 0) {
        auto next = last + headlessFrame;
        if (now < next) {
          std::this_thread::sleep_until(next);
          now = Clock::now();
        }
      }
      dt = frame == 0 ? 0.0f : std::chrono::duration<float>(now - last).count();
      last = now;
    }
    world.Tick(dt);
    if (frontend) frontend->present(world);
    if (afterFrame) afterFrame(world);
    ++frame;
  }
  int code = 0;
  if (frontend && !o.screenshot.empty() && !frontend->screenshot(world, o.screenshot)) code = 1;
  if (!o.inputScript.empty()) world.service<InputService>().WarnOfUnreadScriptInput();
  world.Quit();
  return code;
}

}  // namespace norvo
