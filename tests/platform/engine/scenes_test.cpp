// Scene loading by name, kept objects, the scene-loaded event, and bad data.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../../support/load_error.h"
#include "../../support/test_data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/template_library.h"
#include "probe.h"

namespace norvo::testing {

// Asks for a scene change from inside a frame.
class Switcher : public Component {
 public:
  std::string target;
  std::string sceneAfterAsking;
  // Asks once: the target is cleared, so later frames return at once. The scene name is read right
  // after the request, to show that the old scene is still the active one at that point.
  void Update() override {
    if (target.empty()) return;
    world().scenes().LoadScene(target);
    sceneAfterAsking = world().scenes().activeSceneName();
    target.clear();
  }
};
// Neither field is registered, so a scene file cannot set them; the test assigns them directly.
NORVO_COMPONENT(Switcher, Component) {}

namespace {

// Writes a build list and two small scenes before each test. The position in the list is the build
// index: "first" is 0 and "second" is 1.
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
  // Asked for outside a frame, the load is finished when the call returns, so the next lines can
  // look at the scene without a Tick.
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  EXPECT_EQ(world.scenes().activeSceneName(), "first");
  EXPECT_EQ(world.scenes().activeBuildIndex(), 0);
  // These references turn empty when their object is destroyed, so they can still be tested after
  // the switch, where plain pointers would dangle.
  Ref<SceneObject> keeper(world.Find("Keeper")), local(world.Find("Local"));
  world.DontDestroyOnLoad(keeper.get());
  world.Tick(0.02f);

