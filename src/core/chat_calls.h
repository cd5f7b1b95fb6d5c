#pragma once
// Where the chat relay and the game flow reach the match's chat log. The log belongs to the
// display, above both of them in the folder order, so it plugs itself in here while it exists;
// without one the calls go nowhere.
#include <string>

#include "core/plugged_calls.h"

namespace norvo {

class ChatCalls : public PluggedCalls<ChatCalls> {
 public:
  virtual ~ChatCalls() = default;
  // Shows one line that the server relayed.
  virtual void AddLog(std::string text) = 0;
  virtual void Clear() = 0;
  // The chat box is open: the keys type into it and play nothing.
  virtual bool Typing() const = 0;
};

}  // namespace norvo
