#include "platform/input/input_service.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/data.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"

namespace norvo {

// One struct serves all kinds, and each kind fills just the fields it needs. Positions and motion
// deltas are in window coordinates, with y growing downward, until they are applied or read.
struct InputService::QueuedEvent {
  enum class Kind { Key, Motion, Scroll, Text, FocusLost };
  explicit QueuedEvent(Kind k) : kind(k) {}
  Kind kind;
  KeyCode key = KeyCode::None;
  bool down = false;
  bool repeat = false;
  Vec2 position, delta;
  std::string text;
};

// next is the index of the first event not yet played; a negative start means that no frame has
// played the script yet.
struct InputService::Script {
  std::string name;
  std::vector<InputScriptEvent> events;
  size_t next = 0;
  double start = -1;  // the world's real time at the script's first frame
};

namespace {
bool isKeyAxis(const InputAxis& a) { return a.type == InputAxisType::KeyOrMouseButton; }

// The scene's "input" settings block: changes to the axis table.
const bool kInputSettingsRegistered = [] {
  // Runs during static initialization, as part of the bool's initializer, so the block is
  // registered before any scene can load.
  RegisterSceneSettings("input", [](World& world, const DataValue& v, DataContext& ctx) {
    if (!v.isObject()) ctx.fail("expected an object with \"axes\" (and optional \"replace\")");
    bool replace = false;
    std::vector<InputAxis> axes;
    for (const auto& [key, value] : v.members()) {
      DataContext::At at(ctx, key);
      if (key == "axes") readValue(axes, value, ctx);
      else if (key == "replace") readValue(replace, value, ctx);
      else ctx.fail("unknown key \"" + key + "\" of the input settings");
    }
    for (size_t i = 0; i < axes.size(); ++i)
      if (axes[i].name.empty()) {
        DataContext::At at(ctx, "axes");
        DataContext::At atIndex(ctx, i);
        ctx.fail("an axis needs a name");
      }
    InputService& input = world.service<InputService>();
    std::vector<InputAxis> table = replace ? std::vector<InputAxis>{} : input.axes();
    // All old entries with a name from the block go first, and the new ones are appended together
    // afterwards. A block may thus hold two "Jump" entries and keep both, even if the world had
    // one.
    std::erase_if(table, [&](const InputAxis& old) {
      for (const auto& a : axes)
        if (a.name == old.name) return true;
      return false;
    });
    table.insert(table.end(), axes.begin(), axes.end());
    input.SetAxes(std::move(table));
  });
  return true;
}();
}  // namespace

InputService::InputService(World& world) : WorldService(world) { SetAxes(DefaultInputAxes()); }

// Defined here because destroying the members needs the full definitions of Script and
// QueuedEvent.
InputService::~InputService() = default;

uint64_t InputService::frame() const { return world().time.frameCount; }

// ---- keys and mouse ---------------------------------------------------------------------

namespace {
// Guards the per-key arrays: valid indices run from 1 to kKeyCodeCount - 1.
bool validKey(KeyCode key) { return static_cast<int>(key) > 0 && static_cast<int>(key) < kKeyCodeCount; }

// Whether the key is held, as the service itself looks (no read of code is recorded).
bool isDown(const bool* keys, KeyCode key) { return validKey(key) && keys[static_cast<int>(key)]; }

// The index of a key in the per-key arrays, or -1 for none; marks the key read by code.
int readIndex(KeyCode key, bool* read) {
  // Callers test for an index above 0, so an invalid key reads as not pressed and is not marked.
  if (!validKey(key)) return -1;
  read[static_cast<int>(key)] = true;
  return static_cast<int>(key);
}
}  // namespace

// Asking counts as a read even when the key is up; unreadScriptInput depends on that mark.
bool InputService::GetKey(KeyCode key) const {
  int i = readIndex(key, keysRead_);
  return i > 0 && keys_[i];
}

bool InputService::GetKeyDown(KeyCode key) const {
  int i = readIndex(key, keysRead_);
  // Frame 0 is excluded, so a stamp of 0 cannot pass for a press before the first frame.
  return i > 0 && keyDown_[i] == frame() && frame() != 0;
}

bool InputService::GetKeyUp(KeyCode key) const {
  int i = readIndex(key, keysRead_);
  return i > 0 && keyUp_[i] == frame() && frame() != 0;
}

bool InputService::anyKey() const {
  // Asking for any key counts as reading all of them, so no scripted key is reported as unread
  // after this.
  everyKeyRead_ = true;
  for (bool k : keys_)
    if (k) return true;
  return false;
}

bool InputService::anyKeyDown() const {
  everyKeyRead_ = true;
  return lastKeyDownFrame_ == frame() && frame() != 0;
}

Vec2 InputService::mousePosition() const {
  // Flips y so that it grows upward: on a screen 600 high, a window y of 100 reads as 500.
  return {windowMouse_.x, static_cast<float>(screenHeight_) - windowMouse_.y};
}

// Stamps real changes only. Pressing a held key or releasing one that is up leaves the frame
// numbers alone, so GetKeyDown does not fire twice for one press.
void InputService::setKey(KeyCode key, bool down) {
  int i = static_cast<int>(key);
  if (i <= 0 || i >= kKeyCodeCount) return;
  if (down && !keys_[i]) {
    keys_[i] = true;
    keyDown_[i] = frame();
    lastKeyDownFrame_ = frame();
  } else if (!down && keys_[i]) {
    keys_[i] = false;
    keyUp_[i] = frame();
  }
}

// ---- named axes and buttons -------------------------------------------------------------

namespace {
float rawKeyValue(const InputAxis& a, const bool* keys) {
  float v = 0;
  // The main and alternative keys count once between them, so holding both D and the right arrow
  // gives 1, not 2. Opposite directions cancel to 0.
  if (isDown(keys, a.positiveButton) || isDown(keys, a.altPositiveButton)) v += 1;
  if (isDown(keys, a.negativeButton) || isDown(keys, a.altNegativeButton)) v -= 1;
  return a.invert ? -v : v;
}

// Of two sources the one further from 0 answers.
float stronger(float a, float b) { return std::fabs(b) > std::fabs(a) ? b : a; }
}  // namespace

// axisValues_ runs parallel to axes_ and holds each entry's smoothed value from frame to frame. It
// must run after the frame's keys and motion are applied, since it reads both.
void InputService::updateAxes(float dt) {
  for (size_t i = 0; i < axes_.size(); ++i) {
    const InputAxis& a = axes_[i];
    float& v = axisValues_[i];
    if (!isKeyAxis(a)) {
      // Mouse axes take this frame's motion as it is, with no smoothing and no frame time, so they
      // return to 0 when the mouse rests.
      float motion = a.axis == MouseAxis::X ? mouseDelta_.x : a.axis == MouseAxis::Y ? mouseDelta_.y : scroll_.y;
      v = motion * a.sensitivity * (a.invert ? -1.0f : 1.0f);
      continue;
    }
    float target = rawKeyValue(a, keys_);
    if (target != 0) {
      // With v at 0.6 and the opposite key pressed, snap drops v to 0 first; sensitivity 3 and a
      // 0.02 s frame then give -0.06. Without snap, v would be 0.54.
      if (a.snap && v * target < 0) v = 0;
      v = mathf::MoveTowards(v, target, a.sensitivity * dt);
    } else {
      // Also taken when opposite keys cancel out, so the value then drifts back to 0 at the
      // gravity rate.
      v = mathf::MoveTowards(v, 0, a.gravity * dt);
    }
  }
}

bool InputService::hasAxis(std::string_view name) const {
  for (const auto& a : axes_)
    if (a.name == name) return true;
  return false;
}

// Names created by virtual axes and buttons count as known even without a table entry.
bool InputService::isKnown(std::string_view name) const {
  return hasAxis(name) || virtualAxes_.count(name) || buttons_.count(name);
}

bool InputService::knownName(std::string_view name) {
  if (isKnown(name)) return true;
  // insert reports whether the name is new, so an unknown name queried every frame is logged once.
  if (reportedUnknown_.insert(std::string(name)).second)
    world().log().Error("Input axis \"" + std::string(name) + "\" is not set up");
  return false;
}

void InputService::noteRead(std::string_view name) {
  if (!namesRead_.contains(name)) namesRead_.emplace(name);
}

float InputService::GetAxis(std::string_view name) {
  noteRead(name);
  // A scripted value wins outright, even when it is 0, and skips the dead zone, the keys and the
  // virtual axis.
  if (auto it = scriptedAxes_.find(name); it != scriptedAxes_.end()) return it->second;
  if (!knownName(name)) return 0;
  float best = 0;
  for (size_t i = 0; i < axes_.size(); ++i) {
    if (axes_[i].name != name) continue;
    float v = axisValues_[i];
    // The dead zone applies to each key entry before the comparison; small mouse motions pass
    // through.
    if (isKeyAxis(axes_[i]) && std::fabs(v) < axes_[i].dead) v = 0;
    // Entries sharing a name compete by distance from 0, and a tie keeps the earlier one: 1
    // followed by -1 answers 1.
    best = stronger(best, v);
  }
  if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) best = stronger(best, it->second);
  return best;
}

