#pragma once
// The program's main loop over one world: flags shared by the programs, frame pacing (fixed or
// real-time steps), stopping after a number of frames or seconds, and the window or headless
// front end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/log/log.h"

namespace norvo {

class World;

struct LoopOptions {
  bool headless = false;
  float fixedDt = 0;            // > 0: every frame advances exactly this much; 0: real time
  long long frames = -1;        // stop after this many frames (-1: no limit)
  double seconds = -1;          // stop after this much game time (-1: no limit)
  std::string prefsPath;        // "" = DefaultPrefsPath() of the program
  LogLevel logLevel = LogLevel::Info;
  std::string screenshot;       // PNG of the last frame (window only)
  std::string scene = "boot";   // first scene
  std::string dataDir;          // "" = the built-in data folder
  uint32_t seed = 5489u;
  int width = 1280, height = 720;
  bool sizeGiven = false;       // --size was given: it wins over the player's stored window size
  std::string inputScript;      // scripted input played from the first frame (docs/input-script.md)
};

struct ParsedArgs {
  bool ok = true;
  bool help = false;
  std::string error;
  std::vector<std::string> rest;  // flags the engine does not know, for the game to read
};

// Reads the engine's flags out of argv; everything it does not know is passed on in `rest`.
ParsedArgs ParseLoopOptions(const std::vector<std::string>& args, LoopOptions& options);
// The flags' help; it names `program`'s default preference store.
std::string LoopUsage(std::string_view program);

// Where `program` keeps its preferences when --prefs is not given: <data>/<program>/prefs.db,
// where <data> is $XDG_DATA_HOME, else ~/.local/share; <program>-prefs.db in the working folder
// when neither is known.
std::string DefaultPrefsPath(std::string_view program);

// Runs frames until the limits are reached, the window closes, the application quits or the
// process is interrupted. `afterFrame` runs after every frame. Returns the exit code.
int RunMainLoop(World& world, const LoopOptions& options, const std::function<void(World&)>& afterFrame = {});

// Reads a number flag value; nullopt when it is not a number in [min, max].
std::optional<double> ParseNumber(const std::string& text, double min, double max);
// The same for a whole number.
std::optional<long long> ParseWholeNumber(const std::string& text, long long min, long long max);

// A flag that takes a whole number: the range it allows, what its value is (for the errors) and
// where the value goes. Each program's flag parser keeps a table of them and reads every one
// with ReadWholeFlag, so their checks and errors are alike.
struct WholeFlag {
  std::string_view name;  // "--frames"
  long long min, max;
  std::string_view what;  // "a whole number of frames"
  std::function<void(long long)> set;
};

// The table's entry for flag `name`, or none.
const WholeFlag* FindWholeFlag(const std::vector<WholeFlag>& table, std::string_view name);
// Reads the value after args[i] (moving i past it) into the flag. False with `error` set to
// "NAME needs WHAT" when there is no value and to "NAME: "VALUE" is not WHAT" for a bad one.
bool ReadWholeFlag(const WholeFlag& flag, const std::vector<std::string>& args, size_t& i, std::string& error);

}  // namespace norvo
