#pragma once
// What loading a bad scene file says. The scene "good" is loaded first; the bad one must fail,
// leave "good" active with its object, and log exactly one error (or, for data that still plays,
// load and log exactly one warning), returned with the bad file's path written "{file}" and the
// data folder "{data}". Anything else is returned as a note that will not match.
#include <filesystem>
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "test_data.h"

namespace norvo::testing {

// Files the bad scene may need beside it: {relative path, text}. A path ending in "/" is made a
// folder (in place of the file, for "scenes/bad.json/").
using ExtraFiles = std::vector<std::pair<std::string, std::string>>;

// Whether the bad scene must fail, or load and say one warning.
enum class BadLoad { Fails, Warns };

inline std::string SceneLoadLine(const std::string& badText, const ExtraFiles& extra, BadLoad expected) {
  TestData data;
  data.scene("good", R"({"objects": [{"name": "Survivor"}]})");
  data.scene("bad", badText);
  for (const auto& [path, text] : extra) {
    if (path.ends_with('/')) {
      std::filesystem::remove(data.path(path.substr(0, path.size() - 1)));
      std::filesystem::create_directories(data.path(path));
    } else {
      data.write(path, text);
    }
  }
  World world(WorldOptions{}.withData(data.dir()));
  if (!world.scenes().LoadScene("good")) return "(the good scene does not load)";
  LogCapture capture(world.log());
  const bool loaded = world.scenes().LoadScene("bad");
  if (expected == BadLoad::Fails) {
    if (loaded) return "(the bad scene loads)";
    if (world.scenes().activeSceneName() != "good" || !world.Find("Survivor")) return "(the good scene is gone)";
  } else if (!loaded) {
    return "(the bad scene does not load)";
  }
  const auto lines = capture.lines();
  const LogLevel level = expected == BadLoad::Fails ? LogLevel::Error : LogLevel::Warning;
  if (lines.size() != 1 || lines[0].level != level)
    return expected == BadLoad::Fails ? "(not one error line)" : "(not one warning line)";
  std::string text = lines[0].text;
  auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replace(data.path("scenes/bad.json"), "{file}");
  replace(data.dir(), "{data}");
  return text;
}

inline std::string SceneLoadError(const std::string& badText, const ExtraFiles& extra = {}) {
  return SceneLoadLine(badText, extra, BadLoad::Fails);
}

}  // namespace norvo::testing