// Follows the same order of sources as GetAxis, but key entries are read straight from the held
// keys, giving -1, 0 or 1 with no smoothing or dead zone. Mouse entries still have their
// sensitivity applied.
float InputService::GetAxisRaw(std::string_view name) {
  noteRead(name);
  if (auto it = scriptedAxes_.find(name); it != scriptedAxes_.end()) return it->second;
  if (!knownName(name)) return 0;
  float best = 0;
  for (size_t i = 0; i < axes_.size(); ++i)
    if (axes_[i].name == name) best = stronger(best, isKeyAxis(axes_[i]) ? rawKeyValue(axes_[i], keys_) : axisValues_[i]);
  if (auto it = virtualAxes_.find(name); it != virtualAxes_.end()) best = stronger(best, it->second);
  return best;
}

InputService::ButtonState* InputService::button(std::string_view name) {
  noteRead(name);
  auto it = buttons_.find(name);
  if (it != buttons_.end()) return &it->second;
  // Called for its error message. A name known just as a virtual axis has no button state, so it
  // gives null without an error.
  knownName(name);
  return nullptr;
}

bool InputService::GetButton(std::string_view name) {
  auto* b = button(name);
  return b && b->held;
}

bool InputService::GetButtonDown(std::string_view name) {
  auto* b = button(name);
  return b && b->downFrame == frame() && frame() != 0;
}

