#pragma once
// What the main loop runs a world through: a window with input and drawing, or nothing at all
// (headless). The loop asks the front end for events before each frame and has it present the
// frame afterwards.
#include <memory>
#include <string>

namespace norvo {

class World;

// The window the game asks for while it runs (the settings page): the window front end follows
// each new request; headless, nothing does. `serial` counts the requests.
struct WindowRequest {
  int width = 0, height = 0;  // 0 keeps the size
  bool fullscreen = false;
  int serial = 0;

  static WindowRequest& Of(World& world);
  void Ask(int w, int h, bool full) {
    width = w;
    height = h;
    fullscreen = full;
    ++serial;
  }
};

struct FrontendOptions {
  int width = 1280;
  int height = 720;
  std::string title = "Norvo";
  bool vsync = true;
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Handles the window's pending events (input goes to the world's input service); false once
  // the player has closed the window.
  virtual bool pumpEvents(World& world) = 0;
  // Draws the world's frame and shows it.
  virtual void present(World& world) = 0;
  // Writes the last presented frame as a PNG; false (with a log line) on failure.
  virtual bool screenshot(World& world, const std::string& path) = 0;
};

// The window front end, when this build has one and a display can be opened; nullptr otherwise
// (the reason goes to the world's log). Provided by the renderer library.
std::unique_ptr<Frontend> CreateWindowFrontend(World& world, const FrontendOptions& options);

}  // namespace norvo
