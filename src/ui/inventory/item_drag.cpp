#include "ui/inventory/item_drag.h"

#include "characters/mouse_lock.h"
#include "core/norvo.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"
#include "ui/inventory/item_cells.h"
#include "ui/player_hud_canvas.h"

namespace norvo {

NORVO_COMPONENT(ItemDragSource, Component) { type.fields<&Self::dragOnSurfaces>(); }
NORVO_COMPONENT(DragItem, ItemDragSource) { type.fields<&Self::GUIItem>(); }
NORVO_COMPONENT(DragEquipped, DragItem) {}
NORVO_COMPONENT(DragShortcut, ItemDragSource) {}
NORVO_COMPONENT(DragIconHanddle, Component) { type.fields<&Self::Owner, &Self::Type>(); }
NORVO_COMPONENT(DragRect, Component) { type.fields<&Self::Rect, &Self::offset>(); }

void ItemDragSource::OnBeginDrag(PointerEventData& e) {
  UIRect* own = GetComponent<UIRect>();
  UICanvas* root = own ? own->rootCanvas() : nullptr;
  PlayerHUDCanvas* hud = Norvo::Of(world()).Hud.get();
  UIImage* icon = hud ? hud->ImageDrag.get() : nullptr;
  if (!root || !icon) return;
  m_DraggingIcon = Ref<UIImage>(icon);
  icon->object().SetActive(true);
  if (auto* handle = icon->GetComponent<DragIconHanddle>()) {
    handle->Owner = object().ref();
    handle->Type = dragType();
  }
  UIRect* iconRect = icon->GetComponent<UIRect>();
  if (iconRect) iconRect->SetAsLastSibling();
  icon->color = Color::white();
  if (const UIImage* picture = sourceIcon()) {
    icon->sprite = picture->sprite;
    if (const UIRect* shape = picture->GetComponent<UIRect>(); shape && iconRect) iconRect->SetSize(shape->size());
  }
  m_DraggingPlane = Ref<UIRect>(dragOnSurfaces ? GetComponent<UIRect>() : static_cast<UIRect*>(root));
  follow(e);
}

void ItemDragSource::OnDrag(PointerEventData& e) {
  object().SendMessage("Draging");
  if (dragOnSurfaces)
    if (SceneObject* over = e.pointerEnter.get())
      if (UIRect* rect = over->GetComponent<UIRect>()) m_DraggingPlane = Ref<UIRect>(rect);
  follow(e);
}

void ItemDragSource::OnEndDrag(PointerEventData& /*e*/) {
  if (UIImage* icon = m_DraggingIcon.get()) icon->object().SetActive(false);
}

void ItemDragSource::follow(const PointerEventData& e) {
  UIImage* icon = m_DraggingIcon.get();
  UIRect* rect = icon ? icon->GetComponent<UIRect>() : nullptr;
  const UIRect* plane = m_DraggingPlane.get();
  if (!rect || !plane || !plane->ScreenToLocalPoint(e.position)) return;
  rect->SetScreenPosition(e.position);
  rect->transform().setLocalRotation(plane->transform().rotation());
}

void DragItem::Awake() { GetComponentUnlessSet(GUIItem); }

UIImage* DragItem::sourceIcon() const {
  const GUIItemCollector* cell = GUIItem.get();
  return cell ? cell->Icon.get() : nullptr;
}

UIImage* DragShortcut::sourceIcon() const {
  for (Transform* child : transform().children())
    if (child->object().name == "Icon") return child->object().GetComponent<UIImage>();
  return nullptr;
}

void DragIconHanddle::LateUpdate() {
  const SceneObject* owner = Owner.get();
  if (MouseLock::Of(world()).MouseLocked() || !owner || !owner->activeInHierarchy()) object().SetActive(false);
}

void DragRect::Start() { GetComponentUnlessSet(Rect); }

Vec2 DragRect::pointerInParent(const PointerEventData& e) const {
  const UIRect* rect = Rect.get();
  const UIRect* parent = rect ? rect->parentRect() : nullptr;
  return parent ? parent->ScreenToLocalPoint(e.position).value_or(Vec2{}) : e.position;
}

void DragRect::OnBeginDrag(PointerEventData& e) {
  if (UIRect* rect = Rect.get()) offset = rect->anchoredPosition - pointerInParent(e);
}

void DragRect::OnDrag(PointerEventData& e) {
  if (UIRect* rect = Rect.get()) rect->anchoredPosition = pointerInParent(e) + offset;
}

}  // namespace norvo