bool InputService::GetButtonUp(std::string_view name) {
  auto* b = button(name);
  return b && b->upFrame == frame() && frame() != 0;
}

void InputService::refreshButton(const std::string& name, ButtonState& state) {
  // A button is held while any source holds it: the virtual control, the script or a positive key.
  // A scripted 0 therefore does not release a button whose key is down, and negative keys never
  // count.
  bool held = state.virtualHeld || state.scripted.value_or(false);
  for (const auto& a : axes_)
    if (a.name == name && isKeyAxis(a) && (isDown(keys_, a.positiveButton) || isDown(keys_, a.altPositiveButton)))
      held = true;
  // Stamps mark changes of the combined state. With two keys of one button held, letting go of one
  // does not count as a release.
  if (held == state.held) return;
  state.held = held;
  (held ? state.downFrame : state.upFrame) = frame();
}

void InputService::SetAxes(std::vector<InputAxis> axes) {
  axes_ = std::move(axes);
  // Keeps the values the same length as the table, which updateAxes and the queries index
  // together. Smoothing restarts from 0.
  axisValues_.assign(axes_.size(), 0.0f);
  // Existing buttons keep their state, and a name that left the table stays in the map.
  for (const auto& a : axes_) buttons_.try_emplace(a.name);
  // A key already held counts for the new bindings at once.
  refreshButtons();
}

void InputService::refreshButtons() {
  for (auto& [name, state] : buttons_) refreshButton(name, state);
}

// The value is not cleared between frames; it holds until the control sets another.
void InputService::SetVirtualAxis(std::string_view name, float value) {
  auto it = virtualAxes_.find(name);
  if (it == virtualAxes_.end()) virtualAxes_.emplace(std::string(name), value);
  else it->second = value;
}

void InputService::SetVirtualButton(std::string_view name, bool held) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), ButtonState{}).first;
  it->second.virtualHeld = held;
  // Takes effect now instead of through the queue, so a press and a release between two frames
  // each get their stamp.
  refreshButton(it->first, it->second);
}

// ---- pointer lock -----------------------------------------------------------------------

