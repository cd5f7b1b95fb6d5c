// The client's front end: an SDL2 window with an OpenGL 3.3 core context. Events become input
// service injections (keys, mouse buttons, motion, wheel, text, focus, size); the pointer lock
// follows the input service's flag through SDL's relative mouse mode; each presented frame is
// drawn offscreen by the GL renderer, shown, and kept for screenshots.
#include <SDL.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/app/frontend.h"
#include "platform/audio/sdl_mixer_backend.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/ui_draw_data.h"

namespace norvo {

namespace {

// Scancodes name physical key positions, so bindings stay put whatever the keyboard layout. Each
// range check turns an offset within SDL's run into the same offset within KeyCode's run, so both
// enums must keep those runs consecutive and in the same order. A key with no counterpart gives
// nullopt, and pumpEvents drops it.
std::optional<KeyCode> keyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (s - SDL_SCANCODE_A));
  // SDL orders the digit row 1 to 9 and then 0, so 0 falls outside this run and is looked up in
  // the table below, as is keypad 0. SDL_SCANCODE_3, for example, becomes Alpha1 + 2.
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_KP_1 && s <= SDL_SCANCODE_KP_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (s - SDL_SCANCODE_KP_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (s - SDL_SCANCODE_F1));
  static const std::pair<SDL_Scancode, KeyCode> kOthers[] = {
      {SDL_SCANCODE_0, KeyCode::Alpha0}, {SDL_SCANCODE_KP_0, KeyCode::Keypad0},
      {SDL_SCANCODE_KP_PERIOD, KeyCode::KeypadPeriod}, {SDL_SCANCODE_KP_DIVIDE, KeyCode::KeypadDivide},
      {SDL_SCANCODE_KP_MULTIPLY, KeyCode::KeypadMultiply}, {SDL_SCANCODE_KP_MINUS, KeyCode::KeypadMinus},
      {SDL_SCANCODE_KP_PLUS, KeyCode::KeypadPlus}, {SDL_SCANCODE_KP_ENTER, KeyCode::KeypadEnter},
      {SDL_SCANCODE_SPACE, KeyCode::Space}, {SDL_SCANCODE_RETURN, KeyCode::Return},
      {SDL_SCANCODE_ESCAPE, KeyCode::Escape}, {SDL_SCANCODE_TAB, KeyCode::Tab},
      {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace}, {SDL_SCANCODE_DELETE, KeyCode::Delete},
      {SDL_SCANCODE_INSERT, KeyCode::Insert}, {SDL_SCANCODE_HOME, KeyCode::Home}, {SDL_SCANCODE_END, KeyCode::End},
      {SDL_SCANCODE_PAGEUP, KeyCode::PageUp}, {SDL_SCANCODE_PAGEDOWN, KeyCode::PageDown},
      {SDL_SCANCODE_UP, KeyCode::UpArrow}, {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
      {SDL_SCANCODE_LEFT, KeyCode::LeftArrow}, {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
      {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift}, {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
      {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
      {SDL_SCANCODE_LALT, KeyCode::LeftAlt}, {SDL_SCANCODE_RALT, KeyCode::RightAlt},
      {SDL_SCANCODE_LGUI, KeyCode::LeftCommand}, {SDL_SCANCODE_RGUI, KeyCode::RightCommand},
      {SDL_SCANCODE_CAPSLOCK, KeyCode::CapsLock}, {SDL_SCANCODE_MINUS, KeyCode::Minus},
      {SDL_SCANCODE_EQUALS, KeyCode::Equals}, {SDL_SCANCODE_LEFTBRACKET, KeyCode::LeftBracket},
      {SDL_SCANCODE_RIGHTBRACKET, KeyCode::RightBracket}, {SDL_SCANCODE_SEMICOLON, KeyCode::Semicolon},
      {SDL_SCANCODE_APOSTROPHE, KeyCode::Quote}, {SDL_SCANCODE_COMMA, KeyCode::Comma},
      {SDL_SCANCODE_PERIOD, KeyCode::Period}, {SDL_SCANCODE_SLASH, KeyCode::Slash},
      {SDL_SCANCODE_BACKSLASH, KeyCode::Backslash}, {SDL_SCANCODE_GRAVE, KeyCode::BackQuote},
  };
  for (const auto& [sc, key] : kOthers)
    if (sc == s) return key;
  return std::nullopt;
}

// SDL numbers buttons left, middle, right, x1, x2; the input service left, right, middle, ...
int mouseButtonOf(Uint8 sdlButton) {
  // SDL's 1, 2, 3 become 0, 2, 1: besides the shift to zero-based numbers, middle and right change
  // places.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton - 1;  // x1 -> 3, x2 -> 4
  }
}

class WindowFrontend : public Frontend {
 public:
  // The context must already be current here, because the renderer is constructed straight away.
  WindowFrontend(World& world, SDL_Window* window, SDL_GLContext context)
      : window_(window), context_(context), renderer_(std::make_unique<GlRenderer>(world)) {}

  // Tears down in the reverse order of creation. Members are destroyed only after this body has
  // run, which would be after the context is gone, so the renderer is reset by hand first.
  ~WindowFrontend() override {
    renderer_.reset();  // needs the context
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool ok() const { return renderer_->ok(); }

  // Uses the drawable's size in pixels, the same measure present draws with, so the input service
  // and the frame agree.
  void reportSize(World& world) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    world.service<InputService>().InjectScreenSize(w, h);
  }

  bool pumpEvents(World& world) override {
    InputService& input = world.service<InputService>();
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          open = false;
          break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) reportSize(world);
          else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.InjectFocusLost();
          else if (e.window.event == SDL_WINDOWEVENT_CLOSE) open = false;
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (auto key = keyOf(e.key.keysym.scancode)) input.InjectKey(*key, e.type == SDL_KEYDOWN, e.key.repeat != 0);
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          input.InjectMouseButton(mouseButtonOf(e.button.button), e.type == SDL_MOUSEBUTTONDOWN);
          break;
        case SDL_MOUSEMOTION:
          input.InjectMouseMotion({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)},
                                  {static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)});
          break;
        case SDL_MOUSEWHEEL: {
          const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
          input.InjectScroll({e.wheel.x * flip, e.wheel.y * flip});
          break;
        }
        case SDL_TEXTINPUT:
          input.InjectText(e.text.text);
          break;
        default:
          break;
      }
    }
    followRequest(world);
    // The pointer lock is the game's to ask for; the window only carries it out.
    const bool locked = input.cursorLocked();
    if (locked != (SDL_GetRelativeMouseMode() == SDL_TRUE)) SDL_SetRelativeMouseMode(locked ? SDL_TRUE : SDL_FALSE);
    return open;
  }

  // The settings page's window size and full screen.
  void followRequest(World& world) {
    const WindowRequest& asked = WindowRequest::Of(world);
    if (asked.serial == appliedSerial_) return;
    appliedSerial_ = asked.serial;
    SDL_SetWindowFullscreen(window_, asked.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (!asked.fullscreen && asked.width > 0 && asked.height > 0) SDL_SetWindowSize(window_, asked.width, asked.height);
    reportSize(world);
  }

  // The order matters: the world fills the offscreen frame, the interface goes over it, and only
  // then is the result copied to the window and swapped. The offscreen frame keeps its contents
  // after the swap, unlike the back buffer, which is why screenshot can read it later.
  void present(World& world) override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    renderer_->drawWorld(world, w, h);
    drawInterface(world);
    renderer_->blitToWindow(w, h);
    SDL_GL_SwapWindow(window_);
  }

  bool screenshot(World& world, const std::string& path) override {
    int w = 0, h = 0;
    // readPixels sets w and h; if they are still zero there is no frame to save.
    std::vector<uint8_t> pixels = renderer_->readPixels(w, h);
    if (w <= 0 || h <= 0) {
      world.log().Error("Screenshot " + path + ": no frame has been drawn");
      return false;
    }
    // Four bytes per pixel and w * 4 bytes per row, so 1280 pixels make a stride of 5120. The rows
    // already run from the top, as PNG wants them. A result of 0 means failure.
    if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
      world.log().Error("Screenshot " + path + ": the file cannot be written");
      return false;
    }
    world.log().Info("Screenshot written to " + path);
    return true;
  }

 private:
  // The interface's lists of the frame just run, over the scene.
  void drawInterface(World& world) {
    const ImDrawData* data = UIDrawData(world);
    if (!data) return;
    const UIFontAtlasPixels atlas = UIFontAtlas(world);
    renderer_->drawUi(*data, {atlas.rgba, atlas.width, atlas.height, 1, kUIFontTextureId}, [&](intptr_t id) {
      const std::string* name = UITextureName(world, id);
      return name ? renderer_->LoadUITexture(*name) : 0u;
    });
  }

  SDL_Window* window_;
  SDL_GLContext context_;
  int appliedSerial_ = 0;
  std::unique_ptr<GlRenderer> renderer_;
};

}  // namespace

