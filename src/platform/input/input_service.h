#pragma once
// The world's input: keys, mouse buttons and motion, the named axes and buttons of the axis
// table, the pointer lock flag and the screen size. Three sources feed it:
//  - injected events (the window front end turns its events into Inject* calls; tests do the
//    same), queued and applied at the start of the next frame, in order;
//  - a script (ParseInputScript) played against the world's real time;
//  - the on-screen controls, through SetVirtualAxis / SetVirtualButton, applied at once.
// "Down" and "up" are true during the one frame in which the change was applied. A press and
// release between two frames reads as down and up in the same frame.
//
// Coordinates: mousePosition() is in screen pixels from the bottom-left corner, y up; the
// Inject* calls take window pixels from the top-left corner, y down, as windows report them.
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"
#include "platform/input/input_axis.h"
#include "platform/input/input_script.h"
#include "platform/input/key_code.h"
#include "platform/math/vector.h"

namespace norvo {

// One thing typed this frame, in order: a key press (repeats included) or text.
struct TypedInput {
  KeyCode key = KeyCode::None;  // None for text
  std::string text;             // UTF-8
};

class InputService : public WorldService {
 public:
  explicit InputService(World& world);
  ~InputService() override;

  // ---- keys and mouse ----
  bool GetKey(KeyCode key) const;
  bool GetKeyDown(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  bool GetMouseButton(int button) const { return GetKey(MouseButtonKey(button)); }
  bool GetMouseButtonDown(int button) const { return GetKeyDown(MouseButtonKey(button)); }
  bool GetMouseButtonUp(int button) const { return GetKeyUp(MouseButtonKey(button)); }
  bool anyKey() const;
  bool anyKeyDown() const;
  Vec2 mousePosition() const;                 // screen pixels, bottom-left origin
  Vec2 mouseDelta() const { return mouseDelta_; }  // this frame, y up
  Vec2 mouseScrollDelta() const { return scroll_; }
  // The text typed this frame, and every key press and text piece in the order they came.
  const std::string& inputString() const {
    everyKeyRead_ = true;
    return inputString_;
  }
  const std::vector<TypedInput>& typed() const {
    everyKeyRead_ = true;
    return typed_;
  }

  // ---- named axes and buttons ----
  // Smoothed by each entry's sensitivity and gravity (mouse axes: motion x sensitivity).
  float GetAxis(std::string_view name);
  // -1, 0 or 1 for key axes; the same as GetAxis for mouse axes.
  float GetAxisRaw(std::string_view name);
  bool GetButton(std::string_view name);
  bool GetButtonDown(std::string_view name);
  bool GetButtonUp(std::string_view name);
  bool hasAxis(std::string_view name) const;
  const std::vector<InputAxis>& axes() const { return axes_; }
  void SetAxes(std::vector<InputAxis> axes);

  // ---- on-screen controls ----
  // A virtual axis value stands beside the bound one; the one further from 0 is read.
  void SetVirtualAxis(std::string_view name, float value);
  // Held while any source holds it: bound keys, a virtual press or the script.
  void SetVirtualButton(std::string_view name, bool held);

  // ---- pointer lock ----
  bool cursorLocked() const { return cursorLocked_; }
  // Stays false while locking is not allowed.
  void SetCursorLocked(bool locked);
  bool cursorLockAllowed() const { return cursorLockAllowed_; }
  void SetCursorLockAllowed(bool allowed);

  // ---- screen ----
  int screenWidth() const { return screenWidth_; }
  int screenHeight() const { return screenHeight_; }

  // ---- injection ----
  void InjectKey(KeyCode key, bool down, bool repeat = false);
  void InjectMouseButton(int button, bool down) { InjectKey(MouseButtonKey(button), down); }
  // The pointer moved to `windowPosition`; `windowDelta` is the motion (which a locked pointer
  // reports without moving).
  void InjectMouseMotion(Vec2 windowPosition, Vec2 windowDelta);
  // Moves the pointer to `windowPosition`, the motion being the distance from where it was.
  void InjectMousePosition(Vec2 windowPosition);
  void InjectScroll(Vec2 delta);       // wheel notches, y up
  void InjectText(std::string_view utf8);
  void InjectScreenSize(int width, int height);
  // The window lost the keyboard: everything held is released.
  void InjectFocusLost();

  // ---- scripts ----
  // Starts playing the script at once (its time 0 is the next frame). False, with `error`
  // set and the error logged, when it does not parse; a running script then stays.
  bool PlayScript(std::string_view text, std::string_view sourceName, std::string* error = nullptr);
  bool PlayScriptFile(const std::string& path, std::string* error = nullptr);
  void StopScript();
  bool scriptPlaying() const { return script_ != nullptr; }
  // One line for each script played so far that set axes, buttons or keys no code has read
  // since the world began, naming them: a script for a level whose components read other
  // names, or none, drives nothing. Empty when everything scripted was read. A key counts as
  // read when code read it, an axis or button bound to it, or the typed text.
  std::vector<std::string> unreadScriptInput() const;
  // Logs those lines as warnings; the main loop calls it when a run ends.
  void WarnOfUnreadScriptInput();

  void beginFrame() override;

 private:
  struct QueuedEvent;
  struct Script;
  // What a script set, in the order it first names each, for telling whether anything read it.
  struct ScriptUse {
    std::string source;
    std::vector<std::string> names;  // axes and buttons
    std::vector<KeyCode> keys;
  };
  struct ButtonState {
    bool held = false;
    bool virtualHeld = false;
    std::optional<bool> scripted;
    uint64_t downFrame = 0, upFrame = 0;
  };
  void apply(const QueuedEvent& e);
  void setKey(KeyCode key, bool down);
  void updateAxes(float dt);
  void refreshButton(const std::string& name, ButtonState& state);
  void refreshButtons();
  ButtonState* button(std::string_view name);
  bool isKnown(std::string_view name) const;
  bool knownName(std::string_view name);  // logs an unknown name once
  void noteRead(std::string_view name);
  bool keyRead(KeyCode key) const;         // directly, as typed text, or through a binding read
  void playDueScriptEvents();
  void applyKey(KeyCode key, bool down);
  void movePointer(Vec2 windowPosition);  // window pixels, y down
  uint64_t frame() const;

  std::vector<InputAxis> axes_;
  std::vector<float> axisValues_;  // smoothed, per entry
  std::map<std::string, ButtonState, std::less<>> buttons_;
  std::map<std::string, float, std::less<>> virtualAxes_;
  std::map<std::string, float, std::less<>> scriptedAxes_;
  std::set<std::string, std::less<>> reportedUnknown_;
  std::set<std::string, std::less<>> namesRead_;
  std::vector<ScriptUse> scriptUses_;

  bool keys_[kKeyCodeCount] = {};
  uint64_t keyDown_[kKeyCodeCount] = {};
  uint64_t keyUp_[kKeyCodeCount] = {};
  uint64_t lastKeyDownFrame_ = 0;
  // Reads by code, which the const accessors record too.
  mutable bool keysRead_[kKeyCodeCount] = {};
  mutable bool everyKeyRead_ = false;  // the typed text or "any key" was read

  std::vector<QueuedEvent> queue_;
  Vec2 windowMouse_;
  Vec2 injectedMouse_;  // where the queued motion leaves the pointer
  Vec2 mouseDelta_, scroll_;
  std::string inputString_;
  std::vector<TypedInput> typed_;
  bool cursorLocked_ = false;
  bool cursorLockAllowed_ = true;
  int screenWidth_ = 1280, screenHeight_ = 720;
  std::unique_ptr<Script> script_;
  bool clickHeld_ = false;  // a scripted click, released at the next frame
};

}  // namespace norvo