void InputService::SetCursorLocked(bool locked) { cursorLocked_ = locked && cursorLockAllowed_; }

void InputService::SetCursorLockAllowed(bool allowed) {
  cursorLockAllowed_ = allowed;
  // Withdrawing permission also frees a locked cursor. Granting it again does not bring the lock
  // back.
  if (!allowed) cursorLocked_ = false;
}

// ---- injection --------------------------------------------------------------------------

void InputService::InjectKey(KeyCode key, bool down, bool repeat) {
  QueuedEvent e(QueuedEvent::Kind::Key);
  e.key = key;
  e.down = down;
  e.repeat = repeat;
  queue_.push_back(std::move(e));
}

void InputService::InjectMouseMotion(Vec2 windowPosition, Vec2 windowDelta) {
  QueuedEvent e(QueuedEvent::Kind::Motion);
  e.position = windowPosition;
  e.delta = windowDelta;
  queue_.push_back(std::move(e));
  // Updated now, while windowMouse_ waits for the frame, so the next InjectMousePosition measures
  // from the latest position. Going from 10 to 15 and then to 25 queues deltas of 5 and 10, which
  // add up to 15.
  injectedMouse_ = windowPosition;
}

void InputService::InjectMousePosition(Vec2 windowPosition) {
  InjectMouseMotion(windowPosition, windowPosition - injectedMouse_);
}

void InputService::InjectScroll(Vec2 delta) {
  QueuedEvent e(QueuedEvent::Kind::Scroll);
  e.delta = delta;
  queue_.push_back(std::move(e));
}

void InputService::InjectText(std::string_view utf8) {
  QueuedEvent e(QueuedEvent::Kind::Text);
  // The queued event outlives the caller's view, so it keeps its own copy.
  e.text = std::string(utf8);
  queue_.push_back(std::move(e));
}

void InputService::InjectScreenSize(int width, int height) {
  // A size that is not positive is ignored and the last good one stays. Sizes skip the queue and
  // are visible immediately.
  if (width <= 0 || height <= 0) return;
  screenWidth_ = width;
  screenHeight_ = height;
}

// Queued like the keys, so presses injected before the loss are applied first and then released.
void InputService::InjectFocusLost() { queue_.push_back(QueuedEvent(QueuedEvent::Kind::FocusLost)); }

void InputService::apply(const QueuedEvent& e) {
  switch (e.kind) {
    case QueuedEvent::Kind::Key:
      // Must come before setKey, which would make a fresh press look already held. Auto-repeats
      // are added to typed_ as well, but below they change neither the held state nor the stamps.
      if (e.down && (e.repeat || !isDown(keys_, e.key))) typed_.push_back({e.key, {}});
      if (!e.repeat) setKey(e.key, e.down);
      refreshButtons();  // a press and release in one frame still reads as both
      break;
    case QueuedEvent::Kind::Motion:
      windowMouse_ = e.position;
      // Adds up all motion of the frame and turns y upward, to match mousePosition.
      mouseDelta_ = mouseDelta_ + Vec2{e.delta.x, -e.delta.y};
      break;
    case QueuedEvent::Kind::Scroll:
      scroll_ = scroll_ + e.delta;
      break;
    case QueuedEvent::Kind::Text:
      inputString_ += e.text;
      // Text shares the list with key presses, so the order in which they arrived is kept.
      typed_.push_back({KeyCode::None, e.text});
      break;
    case QueuedEvent::Kind::FocusLost:
      // Releases through setKey, so keys that were held get a release stamp and the others stay
      // untouched. Virtual and scripted buttons are not affected.
      for (int i = 1; i < kKeyCodeCount; ++i) setKey(static_cast<KeyCode>(i), false);
      refreshButtons();
      break;
  }
}

// ---- scripts ----------------------------------------------------------------------------

