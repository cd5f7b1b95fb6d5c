// The data files that docs/data-format.md shows, taken from the page (tests/docs/CMakeLists.txt)
// and loaded with every type the game links: each scene loads and runs, each template loads and
// is copied, each animator controller reads, all without an error or warning; a file the page
// shows that data/ ships as well is the shipped one; and the example level behaves as the page
// says it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/animation/animation_service.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/physics/rigidbody.h"

namespace norvo {
namespace {

namespace fs = std::filesystem;

const fs::path kExamples = NORVO_DOC_EXAMPLES;

std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's files by their path in a data folder ("scenes/yard.json").
std::vector<std::string> ExampleFiles() {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(kExamples))
    if (e.is_regular_file()) out.push_back(fs::relative(e.path(), kExamples).generic_string());
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<std::string> Problems(const LogCapture& log) {
  std::vector<std::string> out;
  for (const LogLine& l : log.lines())
    if (l.level >= LogLevel::Warning) out.push_back(l.text);
  return out;
}

TEST(DataFormatExamples, ThePageShowsTheShippedFiles) {
  EXPECT_TRUE(fs::exists(fs::path(NORVO_DATA_DIR) / "templates/crate.json")) << "the page's templates/crate";
  for (const std::string& file : ExampleFiles()) {
    const fs::path shipped = fs::path(NORVO_DATA_DIR) / file;
    if (!fs::exists(shipped)) continue;
    EXPECT_EQ(Read(kExamples / file), Read(shipped))
        << "docs/data-format.md shows data/" << file << ", but the shipped file differs";
  }
}

class EveryExampleFile : public ::testing::TestWithParam<std::string> {};

TEST_P(EveryExampleFile, LoadsWithoutAWord) {
  const fs::path file = GetParam();
  const std::string folder = file.begin()->string();
  const std::string name = file.stem().string();
  World world(WorldOptions{}.withName("docs").withData(kExamples.string()));
  World::Scope scope(world);
  LogCapture log(world.log());
  if (folder == "scenes") {
    ASSERT_TRUE(world.scenes().LoadScene(name)) << ::testing::PrintToString(log.texts());
  } else if (folder == "templates") {
    SceneObject* templ = world.templates().Load("templates/" + name);
    ASSERT_NE(templ, nullptr) << ::testing::PrintToString(log.texts());
    world.Instantiate(*templ);
  } else if (folder == "animation") {
    EXPECT_NE(world.service<AnimationService>().controller(name), nullptr) << ::testing::PrintToString(log.texts());
  } else {
    FAIL() << "docs/data-format.md shows " << file << ", which is no scene, template or animator controller";
  }
  for (int i = 0; i < 10; ++i) world.Tick(0.02f);
  EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(DataFormat, EveryExampleFile, ::testing::ValuesIn(ExampleFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n;
                           for (char c : info.param) n += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

// The yard as the page describes it: the crates fall onto the floor and rest on it, and the
// character stands with its feet on the floor and walks forward (+Z) from scripted input.
TEST(DataFormatExamples, TheYardPlaysAsThePageSays) {
  World world(WorldOptions{}.withName("yard").withData(kExamples.string()));
  World::Scope scope(world);
  LogCapture log(world.log());
  ASSERT_TRUE(world.scenes().LoadScene("yard"));
  InputService& input = world.service<InputService>();
  ASSERT_TRUE(input.PlayScript("1 axis Vertical 1\n3 axis Vertical 0\n", "walk"));
  world.Tick(0.02f);  // the level's first frame spawns the player's character
  SceneObject* player = world.FindWithTag("Player");
  ASSERT_NE(player, nullptr);
  for (int i = 0; i < 49; ++i) world.Tick(0.02f);
  const Vec3 standing = player->transform().position();
  EXPECT_NEAR(standing.y, 0, 0.1) << "the feet are at the object's position";
  for (int i = 0; i < 200; ++i) world.Tick(0.02f);

  const Vec3 walked = player->transform().position();
  EXPECT_NEAR(walked.z - standing.z, 10, 0.5) << "two seconds forward at 5 m/s";
  EXPECT_NEAR(walked.x, standing.x, 0.01);
  EXPECT_NEAR(walked.y, 0, 0.1);
  const auto crates = world.FindObjectsOfType<Rigidbody>();
  ASSERT_EQ(crates.size(), 2u);
  for (Rigidbody* crate : crates) EXPECT_NEAR(crate->transform().position().y, 0.5, 0.05) << "a 1 m box on the floor";
  input.WarnOfUnreadScriptInput();
  EXPECT_EQ(Problems(log), std::vector<std::string>{});
}

}  // namespace
}  // namespace norvo
