#include "ui/hud/chat_log.h"

#include <algorithm>

#include "characters/character_system.h"
#include "characters/local_player.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/ui/gui.h"

namespace norvo {

NORVO_COMPONENT(ChatLog, Component) {
  type.fields<&Self::TextColor, &Self::ShowTextDuration>().methods<&Self::AddLog, &Self::Clear>();
}

namespace {
constexpr std::string_view kFieldName = "Chattext";
}  // namespace

void ChatLog::Awake() { ChatCalls::Plug(world(), this); }
void ChatLog::OnDestroy() { ChatCalls::Unplug(world(), this); }

void ChatLog::AddLog(std::string text) {
  Log += "\n" + text;
  // The oldest lines go once more are kept than the box shows: a long match would otherwise grow
  // the text (and the work of laying it out) without end.
  if (std::count(Log.begin(), Log.end(), '\n') > kShownLines) {
    size_t cut = Log.size();
    for (int kept = 0; kept < kShownLines; ++kept) cut = Log.rfind('\n', cut - 1);
    Log.erase(0, cut);
  }
  timeTemp = world().time.time;
  showLog = true;
}

void ChatLog::Clear() { Log.clear(); }

void ChatLog::send() {
  // The bare text: the server writes the name.
  if (CharacterSystem* mine = LocalPlayerCharacter(world())) mine->SendChat(chattext);
  ActiveChat = false;
  chattext.clear();
}

void ChatLog::Update() {
  const double now = world().time.time;
  if (world().service<InputService>().GetKeyDown(KeyCode::Return)) {
    if (ActiveChat && !chattext.empty()) {
      send();
    } else {
      ActiveChat = !ActiveChat;
      if (ActiveChat) {
        showLog = true;
        timeTemp = now;
      }
    }
  }
  if (ActiveChat) timeTemp = now;  // the log stays while the player types
  if (showLog && now > timeTemp + ShowTextDuration) showLog = false;
}

void ChatLog::OnGUI() {
  CharacterSystem* mine = LocalPlayerCharacter(world());
  if (!mine || !mine->IsAlive) return;
  GUIStyle label = GUI::skin().label;
  label.fontSize = 17;
  label.textColor = TextColor;
  label.alignment = TextAlignment::LowerLeft;
  const float width = static_cast<float>(world().service<InputService>().screenWidth());
  if (showLog) GUI::Label(Rect(10, 10, width, 200), Log, label);
  if (!ActiveChat) return;
  GUI::SetNextControlName(kFieldName);
  chattext = GUI::TextField(Rect(10, 210, 200, 20), chattext, static_cast<int>(CharacterSystem::kChatTextMax));
  GUI::FocusControl(kFieldName);
}

}  // namespace norvo
