// The window front end drawing a small scene offscreen (run under Xvfb): the picture shows the
// sky, the terrain and a box where the camera says they are, hides a switched-off renderer and
// draws interface lists on top.
#include <gtest/gtest.h>
#include <SDL.h>
#include <imgui.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/app/frontend.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"
#include "platform/engine/reflect.h"
#include "platform/input/input_service.h"
#include "platform/ui/gui.h"

namespace norvo {

// Immediate-mode controls of the interface layer, which the front end draws over the scene.
class HudProbe : public Component {
 public:
  void OnGUI() override {
    GUIStyle style = GUISkin::DefaultBox();
    // Opaque yellow in the top left corner, where the scene would otherwise show, so a test can
    // tell an interface pixel from a scene pixel.
    style.background = {1, 1, 0, 1};
    GUI::Box({0, 0, 60, 40}, "", style);
    GUI::Label({100, 100, 200, 40}, "Wastefield");
  }
};
NORVO_COMPONENT(HudProbe, Component) {}

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;
  // Pixel at viewport (x, y), y from the bottom.
  const uint8_t* at(float vx, float vy) const {
    const int x = std::clamp(static_cast<int>(vx * width), 0, width - 1);
    // Viewport y runs up while rows run down from the top: 0.97 gives 0.03 * 240 = 7.2, row 7. The
    // clamps keep an x of 1 or a y of 0, which would land one past the end, on the last pixel.
    const int y = std::clamp(static_cast<int>((1 - vy) * height), 0, height - 1);
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
};

class ClientRenderTest : public ::testing::Test {
 protected:
  // The world reads its textures from a data folder of its own.
  static WorldOptions DataIn(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir / "textures");
    // Four opaque blue pixels, 2 x 2; the 8 passed below is the number of bytes in one row.
    const uint8_t blue[] = {0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    stbi_write_png((dir / "textures" / "paint.png").c_str(), 2, 2, 4, blue, 8);
    WorldOptions o;
    o.dataDir = dir.string();
    return o;
  }

  // Members are initialised in the order they are declared: the folder path comes first, because
  // DataIn fills that folder before the world opens it.
  ClientRenderTest()
      : dataDir(std::filesystem::temp_directory_path() / ("norvo_client_" + std::to_string(::getpid()))),
        world(DataIn(dataDir)),
        scope(world) {
    FrontendOptions options;
    options.width = 320;
    options.height = 240;
    options.title = "render test";
    options.vsync = false;
    // May be null when no window can be opened. The scene is still built, and the tests assert on
    // the pointer before using it.
    frontend = CreateWindowFrontend(world, options);

    SceneObject* eye = world.CreateObject("Eye");
    eye->tag = "MainCamera";
    eye->transform().SetPositionAndRotation({0, 3, -10}, Quat::Euler(10, 0, 0));
    camera = eye->AddComponent<Camera>();

    SceneObject* sun = world.CreateObject("Sun");
    sun->transform().setRotation(Quat::Euler(50, 30, 0));
    sun->AddComponent<Light>();

    SceneObject* ground = world.CreateObject("Ground");
    ground->transform().setPosition({-50, 0, -20});
    terrain = ground->AddComponent<TerrainRenderer>();
    terrain->size = {100, 4, 100};
    // Sine times cosine lies in -1 to 1; halving it and adding 0.5 maps it to 0 to 1, which the
    // terrain's size scales to at most 4 units.
    HeightGrid grid{16, 16, std::vector<float>(256)};
    for (int z = 0; z < 16; ++z)
      for (int x = 0; x < 16; ++x) grid.heights[static_cast<size_t>(z * 16 + x)] = 0.5f + 0.5f * std::sin(x * 0.7f) * std::cos(z * 0.5f);
    terrain->SetHeights(grid);
    terrain->material.color = {0.3f, 0.55f, 0.25f, 1};

    SceneObject* crate = world.CreateObject("Crate");
    crate->transform().setPosition({0, 4, 0});
    crate->transform().setLocalScale({2, 2, 2});
    box = crate->AddComponent<MeshRenderer>();
    box->material.color = {0.9f, 0.1f, 0.1f, 1};

    RenderSettings::Of(world).skyTint = {0.5f, 0.5f, 0.5f, 1};
  }