// Returns null whenever no usable window can be had, after undoing what was set up so far, so the
// caller can go on without one.
std::unique_ptr<Frontend> CreateWindowFrontend(World& world, const FrontendOptions& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    world.log().Info(std::string("No display (") + SDL_GetError() + "); running without a window");
    return nullptr;
  }
  // With no display SDL falls back to its window-less drivers; only a player who asked for one
  // (SDL_VIDEODRIVER) gets it, anyone else the headless game.
  const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // The variable must equal the driver's name exactly: "dummy" asked for and obtained goes on,
  // while "offscreen" obtained with the variable unset ends here.
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    world.log().Info("No display; running without a window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // These attributes must be set before the window is created, because SDL chooses the window's
  // pixel format from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  // A failed window also leaves the context null, so the one check below covers both failures. On
  // success the new context is current.
  SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
  if (!context) {
    world.log().Info(std::string("No OpenGL 3.3 window (") + SDL_GetError() + "); running without a window");
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Applies to the current context, so it has to follow its creation. The result is ignored: a
  // driver that refuses vsync still gives a playable window.
  SDL_GL_SetSwapInterval(options.vsync ? 1 : 0);
  // From here the front end owns the window and context, so the early return below releases them
  // through its destructor.
  auto frontend = std::make_unique<WindowFrontend>(world, window, context);
  if (!frontend->ok()) {
    world.log().Info("The renderer cannot run on this display; running without a window");
    return nullptr;
  }
  // Gives the input service a size before the first events are pumped.
  frontend->reportSize(world);
  // Reached only with a working window; the headless returns above leave the audio as it was.
  UseSdlMixerAudio(world);
  return frontend;
}

}  // namespace norvo
