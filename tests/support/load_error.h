#pragma once
// What loading a bad scene file says. The scene "good" is loaded first; the bad one must fail,
// leave "good" active with its object, and log exactly one error, returned with the bad file's
// path written "{file}" and the data folder "{data}". Anything else is returned as a note that
// will not match an expected error.
#include <string>

#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"
#include "test_data.h"

namespace norvo::testing {

// Files the bad scene may need beside it: {relative path, text}.
using ExtraFiles = std::vector<std::pair<std::string, std::string>>;

inline std::string SceneLoadError(const std::string& badText, const ExtraFiles& extra = {}) {
  TestData data;
  data.scene("good", R"({"objects": [{"name": "Survivor"}]})");
  data.scene("bad", badText);
  for (const auto& [path, text] : extra) data.write(path, text);
  World world(WorldOptions{}.withData(data.dir()));
  if (!world.scenes().LoadScene("good")) return "(the good scene does not load)";
  LogCapture capture(world.log());
  if (world.scenes().LoadScene("bad")) return "(the bad scene loads)";
  if (world.scenes().activeSceneName() != "good" || !world.Find("Survivor")) return "(the good scene is gone)";
  const auto lines = capture.lines();
  if (lines.size() != 1 || lines[0].level != LogLevel::Error) return "(not one error line)";
  std::string text = lines[0].text;
  auto replace = [&](const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  };
  replace(data.path("scenes/bad.json"), "{file}");
  replace(data.dir(), "{data}");
  return text;
}

}  // namespace norvo::testing
