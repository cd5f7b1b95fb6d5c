// Cameras, renderers and render settings without a window: point conversions, the main camera,
// loading from data, terrain heights.
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "../../support/expect_vector.h"
#include "../../support/test_data.h"
#include "platform/engine/object_builder.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/camera.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace norvo {
namespace {

using testing::ExpectNear;

// Exercises cameras, renderers, render settings and terrain heights by building worlds in code or
// from JSON and comparing the results with hand-worked values, with no window open. CameraTest
// gives its world a made-up screen size, since pixel coordinates and aspect ratio depend on it;
// DataDirTest writes scene and image files to a temporary folder, and its tests open a world on
// that folder. A World::Scope is held in both cases so that calls without a world argument, such
// as Camera::main(), find the world under test.
class CameraTest : public ::testing::Test {
 protected:
  CameraTest() : scope(world) { world.service<InputService>().InjectScreenSize(800, 400); }
  static WorldOptions withTexture(const testing::TestData& data) {
    data.write("textures/crate.png", "");  // data needs the file to be there, not to be an image
    return WorldOptions{}.withData(data.dir());
  }
  Camera* camera(const std::string& name = "Eye", const std::string& tag = "MainCamera") {
    SceneObject* o = world.CreateObject(name);
    o->tag = tag;
    return o->AddComponent<Camera>();
  }
  // Declaration order matters: the world's initialiser writes the texture through data, and the
  // scope needs a finished world. Destruction runs the other way, so the world goes before data.
  testing::TestData data;
  World world{withTexture(data)};
  World::Scope scope;
};

TEST_F(CameraTest, ViewportPointsOfHandPlacedPoints) {
  Camera* c = camera();
  c->fieldOfView = 90;  // tan(45°) = 1: at distance 10 the view is 10 up and 20 across
  EXPECT_FLOAT_EQ(c->aspect(), 2.0f);
  struct Case { Vec3 world, viewport; };
  // At distance d the half height is d and the half width 2d. For (20, 0, 10) x is (20 / 20 + 1) /
  // 2 = 1, the right edge; z keeps the distance.
  const Case cases[] = {
      {{0, 0, 10}, {0.5f, 0.5f, 10}},
      {{20, 0, 10}, {1, 0.5f, 10}},
      {{-20, -10, 10}, {0, 0, 10}},
      {{0, 5, 5}, {0.5f, 1, 5}},
  };
  for (const auto& k : cases) ExpectNear(c->WorldToViewportPoint(k.world), k.viewport, 1e-3f);
  EXPECT_LT(c->WorldToViewportPoint({0, 0, -3}).z, 0) << "behind the camera";
  ExpectNear(c->WorldToScreenPoint({20, 10, 10}), {800, 400, 10}, 1e-3f);

  // Turned to look along +X from (1, 2, 3): a point 4 ahead is in the middle.
  c->transform().SetPositionAndRotation({1, 2, 3}, Quat::Euler(0, 90, 0));
  ExpectNear(c->WorldToViewportPoint({5, 2, 3}), {0.5f, 0.5f, 4}, 1e-3f);
}

TEST_F(CameraTest, ConversionsRoundTripAndRaysPassThroughThePoint) {
  Camera* c = camera();
  c->fieldOfView = 50;
  c->nearClipPlane = 0.5f;
  c->transform().SetPositionAndRotation({3, 4, -7}, Quat::Euler(20, -35, 5));
  // All four lie in front of the turned camera, which the positive dot product below depends on.
  const Vec3 points[] = {{0, 0, 0}, {10, 3, 4}, {-2, 8, 20}, {3, 4, 5}};
  for (Vec3 p : points) {
    const Vec3 v = c->WorldToViewportPoint(p);
    ExpectNear(c->ViewportToWorldPoint(v), p, 1e-3f);
    ExpectNear(c->ScreenToWorldPoint(c->WorldToScreenPoint(p)), p, 1e-3f);
    const Ray r = c->ScreenPointToRay(c->WorldToScreenPoint(p));
    EXPECT_NEAR(r.direction.magnitude(), 1, 1e-5f);
    const Vec3 toP = p - r.origin;
    // With a unit direction the cross product's length is the point's distance from the ray's
    // line; the dot product then rules out a point behind the origin.
    EXPECT_NEAR(Cross(r.direction, toP).magnitude(), 0, 1e-3f) << "the ray misses the point";
    EXPECT_GT(Dot(r.direction, toP), 0);
  }
  const Ray centre = c->ViewportPointToRay({0.5f, 0.5f, 0});
  ExpectNear(centre.direction, c->transform().forward(), 1e-5f);
  // The ray starts on the near plane, 0.5 ahead of the camera, not at the camera itself.
  ExpectNear(centre.origin, c->transform().position() + c->transform().forward() * 0.5f, 1e-3f);
}

TEST_F(CameraTest, MainCameraIsTheFirstEnabledTaggedOne) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* untagged = camera("Minimap", "Untagged");
  Camera* off = camera("Old");
  off->SetEnabled(false);
  Camera* first = camera("Player");
  Camera* second = camera("Spare");
  // Old was created first but is disabled, so it is passed over; switching off the whole object,
  // as below, has the same effect.
  EXPECT_EQ(Camera::main(world), first);
  first->object().SetActive(false);
  EXPECT_EQ(Camera::main(), second);
  off->SetEnabled(true);
  EXPECT_EQ(Camera::main(), off) << "creation order, not enable order";
  world.Destroy(&off->object());
  // The check waits for a tick, so it does not ask that the camera vanish during the Destroy call.
  world.Tick(0.02f);
  EXPECT_EQ(Camera::main(), second);

