#pragma once
// The match's text chat, drawn over the level while a character is played. Return opens the
// typing field and, with something typed, sends it; the server puts the sender's name in front
// (a line is never named by the one who typed it). The log shows its newest lines for a while
// after each line or opening, and keeps only as many as fit its box.
#include <string>

#include "core/chat_calls.h"
#include "platform/engine/component.h"
#include "platform/math/color.h"

namespace norvo {

class ChatLog : public Component, public ChatCalls {
 public:
  std::string Log;                    // the shown lines, each after a line break
  Color TextColor = Color::white();
  bool ActiveChat = false;            // the typing field is open
  float ShowTextDuration = 5;         // seconds the log stays after the last activity
  double timeTemp = 0;                // time of the last activity
  bool showLog = false;
  std::string chattext;               // what is being typed

  static constexpr int kShownLines = 10;  // what the 200-pixel box holds at the label's size

  void AddLog(std::string text) override;
  void Clear() override;
  bool Typing() const override { return ActiveChat; }

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnGUI() override;

 private:
  void send();
};

}  // namespace norvo