bool InputService::PlayScript(std::string_view text, std::string_view sourceName, std::string* error) {
  std::string why;
  auto events = ParseInputScript(text, sourceName, [this](std::string_view n) { return isKnown(n); }, why);
  if (!events) {
    world().log().Error("Input script rejected: " + why);
    if (error) *error = why;
    return false;
  }
  ScriptUse use{std::string(sourceName), {}, {}};
  auto useKey = [&use](KeyCode key) {
    if (std::find(use.keys.begin(), use.keys.end(), key) == use.keys.end()) use.keys.push_back(key);
  };
  for (const InputScriptEvent& e : *events) {
    switch (e.kind) {
      case InputScriptEvent::Kind::Key:
        useKey(e.key);
        break;
      case InputScriptEvent::Kind::Click:
      case InputScriptEvent::Kind::Down:
      case InputScriptEvent::Kind::Up:
        useKey(KeyCode::Mouse0);
        break;
      case InputScriptEvent::Kind::Axis:
      case InputScriptEvent::Kind::Button:
        if (std::find(use.names.begin(), use.names.end(), e.name) == use.names.end()) use.names.push_back(e.name);
        break;
      case InputScriptEvent::Kind::Pointer:
      case InputScriptEvent::Kind::Text:
        break;
    }
  }
  scriptUses_.push_back(std::move(use));
  script_ = std::make_unique<Script>();
  script_->name = std::string(sourceName);
  script_->events = std::move(*events);
  return true;
}

bool InputService::PlayScriptFile(const std::string& path, std::string* error) {
  std::string text;
  try {
    text = ReadWholeFile(path);
  } catch (const DataError& e) {
    world().log().Error(std::string("Input script rejected: ") + e.what());
    if (error) *error = e.what();
    return false;
  }
  return PlayScript(text, path, error);
}

bool InputService::keyRead(KeyCode key) const {
  if (everyKeyRead_ || keysRead_[static_cast<int>(key)]) return true;
  // A key also counts as read when code asked for a named axis or button that the current table
  // binds to it. Reading "Jump" covers Space in the default table.
  for (const InputAxis& a : axes_)
    if (isKeyAxis(a) && namesRead_.contains(a.name) &&
        (key == a.positiveButton || key == a.negativeButton || key == a.altPositiveButton ||
         key == a.altNegativeButton))
      return true;
  return false;
}

std::vector<std::string> InputService::unreadScriptInput() const {
  std::vector<std::string> lines;
  for (const ScriptUse& use : scriptUses_) {
    std::vector<std::string> unread;
    for (const std::string& name : use.names)
      if (!namesRead_.contains(name)) unread.push_back("\"" + name + "\"");
    for (KeyCode key : use.keys)
      if (!keyRead(key)) unread.push_back("key " + std::string(KeyCodeName(key)));
    if (unread.empty()) continue;
    std::string list;
    for (const std::string& u : unread) list += (list.empty() ? "" : ", ") + u;
    // True when not one of the script's names and keys was read. If it drove "Jump" and "Fire1"
    // and only "Jump" was read, the line lists "Fire1" without saying that it drove nothing.
    const bool nothing = unread.size() == use.names.size() + use.keys.size();
    lines.push_back("Input script " + use.source + (nothing ? " drove nothing" : "") + ": no component read " + list +
                    (nothing ? " (what reads input: docs/data-format.md, \"Characters\")" : ""));
  }
  return lines;
}

void InputService::WarnOfUnreadScriptInput() {
  for (const std::string& line : unreadScriptInput()) world().log().Warning(line);
}

void InputService::StopScript() {
  script_.reset();
  scriptedAxes_.clear();
  // Only the script's override is removed; held follows at the next refresh, and a button that a
  // key still holds stays down.
  for (auto& [name, state] : buttons_) state.scripted.reset();
}

void InputService::applyKey(KeyCode key, bool down) {
  QueuedEvent k(QueuedEvent::Kind::Key);
  k.key = key;
  k.down = down;
  apply(k);
}

void InputService::movePointer(Vec2 windowPosition) {
  QueuedEvent m(QueuedEvent::Kind::Motion);
  m.position = windowPosition;
  m.delta = windowPosition - windowMouse_;
  apply(m);
}

