#pragma once
// The boot scene's step into the menu, and the marker that keeps an object across loads.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class NextScene : public Component {
 public:
  std::string SceneName = "mainmenu";
  void Start() override;
};

class DontDestroyOnLoad : public Component {
 public:
  void Start() override;
};

}  // namespace norvo
