// libFuzzer target for the data loader, the largest reader of outside bytes (a level or a mod
// arrives as files). The bytes are a scene file or, when they hold {"object": ...}, a template;
// it loads beside the shipped data and the world runs one frame. Whatever the bytes, nothing may
// crash, read out of bounds or throw past the loader: a bad file fails its load with an error.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/log/log.h"

namespace {

namespace fs = std::filesystem;

// A data folder whose folders are the shipped ones, but for the two the input is written to.
const fs::path& FuzzData() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("norvo-fuzz-data-" + std::to_string(::getpid()));
    fs::remove_all(d);
    fs::create_directories(d / "scenes");
    fs::create_directories(d / "fuzzed");
    for (const fs::directory_entry& e : fs::directory_iterator(NORVO_DATA_DIR))
      if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), d / e.path().filename());
    for (const fs::directory_entry& e : fs::directory_iterator(fs::path(NORVO_DATA_DIR) / "scenes"))
      fs::create_symlink(e.path(), d / "scenes" / e.path().filename());
    return d;
  }();
  return dir;
}

bool LooksLikeTemplate(std::string_view text) {
  const size_t brace = text.find('{');
  return brace != std::string_view::npos && text.find("\"object\"", brace) != std::string_view::npos &&
         text.find("\"objects\"") == std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace norvo;
  const std::string_view text(reinterpret_cast<const char*>(bytes), size);
  const bool asTemplate = LooksLikeTemplate(text);
  const fs::path file = FuzzData() / (asTemplate ? "fuzzed/input.json" : "scenes/fuzzed.json");
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(size));

  World world(WorldOptions{}.withData(FuzzData().string()));
  world.log().setLevel(LogLevel::Off);
  if (asTemplate) {
    if (SceneObject* templ = world.templates().Load("fuzzed/input")) world.Instantiate(*templ);
  } else {
    world.scenes().LoadScene("fuzzed");
  }
  world.Tick(0.02f);
  return 0;
}