void InputService::playDueScriptEvents() {
  if (clickHeld_) {
    clickHeld_ = false;
    applyKey(KeyCode::Mouse0, false);
  }
  if (!script_) return;
  const double now = world().time.realtimeSinceStartup;
  if (script_->start < 0) script_->start = now;
  // A little slack so that an event at 0.5 s lands on the 25th 0.02 s frame despite rounding.
  const double elapsed = now - script_->start + 1e-6;
  auto& events = script_->events;
  for (; script_->next < events.size() && events[script_->next].time <= elapsed; ++script_->next) {
    const InputScriptEvent& e = events[script_->next];
    switch (e.kind) {
      case InputScriptEvent::Kind::Axis:
        scriptedAxes_[e.name] = e.value;
        break;
      case InputScriptEvent::Kind::Button:
        buttons_[e.name].scripted = e.value > 0.5f;
        break;
      case InputScriptEvent::Kind::Key:
        applyKey(e.key, e.value > 0.5f);
        break;
      case InputScriptEvent::Kind::Pointer:
        movePointer({e.x, e.y});
        break;
      case InputScriptEvent::Kind::Click:
        // Released a frame later: a widget takes a click as a press and a release over it.
        movePointer({e.x, e.y});
        applyKey(KeyCode::Mouse0, true);
        clickHeld_ = true;
        break;
      case InputScriptEvent::Kind::Down:
      case InputScriptEvent::Kind::Up:
        // A drag: the button stays as the script left it while later pointer lines move it.
        movePointer({e.x, e.y});
        applyKey(KeyCode::Mouse0, e.kind == InputScriptEvent::Kind::Down);
        break;
      case InputScriptEvent::Kind::Text: {
        QueuedEvent t(QueuedEvent::Kind::Text);
        t.text = e.text;
        apply(t);
        break;
      }
    }
  }
  // The overrides it set stay after its last event, as the script left them.
  if (script_->next == events.size()) script_.reset();
}

// ---- the frame --------------------------------------------------------------------------

void InputService::beginFrame() {
  mouseDelta_ = {};
  scroll_ = {};
  inputString_.clear();
  typed_.clear();
  // Must follow the clearing above, since a scripted key press adds to typed_ and would be lost.
  playDueScriptEvents();
  auto queue = std::move(queue_);
  // A moved-from container has no guaranteed content, so it is emptied explicitly.
  queue_.clear();
  for (const auto& e : queue) apply(e);
  // Unscaled time keeps the smoothing independent of the game's time scale.
  updateAxes(world().time.unscaledDeltaTime);
  refreshButtons();  // the script's buttons
}

// ---- the current world's input --------------------------------------------------------

namespace Input {
// Looked up again on every call, so the helpers below follow whichever world is current.
InputService* Current() {
  World* w = World::Current();
  return w ? &w->service<InputService>() : nullptr;
}
bool GetKey(KeyCode key) { auto* in = Current(); return in && in->GetKey(key); }
bool GetKeyDown(KeyCode key) { auto* in = Current(); return in && in->GetKeyDown(key); }
bool GetKeyUp(KeyCode key) { auto* in = Current(); return in && in->GetKeyUp(key); }
bool GetMouseButton(int b) { auto* in = Current(); return in && in->GetMouseButton(b); }
bool GetMouseButtonDown(int b) { auto* in = Current(); return in && in->GetMouseButtonDown(b); }
bool GetMouseButtonUp(int b) { auto* in = Current(); return in && in->GetMouseButtonUp(b); }
float GetAxis(std::string_view name) { auto* in = Current(); return in ? in->GetAxis(name) : 0.0f; }
float GetAxisRaw(std::string_view name) { auto* in = Current(); return in ? in->GetAxisRaw(name) : 0.0f; }
bool GetButton(std::string_view name) { auto* in = Current(); return in && in->GetButton(name); }
bool GetButtonDown(std::string_view name) { auto* in = Current(); return in && in->GetButtonDown(name); }
bool GetButtonUp(std::string_view name) { auto* in = Current(); return in && in->GetButtonUp(name); }
Vec2 mousePosition() { auto* in = Current(); return in ? in->mousePosition() : Vec2{}; }
Vec2 mouseScrollDelta() { auto* in = Current(); return in ? in->mouseScrollDelta() : Vec2{}; }
bool cursorLocked() { auto* in = Current(); return in && in->cursorLocked(); }
void SetCursorLocked(bool locked) {
  // Outside a world the request is dropped, not remembered for a later one.
  if (auto* in = Current()) in->SetCursorLocked(locked);
}
}  // namespace Input

namespace Screen {
int width() { auto* in = Input::Current(); return in ? in->screenWidth() : 0; }
int height() { auto* in = Input::Current(); return in ? in->screenHeight() : 0; }
}  // namespace Screen

}  // namespace norvo