  // Runs one whole frame, then passes the picture through a PNG file to get its pixels. The tick
  // comes first so that changes made by the test are in the frame. The checks are EXPECT because
  // ASSERT cannot be used in a function that returns a value.
  Image shoot(const std::string& name) {
    world.Tick(0.02f);
    EXPECT_TRUE(frontend->pumpEvents(world));
    frontend->present(world);
    const std::string path = (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()) + ".png")).string();
    EXPECT_TRUE(frontend->screenshot(world, path));
    Image img;
    int n = 0;
    // The final 4 asks for RGBA whatever the file holds, so four bytes per pixel is right for the
    // copy below; n only receives the file's own channel count.
    stbi_uc* data = stbi_load(path.c_str(), &img.width, &img.height, &n, 4);
    EXPECT_NE(data, nullptr) << path;
    if (data) {
      img.rgba.assign(data, data + static_cast<size_t>(img.width) * img.height * 4);
      stbi_image_free(data);
    }
    std::filesystem::remove(path);
    return img;
  }

  ~ClientRenderTest() override { std::filesystem::remove_all(dataDir); }

  std::filesystem::path dataDir;
  World world;
  World::Scope scope;
  // Declared after the world, and therefore destroyed before it.
  std::unique_ptr<Frontend> frontend;
  Camera* camera = nullptr;
  TerrainRenderer* terrain = nullptr;
  MeshRenderer* box = nullptr;
};

// Compares channels rather than exact colours, because lighting changes the brightness: (120, 40,
// 30) passes, while white fails as 255 is not more than 510.
bool reddish(const uint8_t* p) { return p[0] > 80 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; }
bool skyish(const uint8_t* p) { return p[2] > p[0] && p[2] > 100; }

TEST_F(ClientRenderTest, DrawsTheSceneWhereTheCameraSaysItIs) {
  ASSERT_NE(frontend, nullptr) << "no window: run the test under a display (xvfb-run)";
  Image img = shoot("scene");
  ASSERT_EQ(img.width, 320);
  ASSERT_EQ(img.height, 240);

  // Collects distinct colours with alpha left out. A frame that was only cleared would give one,
  // while sky and shaded terrain give many.
  std::set<uint32_t> colours;
  for (size_t i = 0; i < img.rgba.size(); i += 4)
    colours.insert(img.rgba[i] | img.rgba[i + 1] << 8 | img.rgba[i + 2] << 16);
  EXPECT_GT(colours.size(), 50u) << "the picture is blank";

  // The box's centre is computed by the camera's own maths and looked up in the picture, so the
  // drawing and WorldToViewportPoint must agree.
  const Vec3 boxAt = camera->WorldToViewportPoint({0, 4, 0});
  EXPECT_TRUE(reddish(img.at(boxAt.x, boxAt.y))) << "the box is not where the camera puts it";
  EXPECT_TRUE(skyish(img.at(0.5f, 0.97f))) << "no sky at the top";
  // Sampling the height puts the point on the surface rather than under or above it.
  const Vec3 groundAt = camera->WorldToViewportPoint({-20, terrain->SampleHeight({-20, 0, 10}), 10});
  const uint8_t* g = img.at(groundAt.x, groundAt.y);
  EXPECT_TRUE(g[1] > g[0] && g[1] > g[2]) << "no terrain below the horizon";

  box->SetEnabled(false);
  Image hidden = shoot("hidden");
  EXPECT_FALSE(reddish(hidden.at(boxAt.x, boxAt.y))) << "a switched-off renderer is drawn";

  box->SetEnabled(true);
  // White leaves the blue texture its own colour; the earlier red, with only 0.1 of blue, would
  // darken it.
  box->material.color = Color::white();
  box->material.texture = "paint";
  Image painted = shoot("painted");
  const uint8_t* p = painted.at(boxAt.x, boxAt.y);
  EXPECT_TRUE(p[2] > 60 && p[2] > 2 * p[0] && p[2] > 2 * p[1]) << "the texture is not on the box";
}

TEST_F(ClientRenderTest, SceneCodeChangesTheSkyAndFog) {
  ASSERT_NE(frontend, nullptr);
  RenderSettings::Of(world).skyTint = {1, 0.2f, 0.1f, 1};
  Image red = shoot("redsky");
  const uint8_t* top = red.at(0.5f, 0.97f);
  EXPECT_GT(top[0], top[2]) << "the sky tint does not reach the sky";

  RenderSettings::Of(world).fog = true;
  RenderSettings::Of(world).fogColor = {1, 1, 0, 1};
  RenderSettings::Of(world).fogStartDistance = 0;
  // Fog is complete one unit from the camera, and the box is about ten away, so none of its own
  // colour should remain.
  RenderSettings::Of(world).fogEndDistance = 1;
  Image fogged = shoot("fog");
  const Vec3 boxAt = camera->WorldToViewportPoint({0, 4, 0});
  const uint8_t* p = fogged.at(boxAt.x, boxAt.y);
  EXPECT_TRUE(p[0] > 200 && p[1] > 200 && p[2] < 80) << "full fog paints the box in the fog colour";
}

TEST_F(ClientRenderTest, TheInterfaceServiceIsDrawnOverTheScene) {
  ASSERT_NE(frontend, nullptr);
  world.CreateObject("Hud")->AddComponent<HudProbe>();
  Image img = shoot("hud");
  // Pixel (10, 10) from the top left, inside the 60 x 40 box; Image::at flips y back, hence the 1
  // minus.
  const uint8_t* box = img.at(10 / 320.0f, 1 - 10 / 240.0f);
  EXPECT_TRUE(box[0] > 240 && box[1] > 240 && box[2] < 20) << int(box[0]) << "," << int(box[1]) << "," << int(box[2]);
  int bright = 0;
  // Scans one row through the label, at 108, and counts near-white pixels, since where the strokes
  // of the letters fall depends on the font.
  for (float x = 100; x < 200; ++x) {
    const uint8_t* p = img.at(x / 320.0f, 1 - 108 / 240.0f);
    bright += p[0] > 230 && p[1] > 230 && p[2] > 230;
  }
  EXPECT_GT(bright, 3) << "no label text over the sky";
}

TEST_F(ClientRenderTest, WindowEventsReachTheInputService) {
  ASSERT_NE(frontend, nullptr);
  frontend->pumpEvents(world);  // the window's own first events (the pointer entering it)
  // SDL copies the event into its queue, so e can be reused straight away.
  auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); };
  SDL_WarpMouseInWindow(SDL_GL_GetCurrentWindow(), 30, 40);
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  push(e);
  e.key.keysym.scancode = SDL_SCANCODE_0;
  push(e);
  // SDL_Event is a union, so it is cleared before a new kind is filled in, or leftover key data
  // would be read as button fields.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_RIGHT;
  push(e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -2;
  push(e);
  e = {};
  e.type = SDL_TEXTINPUT;
  std::snprintf(e.text.text, sizeof e.text.text, "%s", "ok\xC3\xA9");
  push(e);

  InputService& input = world.service<InputService>();
  ASSERT_TRUE(frontend->pumpEvents(world));
  // Input is pumped first and the world ticked after, so the queries for keys that just went down
  // see the new events.
  world.Tick(0.02f);
  EXPECT_TRUE(input.GetKeyDown(KeyCode::LeftShift));
  EXPECT_TRUE(input.GetKey(KeyCode::Alpha0));
  EXPECT_TRUE(input.GetMouseButtonDown(1)) << "SDL's right button is the input service's button 1";
  EXPECT_EQ(input.mouseScrollDelta().y, -2);
  EXPECT_EQ(input.inputString(), "ok\xC3\xA9");
  EXPECT_NEAR(input.mousePosition().x, 30, 1);
  EXPECT_NEAR(input.mousePosition().y, 240 - 40, 1) << "screen points run up from the bottom";
  EXPECT_EQ(input.screenWidth(), 320);

  e = {};
  e.type = SDL_KEYUP;
  e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  push(e);
  frontend->pumpEvents(world);
  world.Tick(0.02f);
  EXPECT_TRUE(input.GetKeyUp(KeyCode::LeftShift));
  EXPECT_FALSE(input.GetKey(KeyCode::LeftShift));

  e = {};
  e.type = SDL_QUIT;
  push(e);
  EXPECT_FALSE(frontend->pumpEvents(world)) << "closing the window ends the loop";
}

TEST_F(ClientRenderTest, PointerLockFollowsTheInputService) {
  ASSERT_NE(frontend, nullptr);
  InputService& input = world.service<InputService>();
  input.SetCursorLocked(true);
  ASSERT_TRUE(input.cursorLocked());
  // The front end carries the lock over to SDL while pumping, so the mouse mode is read after that
  // call.
  frontend->pumpEvents(world);
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
  input.SetCursorLocked(false);
  frontend->pumpEvents(world);
  EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
}

TEST_F(ClientRenderTest, InterfaceListsDrawOnTop) {
  ASSERT_NE(frontend, nullptr);
  shoot("first");  // leaves the GL context current with a frame to draw over
  ImGuiContext* ctx = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // no settings file in the working directory
  io.DisplaySize = {320, 240};
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  // ImGui needs the display size and a built font atlas before NewFrame.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t{1}));
  ImGui::NewFrame();
  ImDrawList* list = ImGui::GetForegroundDrawList();
  list->AddRectFilled({0, 0}, {40, 30}, IM_COL32(0, 0, 255, 255));
  list->AddText({100, 100}, IM_COL32(255, 255, 255, 255), "Norvo");
  list->AddImage(reinterpret_cast<ImTextureID>(intptr_t{7}), {280, 200}, {320, 240}, {0, 0}, {1, 1},
                 IM_COL32(0, 255, 0, 255));
  ImGui::Render();

  GlRenderer renderer(world);
  renderer.drawWorld(world, 320, 240);
  std::vector<intptr_t> asked;
  // The callback resolves texture ids. Only 7 should reach it; the font atlas is passed in
  // directly as pixels.
  renderer.drawUi(*ImGui::GetDrawData(), {pixels, w, h, 1, 1}, [&](intptr_t id) {
    asked.push_back(id);
    return 0u;  // no such texture: drawn in its tint
  });
  int rw = 0, rh = 0;
  std::vector<uint8_t> frame = renderer.readPixels(rw, rh);
  // The atlas pixels and the draw data belong to the context, so it may go only once drawing is
  // done; frame is a separate copy.
  ImGui::DestroyContext(ctx);
  ASSERT_EQ(rw, 320);
  const uint8_t* corner = &frame[(5 * 320 + 5) * 4];  // top-left, inside the rectangle
  EXPECT_TRUE(corner[2] == 255 && corner[0] == 0 && corner[1] == 0) << int(corner[0]) << "," << int(corner[1]);
  int white = 0;
  for (int y = 95; y < 120; ++y)
    for (int x = 95; x < 150; ++x) white += frame[(static_cast<size_t>(y) * 320 + x) * 4 + 1] > 240;
  EXPECT_GT(white, 10) << "the text is not drawn with the font atlas";
  EXPECT_EQ(asked, (std::vector<intptr_t>{7}));
  const uint8_t* image = &frame[(235 * 320 + 315) * 4];  // bottom-right, inside the image
  EXPECT_TRUE(image[1] == 255 && image[0] == 0 && image[2] == 0);
}

}  // namespace
}  // namespace norvo

// The GL and sound drivers are unloaded before the leak report, so their process-lifetime
// allocations show up without a module that could be suppressed. Address errors are still caught.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

// Without a display of our own the tests run again under a virtual one (listing them needs none).
int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
  // The variable marks the second run: without it a program that still had no DISPLAY would start
  // xvfb-run again and again.
  if (!listing && !std::getenv("DISPLAY") && !std::getenv("NORVO_UNDER_XVFB")) {
    setenv("NORVO_UNDER_XVFB", "1", 1);
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1280x1024x24")};
    // argv goes in whole, starting with the program's own name, so the rerun keeps its test
    // filters; execvp needs the closing null.
    args.insert(args.end(), argv, argv + argc);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
    std::perror("xvfb-run");  // carry on: the tests then report that no window could be opened
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