  // A mark on this very object. A Keeper built anew from the file would have 0 hits.
  keeper->GetComponent<Probe>()->hits = 7;
  auto* switcher = keeper->AddComponent<Switcher>();
  switcher->target = "second";
  // Within this one frame Update asks for the scene, and the switch follows at the end.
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
  // One event for each load, the immediate one and the one put off to the end of the frame.
  EXPECT_EQ(loaded, (std::vector<std::string>{"first", "second"}));
}

TEST_F(Scenes, AsynchronousLoadReportsProgressAndCompletion) {
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  auto handle = world.scenes().LoadSceneAsync("second");
  EXPECT_FALSE(handle->isDone());
  // Set before the first Tick, because a frame that finds the file already read would otherwise
  // activate the scene.
  handle->allowSceneActivation = false;
  // The file is read beside the frames; give it real time, bounded.
  for (int i = 0; i < 10000 && handle->progress() < 0.9f; ++i) {
    // Frames carry the progress on. The sleep gives the reading real time, and 10000 rounds of at
    // least 1 ms bound the wait.
    world.Tick(0.01f);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Progress stops at 0.9 while activation is held back. The remaining tenth stands for the
  // activation itself, so 1.0 is seen only after the switch.
  EXPECT_FLOAT_EQ(handle->progress(), 0.9f);
  EXPECT_EQ(world.scenes().activeSceneName(), "first") << "held back until activation is allowed";
  handle->allowSceneActivation = true;
  // With the file read, one frame is enough to activate the scene.
  world.Tick(0.01f);
  EXPECT_TRUE(handle->isDone());
  EXPECT_FALSE(handle->failed());
  EXPECT_FLOAT_EQ(handle->progress(), 1.0f);
  EXPECT_EQ(world.scenes().activeSceneName(), "second");
}

TEST_F(Scenes, LevelLoadTimeRestarts) {
  World world(WorldOptions{}.withData(data.dir()));
  // One second goes by before the load. A clock that did not restart would read 1.1 after the last
  // Tick, not 0.1.
  for (int i = 0; i < 10; ++i) world.Tick(0.1f);
  ASSERT_TRUE(world.scenes().LoadScene("first"));
  world.Tick(0.1f);
  EXPECT_NEAR(world.time.timeSinceLevelLoad(), 0.1, 1e-6);
}

// Each bad file gives one error that names the file and the place, and nothing is loaded.
struct BadData {
  // Becomes the name of the test case, with other characters than letters and digits replaced.
  const char* what;
  const char* text;
  const char* error;  // after "Scene load failed: {file}"
};

// Objects nested far deeper than any level: building them must not exhaust the stack.
const std::string kDeepScene = [] {
  // Each level opens two brackets, an object and its children array, and the closing text is built
  // to match. BadData keeps just the pointer from c_str(), so the string has to live as long as
  // the tests run, which a constant at namespace level does.
  std::string open, close;
  // The expected column 1792 follows from the text. The opening part is 13 characters long and
  // holds 2 levels, and each round adds 14 characters and 2 levels. After 127 rounds the depth is
  // 256 at column 13 + 127 * 14 = 1791, so the next brace is level 257, at column 1792. Changing
  // the text here moves that column.
  for (int i = 0; i < 30000; ++i) {
    open += R"({"children": [)";
    close += "]}";
  }
  return R"({"objects": [)" + open + "{}" + close + "]}";
}();

class BadScene : public ::testing::TestWithParam<BadData> {};

TEST_P(BadScene, FailsCleanlyWithOneClearError) {
  Journal().clear();
  // The message is compared in full, so a change to its wording, place or suggestion has to be
  // made here too.
  EXPECT_EQ(SceneLoadError(GetParam().text), std::string("Scene load failed: {file}") + GetParam().error);
  // Several of these files hold a valid Probe type beside the fault. Its Awake would write to the
  // journal, so an empty journal means the file was checked before any component woke.
  EXPECT_TRUE(Journal().empty()) << "no component of the bad file was created";
}

// Faults found while reading the text are placed by line and column, later ones by a JSON Pointer,
// in which "/" is written "~1" and "~" is written "~0": the key a/b~ becomes a~1b~0. The number
// 1e400 is too large for a double and fails in the first stage, while 1e39 fits a double but not a
// float and fails in the second. The fields offered for an unknown key stand in the order in which
// Probe registers them.
INSTANTIATE_TEST_SUITE_P(
    Engine, BadScene,
    ::testing::Values(
        BadData{"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
                ":2:16: syntax error while parsing object key - unexpected '}'; expected string literal"},
        BadData{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                ": /objects/0/components/0/type (object \"A\"): unknown component type \"Nope\"; did you mean "
                "\"Probe\"?"},
        BadData{"unknown field", R"({"objects": [{"components": [{"type": "Probe", "hitz": 1}]}]})",
                ": /objects/0/components/0/hitz: unknown field \"hitz\" of component Probe; did you mean \"hits\"?"},
        BadData{"unknown field, nothing near", R"({"objects": [{"components": [{"type": "Probe", "a/b~": 1}]}]})",
                ": /objects/0/components/0/a~1b~0: unknown field \"a/b~\" of component Probe; expected one of "
                "\"label\", \"other\", \"otherProbe\", \"list\", \"hits\""},
        BadData{"wrong value", R"({"objects": [{"components": [{"type": "Probe", "hits": "many"}]}]})",
                ": /objects/0/components/0/hits: expected a whole number"},
        BadData{"broken reference", R"({"objects": [{"components": [{"type": "Probe", "other": {"ref": "ghost"}}]}]})",
                ": /objects/0/components/0/other: broken reference: no object or component with id \"ghost\" in "
                "this file"},
        BadData{"missing template",
                R"({"objects": [{"children": [{"components": [{"type": "Probe", "other": {"template": "templates/none"}}]}]}]})",
                ": /objects/0/children/0/components/0/other: template cannot be loaded: {data}/templates/none.json: "
                "cannot be read"},
        BadData{"bad layer", R"({"objects": [{"layer": 40}]})", ": /objects/0/layer: layer must be 0 to 31"},
        BadData{"unknown object key", R"({"objects": [{"nmae": "A"}]})",
                ": /objects/0/nmae: unknown key \"nmae\" of an object; did you mean \"name\"?"},
        BadData{"duplicate id", R"({"objects": [{"id": "a"}, {"id": "a"}]})",
                ": /objects/1/id (object \"a\"): duplicate id \"a\""},
        // Numbers and nesting the parser takes but nothing after it could.
        BadData{"number beyond double", "{\"objects\": [\n  {\"position\": [0, 1e400, 0]}]}",
                ":2:20: number out of range: 1e400"},
        BadData{"number beyond double after look-alikes",
                "{\"objects\": [ // 1e999 in a comment\n  {\"name\": \"1e999\", /* 2e999 */ \"position\": [0, 1e400, 0]}]}",
                ":2:49: number out of range: 1e400"},
        BadData{"nested too deep", kDeepScene.c_str(), ":1:1792: nested deeper than 256 levels"},
        BadData{"position beyond float", R"({"objects": [{"name": "Far", "position": [0, 1e39, 0]}]})",
                ": /objects/0/position/1 (object \"Far\"): number out of range: 1e+39 is not finite in single "
                "precision"},
        BadData{"control character in a name", R"({"objects": [{"name": "Bell\u0007"}]})",
                ": /objects/0/name: the name holds no control characters"},
        BadData{"control character in a tag", R"({"objects": [{"name": "A", "tag": "Pla\nyer"}]})",
                ": /objects/0/tag (object \"A\"): the tag holds no control characters"},
        BadData{"control character in an id", R"({"objects": [{"id": "a\u001b"}]})",
                ": /objects/0/id: the id holds no control characters"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in these names, and they must differ
      // within the suite. "unknown field, nothing near" becomes unknown_field__nothing_near.
      std::string n = info.param.what;
      // The cast matters because isalnum is undefined for a negative char.
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

TEST(DataFiles, BracketsInStringsAndCommentsAreNotNesting) {
  // Far more than the 256 levels allowed, so counting even one of the three runs as nesting would
  // make the load fail.
  const std::string brackets(1000, '[');
  TestData data;
  // The brackets stand in a line comment, in a string and in a block comment. The name ends with
  // an escaped quote, which must not be taken for the end of the string.
  data.scene("level", "// " + brackets + "\n{\"objects\": [{\"name\": \"" + brackets + "\\\"\"}]} /* " + brackets + " */");
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("level"));
  EXPECT_EQ(world.scenes().activeScene().rootObjects().front()->name, brackets + "\"");
}

// A template that contains itself would be copied without end: the load fails, naming the files
// of the cycle in order.
struct Cycle {
  const char* what;
  const char* a;      // templates/a.json; the scene holds a copy of it
  const char* b;      // templates/b.json
  const char* error;  // after "Scene load failed: "
};

class TemplateCycle : public ::testing::TestWithParam<Cycle> {};

TEST_P(TemplateCycle, FailsNamingItsFiles) {
  const Cycle& c = GetParam();
  // The scene itself is not part of the cycle, so the message starts with the template file that
  // closes it and not with the scene file.
  EXPECT_EQ(SceneLoadError(R"({"objects": [{"template": "templates/a"}]})",
                           {{"templates/a.json", c.a}, {"templates/b.json", c.b}}),
            std::string("Scene load failed: ") + c.error);
}

// A template can contain another as a child or as the base of its own root object, and both count.
// The place given is the reference that closes the circle: in the last case it is in b, below a
// plain child, while the chain of names starts at a, where loading began. The first two cases do
// not refer to b, so its text is just an empty object.
INSTANTIATE_TEST_SUITE_P(
    Engine, TemplateCycle,
    ::testing::Values(
        Cycle{"a child of itself", R"({"object": {"name": "A", "children": [{"template": "templates/a"}]}})", "{}",
              "{data}/templates/a.json: /object/children/0/template: template cycle: {data}/templates/a.json contains "
              "{data}/templates/a.json"},
        Cycle{"its own root", R"({"object": {"template": "templates/a"}})", "{}",
              "{data}/templates/a.json: /object/template: template cycle: {data}/templates/a.json contains "
              "{data}/templates/a.json"},
        Cycle{"through a second file", R"({"object": {"children": [{"template": "templates/b"}]}})",
              R"({"object": {"children": [{"children": [{"template": "templates/a"}]}]}})",
              "{data}/templates/b.json: /object/children/0/children/0/template: template cycle: "
              "{data}/templates/a.json contains {data}/templates/b.json contains {data}/templates/a.json"}),
    [](const auto& info) {
      // These names hold only letters and spaces, so replacing the spaces is enough. A case with
      // punctuation in its name would need the fuller replacement used for BadScene.
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST(TemplateReferences, MayCloseACycleThatContainmentMayNot) {
  // a contains b, and b refers to a. The template b refers to the template a; in a copy of a the
  // reference points inside the copied tree, so it follows the copy, as every such reference does.
  TestData data;
  data.write("templates/a.json", R"({"object": {"name": "A", "children": [{"template": "templates/b"}]}})");
  data.write("templates/b.json",
             R"({"object": {"name": "B", "components": [{"type": "Probe", "other": {"template": "templates/a"}}]}})");
  // The name given in the scene replaces the template's own name "A", so the copy is found as
  // "Copy" and its child as "Copy/B".
  data.scene("level", R"({"objects": [{"name": "Copy", "template": "templates/a"}]})");
  World world(WorldOptions{}.withData(data.dir()));
  ASSERT_TRUE(world.scenes().LoadScene("level"));
  SceneObject* b = world.Find("Copy/B");
  ASSERT_NE(b, nullptr);
  // Containing b builds a tree, while the field merely points, so it can be set once both objects
  // exist.
  EXPECT_EQ(b->GetComponent<Probe>()->other.get(), world.Find("Copy"));
  SceneObject* templateB = world.templates().Load("templates/b");
  ASSERT_NE(templateB, nullptr);
  // Compares pointers, so it relies on Load giving the same template object for the same path each
  // time.
  EXPECT_EQ(templateB->GetComponent<Probe>()->other.get(), world.templates().Load("templates/a"));
}

// A scene's roots are the objects without a parent, in the order they became roots.
TEST(SceneRoots, FollowParentingDestructionAndKeeping) {
  World world;
  Scene& scene = world.scenes().activeScene();
  // Joins the root names in order, so that one string shows both which objects are roots and how
  // they are sorted.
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
  // A root that comes back goes to the end, not to its old place between a and c.
  EXPECT_EQ(names(scene), "acdb");
  // Takes effect at once, so the list can be checked without running a frame.
  world.DestroyImmediate(c);
  EXPECT_EQ(names(scene), "adb");
  world.DontDestroyOnLoad(d);
  EXPECT_EQ(names(scene), "ab");
  // Keeping an object moves it to a scene of its own, so it leaves the roots of the active one.
  EXPECT_EQ(names(*world.dontDestroyOnLoadScene()), "d");

  // Many roots leaving one by one, with some coming back, keep the order of the rest.
  std::vector<SceneObject*> many;
  // The names are the last digits of the index and repeat, so it is their sequence that shows the
  // order.
  for (int i = 0; i < 100; ++i) many.push_back(world.CreateObject(std::to_string(i % 10)));
  // Destroys every object whose index is not a multiple of 3, which leaves 34 of the 100 in
  // between many gaps.
  for (int i = 0; i < 100; ++i)
    if (i % 3 != 0) world.DestroyImmediate(many[static_cast<size_t>(i)]);
  // Goes under a and back out, so this one moves behind all the others.
  many[3]->transform().SetParent(&a->transform());
  many[3]->transform().SetParent(nullptr);
  std::string expected = "ab";
  // Index 3 is skipped here because its name, also "3", is expected at the very end.
  for (int i = 0; i < 100; i += 3)
    if (i != 3) expected += std::to_string(i % 10);
  EXPECT_EQ(names(scene), expected + "3");
}

TEST(SceneNames, PathsOutsideTheDataFolderAreRefused) {
  TestData data;
  World world(WorldOptions{}.withData(data.dir()));
  LogCapture capture(world.log());
  // A step to the parent folder, an absolute path, an empty part between slashes and an empty name
  // are each refused.
  for (const char* name : {"../secret", "/etc/passwd", "a//b", ""}) EXPECT_FALSE(world.scenes().LoadScene(name)) << name;
  // Every refusal logs exactly one line, so the four names give four.
  EXPECT_EQ(capture.lines().size(), 4u);
}

}  // namespace
}  // namespace norvo::testing
