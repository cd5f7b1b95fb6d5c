#pragma once
// Game-side access to the current world's input and screen, for code that has no world at
// hand. Outside any world every query reads as nothing pressed and a 0 x 0 screen.
#include <string_view>

#include "platform/input/input_service.h"

namespace norvo {

namespace Input {
InputService* Current();  // nullptr outside a world
bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);
float GetAxis(std::string_view name);
float GetAxisRaw(std::string_view name);
bool GetButton(std::string_view name);
bool GetButtonDown(std::string_view name);
bool GetButtonUp(std::string_view name);
Vec2 mousePosition();
Vec2 mouseScrollDelta();
bool cursorLocked();
void SetCursorLocked(bool locked);
}  // namespace Input

namespace Screen {
int width();
int height();
}  // namespace Screen

}  // namespace norvo