  untagged->depth = 5;
  second->depth = -1;
  // Lowest depth comes first, against creation order here. The tag plays no part, while the
  // inactive Player and the destroyed Old are left out.
  const auto all = Camera::allCameras(world);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], second);
  EXPECT_EQ(all[1], untagged);

  World other;
  EXPECT_EQ(Camera::main(other), nullptr) << "cameras belong to their world";
}

TEST_F(CameraTest, RenderComponentsLoadFromData) {
  const Json d = Json::parse(R"({"name": "Level", "components": [
      {"type": "Camera", "fieldOfView": 70, "farClipPlane": 300, "clearFlags": "SolidColor",
       "backgroundColor": "#102030"},
      {"type": "Light", "color": [1, 0.9, 0.8], "intensity": 1.5},
      {"type": "TerrainRenderer", "size": [200, 30, 100], "material": {"color": "#406020", "tiling": [8, 8]}},
      {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0]], "loop": true,
       "material": {"color": "red", "unlit": true}}],
    "children": [{"name": "Crate", "components": [
      {"type": "MeshRenderer", "mesh": "Capsule", "enabled": false, "material": {"texture": "crate"}}]}]})");
  DataContext ctx(world, "inline");
  ObjectBuilder builder(world, ctx);
  // The steps run in order: build creates the objects, applyFields fills in their values, and
  // adopt hands them to the active scene before Find looks for them.
  builder.build(d);
  builder.applyFields();
  world.adopt(builder.objects, &world.scenes().activeScene());

  SceneObject* level = world.Find("Level");
  ASSERT_NE(level, nullptr);
  auto* cam = level->GetComponent<Camera>();
  EXPECT_EQ(cam->fieldOfView, 70);
  EXPECT_EQ(cam->farClipPlane, 300);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::SolidColor);
  EXPECT_NEAR(cam->backgroundColor.g, 0x20 / 255.0f, 1e-6f);
  EXPECT_FLOAT_EQ(level->GetComponent<Light>()->intensity, 1.5f);
  auto* terrain = level->GetComponent<TerrainRenderer>();
  EXPECT_EQ(terrain->size, Vec3(200, 30, 100));
  EXPECT_EQ(terrain->material.tiling, Vec2(8, 8));
  EXPECT_TRUE(level->GetComponent<LineRenderer>()->material.unlit);
  // The search covers Level itself as well as its child, and counts the disabled crate.
  auto renderers = level->GetComponentsInChildren<Renderer>();
  ASSERT_EQ(renderers.size(), 3u) << "terrain, line and the crate's mesh are all renderers";
  auto* crate = world.Find("Level/Crate")->GetComponent<MeshRenderer>();
  EXPECT_EQ(crate->mesh, PrimitiveMesh::Capsule);
  EXPECT_FALSE(crate->enabled());
  EXPECT_EQ(crate->material.texture, "crate");

  DataContext bad(world, "bad");
  ObjectBuilder badBuilder(world, bad);
  const Json teapot = Json::parse(R"({"components": [{"type": "MeshRenderer", "mesh": "Teapot"}]})");
  // build stays outside the try block: a bad value is expected to surface when fields are applied,
  // not when objects are created.
  badBuilder.build(teapot);
  try {
    badBuilder.applyFields();
    ADD_FAILURE() << "an unknown mesh loads";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Teapot"), std::string::npos) << e.what();
  }
}

class DataDirTest : public ::testing::Test {
 protected:
  DataDirTest() {
    dir = std::filesystem::temp_directory_path() / ("norvo_render_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "terrain");
    options.dataDir = dir.string();
  }
  ~DataDirTest() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the text is written out before a
  // world reads it. It does not create folders, hence the two made in the constructor.
  void write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
  std::filesystem::path dir;
  WorldOptions options;
};

TEST_F(DataDirTest, SceneSettingsSetTheWorldsRenderSettings) {
  write("scenes/lit.json", R"({"settings": {"render": {"fog": true, "fogColor": [0.1, 0.2, 0.3],
      "fogEndDistance": 120, "skyTint": "#FF0000"}}, "objects": []})");
  write("scenes/plain.json", R"({"objects": []})");
  write("scenes/broken.json", R"({"settings": {"render": {"fog": "yes"}}, "objects": []})");
  World w(options);
  World::Scope s(w);
  // A marker value: if loading merged the block into the old record, red would survive.
  RenderSettings::Of(w).ambientLight = Color::red();
  ASSERT_TRUE(w.scenes().LoadScene("lit"));
  const RenderSettings& rs = RenderSettings::Of(w);
  EXPECT_TRUE(rs.fog);
  EXPECT_FLOAT_EQ(rs.fogColor.b, 0.3f);
  EXPECT_FLOAT_EQ(rs.fogEndDistance, 120);
  EXPECT_EQ(rs.skyTint, Color::red());
  EXPECT_EQ(rs.ambientLight, RenderSettings{}.ambientLight) << "the block replaces the whole record";
  EXPECT_EQ(&RenderSettings::Current(), &rs);

  ASSERT_TRUE(w.scenes().LoadScene("plain"));
  EXPECT_TRUE(RenderSettings::Of(w).fog) << "a scene without a block keeps the settings";

  LogCapture log(w.log());
  w.scenes().LoadScene("broken");
  bool named = false;
  for (const auto& l : log.lines()) named |= l.text.find("/settings/render/fog") != std::string::npos;
  EXPECT_TRUE(named) << "the error names the place";
  EXPECT_TRUE(RenderSettings::Of(w).fog);
}

TEST_F(DataDirTest, TerrainHeightsFromAnImageAndFromCode) {
  // 3 × 2 image: the top row is the far (+Z) edge.
  const uint8_t pixels[] = {0, 128, 255, 255, 255, 255};
  ASSERT_TRUE(stbi_write_png((dir / "terrain" / "hill.png").c_str(), 3, 2, 1, pixels, 3));
  World w(options);
  World::Scope s(w);
  SceneObject* o = w.CreateObject("Ground");
  o->transform().setPosition({10, 1, 20});
  auto* t = o->AddComponent<TerrainRenderer>();
  // With the position set above this spans x 10 to 50, z 20 to 40 and heights 1 to 9.
  t->size = {40, 8, 20};
  t->heightmap = "hill";
  const HeightGrid& g = t->heights();
  ASSERT_EQ(g.samplesX, 3);
  ASSERT_EQ(g.samplesZ, 2);
  // Sample z = 0 is the near edge, the image's bottom row, so it reads white; z = 1 reads the
  // black top left pixel.
  EXPECT_FLOAT_EQ(g.at(0, 0), 1.0f);
  EXPECT_FLOAT_EQ(g.at(0, 1), 0.0f);
  EXPECT_NEAR(t->SampleHeight({10, 0, 40}), 1.0f, 1e-4f);       // far left corner: black
  EXPECT_NEAR(t->SampleHeight({50, 0, 20}), 9.0f, 1e-4f);       // near right corner: white
  // x = 20 is a quarter of the way across, halfway between samples 0 and 1: 0.5 * 128 / 255 is
  // 0.251, so the height is about 3.01.
  EXPECT_NEAR(t->SampleHeight({20, 0, 40}), 1 + 8 * (0.5f * 128 / 255.0f), 1e-3f);  // halfway to grey
  EXPECT_FLOAT_EQ(t->SampleHeight({0, 0, 0}), 1.0f) << "outside: the object's height";

  const uint64_t before = t->revision();
  t->SetHeights({2, 2, {0, 0.5f, 0.5f, 1}});
  EXPECT_GT(t->revision(), before);
  EXPECT_NEAR(t->SampleHeight({30, 0, 30}), 1 + 8 * 0.5f, 1e-4f) << "centre of a bilinear cell";
  auto* copy = w.Instantiate(*o)->GetComponent<TerrainRenderer>();
  EXPECT_NEAR(copy->SampleHeight({30, 0, 30}), 1 + 8 * 0.5f, 1e-4f) << "a copy keeps heights made by code";
  LogCapture log(w.log());
  t->SetHeights({2, 2, {0, 1}});
  EXPECT_EQ(log.count(LogLevel::Error, "TerrainRenderer.SetHeights: the grid's size does not match its heights"), 1);

  t->heightmap = "missing";
  // A new heightmap name replaces the heights set by code; as there is no such image the grid is
  // empty, and that adds the second log line.
  EXPECT_EQ(t->heights().samplesX, 0);
  EXPECT_EQ(log.lines().size(), 2u);
}

}  // namespace
}  // namespace norvo
