// The norvo program in a real window under Xvfb: the default level is drawn with its terrain,
// a building and the status text.
#include <gtest/gtest.h>
#include <sys/wait.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <cstdio>
#include <string>

#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct Pixel {
  int r, g, b;
};

struct Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  Pixel at(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // Share of the pixels in the box [x0, x1) x [y0, y1) for which `test` holds.
  template <class Test>
  double share(int x0, int y0, int x1, int y1, Test test) const {
    int hits = 0, all = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x, ++all) hits += test(at(x, y)) ? 1 : 0;
    return all ? static_cast<double>(hits) / all : 0;
  }
};

// The last frame of a norvo run in a 1280x720 window under Xvfb with `args`.
Image Screenshot(const TestData& data, const std::string& args) {
  const std::string shot = data.path("shot.png");
  // The GL driver's own allocations outlive the leak check; addresses are still checked.
  std::string cmd = "ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s '-screen 0 1280x720x24' " +
                    std::string(NORVO_BINARY_DIR) + "/apps/norvo/norvo --fixed-dt 0.02 " + args +
                    " --size 1280x720 --screenshot " + shot + " --prefs " + data.path("prefs.db") + " 2>&1";
  Image img;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) {
    ADD_FAILURE() << "cannot run " << cmd;
    return img;
  }
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  int status = pclose(p);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
  int channels = 0;
  unsigned char* pixels = stbi_load(shot.c_str(), &img.width, &img.height, &channels, 3);
  if (!pixels) {
    ADD_FAILURE() << "no screenshot: " << out;
    return img;
  }
  img.rgb.assign(pixels, pixels + static_cast<size_t>(img.width) * img.height * 3);
  stbi_image_free(pixels);
  return img;
}

TEST(NorvoWindow, DrawsTheDefaultLevelWithItsStatusTextOnlyWhenAskedFor) {
  TestData data;
  auto textInk = [](Pixel c) { return c.r > 200 && c.g > 200 && c.b > 200; };
  EXPECT_LT(Screenshot(data, "--scene wastefield --frames 30").share(10, 10, 370, 38, textInk), 0.005)
      << "no status line without --debug-status";
  const Image img = Screenshot(data, "--scene wastefield --frames 30 --debug-status");
  ASSERT_EQ(img.width, 1280);
  ASSERT_EQ(img.height, 720);

  auto sky = [](Pixel c) { return c.b > 180 && c.b > c.r + 30; };
  auto terrain = [](Pixel c) { return c.g > c.r && c.g > c.b && c.g > 90; };
  auto building = [](Pixel c) { return std::abs(c.r - c.g) < 25 && std::abs(c.g - c.b) < 25 && c.r < 200 && c.r > 40; };
  EXPECT_GT(img.share(0, 0, 1280, 150, sky), 0.8) << "the sky above";
  EXPECT_GT(img.share(0, 500, 1280, 720, terrain), 0.8) << "the terrain below";
  EXPECT_GT(img.share(900, 250, 1280, 450, building), 0.3) << "the warehouse on the right";
  double ink = img.share(10, 10, 370, 38, textInk);
  EXPECT_GT(ink, 0.02) << "the status text in the corner";
  EXPECT_LT(ink, 0.5);
}

// A picture on the interface stands as painted: the level card's dusk sky above its field.
TEST(NorvoWindow, TheMenuShowsItsPicturesUpright) {
  TestData data;
  data.write("levels.txt", "0.5 click 412 365\n1.0 click 640 550\n1.5 click 1121 154\n2.0 click 640 490\n");
  const Image img = Screenshot(data, "--frames 120 --input " + data.path("levels.txt"));
  ASSERT_EQ(img.width, 1280);
  auto duskSky = [](Pixel c) { return c.b > c.r; };
  auto field = [](Pixel c) { return c.r > c.b + 30; };
  EXPECT_GT(img.share(340, 176, 550, 196, duskSky), 0.8) << "the top of the card's picture";
  EXPECT_GT(img.share(340, 272, 550, 292, field), 0.8) << "its bottom";
}

}  // namespace
}  // namespace norvo::testing
