// Scene loading by name, kept objects, the scene-loaded event, and bad data.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "probe.h"

namespace norvo::testing {

// Asks for a scene change from inside a frame.
class Switcher : public Component {
 public:
  std::string target;
  std::string sceneAfterAsking;
  void Update() override {
    if (target.empty()) return;
    world().scenes().LoadScene(target);
    sceneAfterAsking = world().scenes().activeSceneName();
    target.clear();
  }
};
NORVO_COMPONENT(Switcher, Component) {}

namespace {

struct Scenes : ::testing::Test {
  void SetUp() override {
    Journal().clear();
    data.scene("build", R"({"scenes": ["first", "second"]})");
    data.scene("first", R"(// comments are allowed
      {"objects": [{"name": "Keeper", "components": [{"type": "Probe"}]},
                   {"name": "Local", "components": [{"type": "Probe"}]}]})");
    data.scene("second", R"({"objects": [{"name": "Newcomer", "components": [{"type": "Probe"}]}]})");
  }
  TestData data;
};

TEST_F(Scenes, SingleModeReplacesTheLoadedScenesButKeepsMarkedObjects) {
  World world(WorldOptions{}.withData(data.dir()));
  std::vector<std::string> loaded;
  world.scenes().addLoadedHandler([&](const Scene& s, LoadSceneMode) { loaded.push_back(s.name()); });
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  EXPECT_EQ(world.scenes().activeSceneName(), "first");
  EXPECT_EQ(world.scenes().activeBuildIndex(), 0);
  Ref<SceneObject> keeper(world.Find("Keeper")), local(world.Find("Local"));
  world.DontDestroyOnLoad(keeper.get());
  world.Tick(0.02f);

  keeper->GetComponent<Probe>()->hits = 7;
  auto* switcher = keeper->AddComponent<Switcher>();
  switcher->target = "second";
  world.Tick(0.02f);
  EXPECT_EQ(switcher->sceneAfterAsking, "first") << "a load asked for in a frame happens at its end";
  EXPECT_EQ(world.scenes().activeSceneName(), "second");
  EXPECT_TRUE(keeper);
  EXPECT_FALSE(local);
  EXPECT_EQ(keeper->GetComponent<Probe>()->hits, 7);
  EXPECT_NE(world.Find("Newcomer"), nullptr);
  EXPECT_EQ(world.scenes().activeBuildIndex(), 1);
  EXPECT_TRUE(world.scenes().isLoaded("second"));
  EXPECT_FALSE(world.scenes().isLoaded("first"));
  EXPECT_EQ(loaded, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Scenes, AsynchronousLoadReportsProgressAndCompletion) {
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  auto handle = world.scenes().LoadSceneAsync("second");
  EXPECT_FALSE(handle->isDone());
  handle->allowSceneActivation = false;
  // The file is read beside the frames; give it real time, bounded.
  for (int i = 0; i < 10000 && handle->progress() < 0.9f; ++i) {
    world.Tick(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FLOAT_EQ(handle->progress(), 0.9f);
  EXPECT_EQ(world.scenes().activeSceneName(), "first") << "held back until activation is allowed";
  handle->allowSceneActivation = true;
  world.Tick(0.01f);
  EXPECT_TRUE(handle->isDone());
  EXPECT_FALSE(handle->failed());
  EXPECT_FLOAT_EQ(handle->progress(), 1.0f);
  EXPECT_EQ(world.scenes().activeSceneName(), "second");
}

TEST_F(Scenes, LevelLoadTimeRestarts) {
  World world(WorldOptions{}.withData(data.dir()));
  for (int i = 0; i < 10; ++i) world.Tick(0.1f);
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  world.Tick(0.1f);
  EXPECT_NEAR(world.time.timeSinceLevelLoad(), 0.1, 1e-6);
}

// Each bad file gives one error that names the file and the place, and nothing is loaded.
struct BadData {
  const char* what;
  const char* text;
  const char* error;  // after "<file>: "
};

class BadScene : public ::testing::TestWithParam<BadData> {};

TEST_P(BadScene, FailsCleanlyWithOneClearError) {
  TestData data;
  data.scene("good", R"({"objects": [{"name": "Survivor", "components": [{"type": "Probe"}]}]})");
  data.scene("bad", GetParam().text);
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("good"));
  Journal().clear();
  LogCapture capture(world.log());
  EXPECT_FALSE(world.scenes().LoadScene("bad"));
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Error);
  std::string expected = "Scene load failed: " + data.path("scenes/bad.json") + GetParam().error;
  if (std::string(GetParam().what) == "missing template") expected += data.path("templates/none.json") + ": cannot be read";
  EXPECT_EQ(capture.lines()[0].text, expected);
  EXPECT_EQ(world.scenes().activeSceneName(), "good");
  EXPECT_NE(world.Find("Survivor"), nullptr);
  EXPECT_TRUE(Journal().empty()) << "no component of the bad file was created";
}

INSTANTIATE_TEST_SUITE_P(
    Engine, BadScene,
    ::testing::Values(
        BadData{"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
                ":2:16: syntax error while parsing object key - unexpected '}'; expected string literal"},
        BadData{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                ": /objects/0/components/0/type: unknown component type \"Nope\""},
        BadData{"unknown field", R"({"objects": [{"components": [{"type": "Probe", "hitz": 1}]}]})",
                ": /objects/0/components/0/hitz: unknown field \"hitz\" of component Probe"},
        BadData{"wrong value", R"({"objects": [{"components": [{"type": "Probe", "hits": "many"}]}]})",
                ": /objects/0/components/0/hits: expected a whole number"},
        BadData{"broken reference", R"({"objects": [{"components": [{"type": "Probe", "other": {"ref": "ghost"}}]}]})",
                ": /objects/0/components/0/other: broken reference: no object or component with id \"ghost\" in "
                "this file"},
        BadData{"missing template",
                R"({"objects": [{"children": [{"components": [{"type": "Probe", "other": {"template": "templates/none"}}]}]}]})",
                ": /objects/0/children/0/components/0/other: template cannot be loaded: "},
        BadData{"bad layer", R"({"objects": [{"layer": 40}]})", ": /objects/0/layer: layer must be 0 to 31"},
        BadData{"unknown object key", R"({"objects": [{"nmae": "A"}]})",
                ": /objects/0/nmae: unknown key \"nmae\" of an object"},
        BadData{"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})", ": /objects/1/id: duplicate id \"a\""}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// A scene's roots are the objects without a parent, in the order they became roots.
TEST(SceneRoots, FollowParentingDestructionAndKeeping) {
  World world;
  Scene& scene = world.scenes().activeScene();
  auto names = [](const Scene& s) {
    std::string out;
    for (SceneObject* o : s.rootObjects()) out += o->name;
    return out;
  };
  SceneObject* a = world.CreateObject("a");
  SceneObject* b = world.CreateObject("b");
  SceneObject* c = world.CreateObject("c");
  SceneObject* d = world.CreateObject("d");
  b->transform().SetParent(&a->transform());
  EXPECT_EQ(names(scene), "acd");
  b->transform().SetParent(nullptr);
  EXPECT_EQ(names(scene), "acdb");
  world.DestroyImmediate(c);
  EXPECT_EQ(names(scene), "adb");
  world.DontDestroyOnLoad(d);
  EXPECT_EQ(names(scene), "ab");
  EXPECT_EQ(names(*world.dontDestroyOnLoadScene()), "d");

  // Many roots leaving one by one, with some coming back, keep the order of the rest.
  std::vector<SceneObject*> many;
  for (int i = 0; i < 100; ++i) many.push_back(world.CreateObject(std::to_string(i % 10)));
  for (int i = 0; i < 100; ++i)
    if (i % 3 != 0) world.DestroyImmediate(many[static_cast<size_t>(i)]);
  many[3]->transform().SetParent(&a->transform());
  many[3]->transform().SetParent(nullptr);
  std::string expected = "ab";
  for (int i = 0; i < 100; i += 3)
    if (i != 3) expected += std::to_string(i % 10);
  EXPECT_EQ(names(scene), expected + "3");
}

TEST(SceneNames, PathsOutsideTheDataFolderAreRefused) {
  TestData data;
  World world(WorldOptions{}.withData(data.dir()));
  LogCapture capture(world.log());
  for (const char* name : {"../secret", "/etc/passwd", "a//b", ""}) EXPECT_FALSE(world.scenes().LoadScene(name)) << name;
  EXPECT_EQ(capture.lines().size(), 4u);
}

}  // namespace
}  // namespace norvo::testing
