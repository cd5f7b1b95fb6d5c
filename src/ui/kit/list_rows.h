#pragma once
// The lists that screens rebuild from their data (presets, levels, rooms, saved characters): the
// old rows go and one copy of the row template per entry takes their place.
#include <cstddef>
#include <functional>
#include <vector>

namespace norvo {

class SceneObject;
class UIRect;

// Every row of `list` goes: each child but the template, which may wait hidden there.
void ClearRows(UIRect& list, const SceneObject* templ);
// Clears the list, then copies the template `count` times under it, each shown and handed to
// `fill` with its index. The new rows, in order.
std::vector<SceneObject*> RebuildRows(UIRect& list, SceneObject& templ, size_t count,
                                      const std::function<void(SceneObject& row, size_t index)>& fill);
// Stacks the rows from the top, `step` apart and 5 in from the left, and makes the list as tall
// as they are.
void StackRows(UIRect& list, const std::vector<SceneObject*>& rows, float step);

}  // namespace norvo
