#pragma once
// One room of the match-making service's list: its name, players and whether it is private,
// and the button that joins it.
#include "platform/engine/component.h"
#include "platform/matchmaking/matchmaking_types.h"

namespace norvo {

class UIText;

class GUIGameRoom : public Component {
 public:
  Ref<UIText> RoomName;
  MatchInfo Match;

  // "NAME Players CURRENT/MAX", and " is Private" after it for a room with a password.
  static std::string EntryText(const MatchInfo& match);
  void Show(MatchInfo match);
  void JoinRoom();
};

}  // namespace norvo
