#include "ui/kit/list_rows.h"

#include "platform/engine/world.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

void ClearRows(UIRect& list, const SceneObject* templ) {
  for (Transform* child : std::vector<Transform*>(list.transform().children()))
    if (&child->object() != templ) list.world().Destroy(&child->object());
}

std::vector<SceneObject*> RebuildRows(UIRect& list, SceneObject& templ, size_t count,
                                      const std::function<void(SceneObject& row, size_t index)>& fill) {
  ClearRows(list, &templ);
  std::vector<SceneObject*> rows;
  rows.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    SceneObject* row = list.world().Instantiate(templ, &list.object());
    row->SetActive(true);
    fill(*row, i);
    rows.push_back(row);
  }
  return rows;
}

void StackRows(UIRect& list, const std::vector<SceneObject*>& rows, float step) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (UIRect* rect = rows[i]->GetComponent<UIRect>()) rect->anchoredPosition = {5, -step * static_cast<float>(i)};
  list.SetHeight(step * static_cast<float>(rows.size()));
}

}  // namespace norvo
