#pragma once
// What the pointer drags on the inventory screens: item cells, worn slots and quick slots carry
// the display's one drag icon, which follows the pointer until the drop; and a panel that moves
// with the pointer.
#include "platform/engine/component.h"
#include "platform/math/vector.h"
#include "platform/ui/events.h"

namespace norvo {

class GUIItemCollector;
class UIImage;
class UIRect;

// A drag source: the display's drag icon takes the picture and size of `sourceIcon`.
class ItemDragSource : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
 public:
  bool dragOnSurfaces = true;  // the icon moves in the rectangle under the pointer
  Ref<UIImage> m_DraggingIcon;
  Ref<UIRect> m_DraggingPlane;

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 protected:
  virtual UIImage* sourceIcon() const = 0;
  virtual int dragType() const { return 0; }

 private:
  void follow(const PointerEventData& e);
};

// Item cells (`GUIItem` the cell on the same object unless data names one) and worn slots.
class DragItem : public ItemDragSource {
 public:
  Ref<GUIItemCollector> GUIItem;
  void Awake() override;

 protected:
  UIImage* sourceIcon() const override;
};

class DragEquipped : public DragItem {};

// A quick slot: its picture is its child "Icon".
class DragShortcut : public ItemDragSource {
 protected:
  UIImage* sourceIcon() const override;
  int dragType() const override { return 1; }
};

// On the drag icon: gone once the pointer is locked or the source is gone or hidden, so that a
// screen shut mid-drag takes it away.
class DragIconHanddle : public Component {
 public:
  Ref<SceneObject> Owner;
  int Type = 0;  // 0 an item or a slot, 1 a quick slot

  void LateUpdate() override;
};

class DragRect : public Component, public BeginDragHandler, public DragHandler {
 public:
  Ref<UIRect> Rect;
  Vec2 offset;

  void Start() override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

 private:
  Vec2 pointerInParent(const PointerEventData& e) const;
};

}  // namespace norvo
