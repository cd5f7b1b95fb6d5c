#pragma once
// The world's user interface. At the start of each frame (after the input service) it lays out
// the enabled canvases, finds the widget under the pointer and delivers the pointer events of
// events.h, then hands what was typed to the focused input field. After OnGUI it draws the
// canvases and the immediate-mode controls of the frame into Dear ImGui draw lists, which the
// renderer reads through ui_draw_data.h; without a renderer the lists are built all the same,
// so everything works headless.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/world.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

class UICanvas;
class UIInputField;
class InputService;

class UIService : public WorldService {
 public:
  explicit UIService(World& world);
  ~UIService() override;

  float dragThreshold = 10;  // screen pixels a held pointer moves before a drag begins

  // ---- the pointer ----
  // The topmost widget the pointer was over at the start of this frame; nullptr for none.
  SceneObject* objectUnderPointer() const;
  bool IsPointerOverUI() const { return objectUnderPointer() != nullptr; }
  // The widgets under a screen point as laid out now, topmost first.
  std::vector<SceneObject*> RaycastAll(Vec2 screenPoint);

  // ---- keyboard focus of the retained widgets ----
  UIInputField* focusedField() const;
  // Ends the edit of the field that had the focus; nullptr leaves none focused.
  void SetFocusedField(UIInputField* field);

  // ---- names of textures in the draw lists ----
  // A stable id per name in this world, 2 and up (1 is the font atlas, 0 none).
  int textureId(std::string_view name);
  const std::string* textureName(int id) const;

  // ---- canvases (their OnEnable / OnDisable) ----
  void registerCanvas(UICanvas& canvas);
  void unregisterCanvas(UICanvas& canvas);
  // Every enabled root canvas in draw order.
  std::vector<UICanvas*> canvases() const;
  // The layout of one canvas tree in draw order (active objects with a rectangle).
  std::vector<UINode> Layout(UICanvas& canvas) const;

  void beginFrame() override;
  void drawFrame() override;

  // The drawing state behind this service (ui_internal.h).
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  void processPointer();
  InputService& input_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo
