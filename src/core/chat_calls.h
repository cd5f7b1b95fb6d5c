#pragma once
// Where the chat relay and the game flow reach the match's chat log. The log belongs to the
// display, above both of them in the folder order, so it plugs itself in here while it exists;
// without one the calls go nowhere.
#include <string>

namespace norvo {

class World;

class ChatCalls {
 public:
  virtual ~ChatCalls() = default;
  // Shows one line that the server relayed.
  virtual void AddLog(std::string text) = 0;
  virtual void Clear() = 0;
  // The chat box is open: the keys type into it and play nothing.
  virtual bool Typing() const = 0;

  static ChatCalls* Of(World& world);
  static void Plug(World& world, ChatCalls* log);
  // Unplugs `log` if it is the one plugged in (a newer log may have taken its place).
  static void Unplug(World& world, ChatCalls* log);
};

}  // namespace norvo
