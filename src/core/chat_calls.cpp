#include "core/chat_calls.h"

#include "platform/engine/world.h"

namespace norvo {

namespace {
struct ChatLogSlot : WorldService {
  using WorldService::WorldService;
  ChatCalls* log = nullptr;
};
}  // namespace

ChatCalls* ChatCalls::Of(World& world) {
  const ChatLogSlot* slot = world.findService<ChatLogSlot>();
  return slot ? slot->log : nullptr;
}

void ChatCalls::Plug(World& world, ChatCalls* log) { world.service<ChatLogSlot>().log = log; }

void ChatCalls::Unplug(World& world, ChatCalls* log) {
  if (ChatLogSlot* slot = world.findService<ChatLogSlot>(); slot && slot->log == log) slot->log = nullptr;
}

}  // namespace norvo
