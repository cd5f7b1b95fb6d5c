#pragma once
// The room list: asks the match-making service for its rooms each time it opens or is
// refreshed, waits for the answer (at most TimeOut seconds) and lists one entry per room.
#include "platform/engine/component.h"

namespace norvo {

class UIRect;

class GUIGameRoomLoader : public Component {
 public:
  Ref<SceneObject> RoomTemplate;  // one entry, carrying a GUIGameRoom
  Ref<UIRect> Canvas;             // holds the entries
  float TimeOut = 10;             // seconds
  bool IsRefreshing = true;
  float timeTemp = 0;

  void Refresh();

  void OnEnable() override;
  void Update() override;

 private:
  Routine Loading();
  void Draw();
  void clear();
  float now() const;
};

}  // namespace norvo
