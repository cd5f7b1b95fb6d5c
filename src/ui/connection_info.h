#pragma once
// The connection form of the host and join pages: the address and port to join or serve on,
// the room's name and password for a game hosted online, the room list's name filter, and the
// level that will be played. Each opening shows the network game's settings; each field writes
// its own back.
#include <string>

#include "platform/engine/component.h"

namespace norvo {

class UIInputField;
class UIText;

class ConnectionInfo : public Component {
 public:
  Ref<UIInputField> PortText;
  Ref<UIInputField> PaasswordText;
  Ref<UIInputField> ServerIPText;
  Ref<UIInputField> ServerNameText;
  Ref<UIInputField> ServerNameFillterText;
  Ref<UIText> MapSelect;

  void SetServerIP(std::string text);
  // A port from 1 to 65535; any other text leaves the port as it was (and shows it again).
  void SetPort(std::string text);
  // The room's name and the filter are cut to what the match-making service takes.
  void SetServerName(std::string text);
  void SetServerNameFillter(std::string text);
  void SetPassword(std::string text);

  void OnEnable() override;
};

}  // namespace norvo
