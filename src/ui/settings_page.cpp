#include "ui/settings_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/game_actions.h"
#include "core/game_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/app/main_loop.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/input/input_service.h"
#include "platform/matchmaking/matchmaking_types.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_rect.h"
#include "ui/kit/list_rows.h"

namespace norvo {

NORVO_COMPONENT(SettingsPage, Component) {
  type.fields<&Self::PlayerName, &Self::Sensitivity, &Self::MasterVolume, &Self::MusicVolume, &Self::EffectsVolume,
              &Self::WindowSize, &Self::MatchMaker, &Self::InvertText, &Self::FullscreenText, &Self::DrawDistanceText,
              &Self::Message, &Self::KeyList, &Self::KeyRowTemplate>()
      .methods<&Self::SetPlayerName, &Self::SetMouseSensitivity, &Self::ToggleInvertMouse, &Self::SetMasterVolume,
               &Self::SetMusicVolume, &Self::SetEffectsVolume, &Self::SetWindowSize, &Self::ToggleFullscreen,
               &Self::NextDrawDistance, &Self::SetMatchMaker, &Self::ResetKeys, &Self::ListenForKey>();
}

NORVO_COMPONENT(KeyBindingRow, Component) {
  type.fields<&Self::ActionText, &Self::KeyText, &Self::ActionId, &Self::page>().methods<&Self::Remap>();
}

void KeyBindingRow::Remap() {
  if (SettingsPage* p = page.get()) p->ListenForKey(ActionId);
}

namespace {

constexpr size_t kMaxNameBytes = 24;

std::string trimmed(const std::string& text) {
  const size_t from = text.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  return text.substr(from, text.find_last_not_of(" \t") - from + 1);
}

std::string number(float v, const char* format) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

void setField(const Ref<UIInputField>& field, const std::string& text) {
  if (UIInputField* f = field.get(); f && !f->isFocused()) f->SetTextWithoutNotify(text);
}

void setText(const Ref<UIText>& widget, const std::string& text) {
  if (UIText* t = widget.get()) t->text = text;
}

std::string distanceText(float metres) { return number(metres, "%.0f") + " m"; }

}  // namespace

void SettingsPage::OnEnable() {
  *settings_ = GameSettings::Load(world().prefs(), world());
  listening_->clear();
  setText(Message, "");
  show();
}

void SettingsPage::show() {
  const GameSettings& s = *settings_;
  if (const GameManager* game = Norvo::Of(world()).gameManager.get()) setField(PlayerName, game->UserName);
  setField(Sensitivity, number(s.mouseSensitivity, "%.2f"));
  setField(MasterVolume, number(s.masterVolume * 100, "%.0f"));
  setField(MusicVolume, number(s.musicVolume * 100, "%.0f"));
  setField(EffectsVolume, number(s.effectsVolume * 100, "%.0f"));
  setField(WindowSize, std::to_string(s.windowWidth) + "x" + std::to_string(s.windowHeight));
  // The address in use: the stored one, or the flag's or the game's own.
  if (const auto* network = Norvo::Of(world()).gameNetwork.get()) setField(MatchMaker, network->matchMakerAddress);
  setText(InvertText, s.invertMouse ? "Inverted" : "Not inverted");
  setText(FullscreenText, s.fullscreen ? "Full screen" : "Window");
  setText(DrawDistanceText, distanceText(s.drawDistance));

  UIRect* list = KeyList.get();
  SceneObject* templ = KeyRowTemplate.get();
  // Only a row is copied: a template holding this page would copy the page into itself.
  if (!list || !templ || !templ->GetComponent<KeyBindingRow>() || templ->GetComponentInChildren<SettingsPage>(true))
    return;
  const std::vector<GameAction>& actions = GameActions();
  // The rows are made once; later changes only rewrite their keys.
  std::vector<Ref<KeyBindingRow>>& rows = *rows_;
  if (rows.size() != actions.size() || std::any_of(rows.begin(), rows.end(), [](const auto& r) { return !r; })) {
    rows.clear();
    const std::vector<SceneObject*> made = RebuildRows(*list, *templ, actions.size(), [&](SceneObject& row, size_t i) {
      auto* r = row.GetComponent<KeyBindingRow>();
      r->ActionId = std::string(actions[i].id);
      r->page = Ref<SettingsPage>(this);
      setText(r->ActionText, std::string(actions[i].label));
      rows.emplace_back(r);
    });
    const UIRect* rowRect = templ->GetComponent<UIRect>();
    StackRows(*list, made, rowRect ? rowRect->sizeDelta.y + 4 : 40);
  }
  for (size_t i = 0; i < rows.size(); ++i)
    setText(rows[i]->KeyText, *listening_ == actions[i].id ? "Press a key..." : KeyCodeName(s.keyOf(actions[i].id)));
}

void SettingsPage::commit(std::string message) {
  settings_->Save(world().prefs());
  ApplySettings(world(), *settings_);
  world().log().Info("Settings: " + message);
  setText(Message, std::move(message));
  show();
}

void SettingsPage::refuse(std::string message) {
  world().log().Warning("Settings: " + message);
  setText(Message, std::move(message));
  show();
}

void SettingsPage::SetPlayerName(std::string text) {
  const std::string name = trimmed(text);
  GameManager* game = Norvo::Of(world()).gameManager.get();
  if (!game) return;
  if (name.empty() || name.size() > kMaxNameBytes)
    return refuse("A name needs 1 to " + std::to_string(kMaxNameBytes) + " characters.");
  if (name == game->UserName) return;
  game->UserName = name;
  game->UpdateProfile();
  commit("You play as " + name + ".");
}

void SettingsPage::SetMouseSensitivity(std::string text) {
  const auto v = ParseNumber(trimmed(text), GameSettings::kMinSensitivity, GameSettings::kMaxSensitivity);
  if (!v)
    return refuse("Mouse sensitivity goes from " + number(GameSettings::kMinSensitivity, "%.1f") + " to " +
                  number(GameSettings::kMaxSensitivity, "%.0f") + ".");
  settings_->mouseSensitivity = static_cast<float>(*v);
  commit("Mouse sensitivity " + number(settings_->mouseSensitivity, "%.2f") + ".");
}

void SettingsPage::ToggleInvertMouse() {
  settings_->invertMouse = !settings_->invertMouse;
  commit(settings_->invertMouse ? "Mouse look inverted." : "Mouse look normal.");
}

bool SettingsPage::setVolume(float GameSettings::*volume, const std::string& text, const char* what) {
  const auto v = ParseNumber(trimmed(text), 0, 100);
  if (!v) {
    refuse(std::string(what) + " volume goes from 0 to 100.");
    return false;
  }
  (*settings_).*volume = static_cast<float>(*v / 100);
  commit(std::string(what) + " volume " + number(static_cast<float>(*v), "%.0f") + ".");
  return true;
}

void SettingsPage::SetMasterVolume(std::string text) { setVolume(&GameSettings::masterVolume, text, "Master"); }
void SettingsPage::SetMusicVolume(std::string text) { setVolume(&GameSettings::musicVolume, text, "Music"); }
void SettingsPage::SetEffectsVolume(std::string text) { setVolume(&GameSettings::effectsVolume, text, "Effects"); }

void SettingsPage::SetWindowSize(std::string text) {
  int w = 0, h = 0;
  if (!ParseWindowSize(trimmed(text), w, h)) return refuse("A window size is WIDTHxHEIGHT, from 640x360.");
  settings_->windowWidth = w;
  settings_->windowHeight = h;
  commit("Window " + std::to_string(w) + "x" + std::to_string(h) + ".");
}

void SettingsPage::ToggleFullscreen() {
  settings_->fullscreen = !settings_->fullscreen;
  commit(settings_->fullscreen ? "Full screen." : "In a window.");
}

void SettingsPage::NextDrawDistance() {
  float next = GameSettings::kDrawDistances[0];
  for (float d : GameSettings::kDrawDistances)
    if (d > settings_->drawDistance + 0.5f) {
      next = d;
      break;
    }
  settings_->drawDistance = next;
  commit("Draw distance " + distanceText(next) + ".");
}

void SettingsPage::SetMatchMaker(std::string text) {
  const std::string endpoint = ServiceEndpoint(trimmed(text));
  if (endpoint.empty()) return refuse("The match-making address is HOST:PORT, for example 127.0.0.1:8899.");
  settings_->matchMaker = endpoint;
  commit("Match-making service " + endpoint + ".");
}

void SettingsPage::ResetKeys() {
  listening_->clear();
  settings_->keys.clear();
  commit("Every key is back to its default.");
}

void SettingsPage::ListenForKey(std::string actionId) {
  const GameAction* action = FindGameAction(actionId);
  if (!action) return;
  *listening_ = std::move(actionId);
  setText(Message, "Press the key for " + std::string(action->label) + " (Escape keeps the old one).");
  show();
}

bool SettingsPage::takesEscape() const {
  return !listening_->empty() || *gaveUpFrame_ == static_cast<long long>(world().time.frameCount);
}

void SettingsPage::Update() {
  if (listening_->empty()) return;
  for (const TypedInput& typed : world().service<InputService>().typed())
    if (typed.key != KeyCode::None) return takeKey(typed.key);
}

void SettingsPage::takeKey(KeyCode key) {
  const GameAction* action = FindGameAction(*listening_);
  listening_->clear();
  if (!action) return;
  if (key == KeyCode::Escape) {
    *gaveUpFrame_ = static_cast<long long>(world().time.frameCount);
    setText(Message, "");
    return show();
  }
  InputService& input = world().service<InputService>();
  const GameAction* other = nullptr;
  if (!Bind(input, *action, key, &other))
    return refuse(KeyCodeName(key) + " is already used for " +
                  (other ? std::string(other->label) : std::string("something else")) + ": choose another key.");
  settings_->keys[std::string(action->id)] = key;
  commit(std::string(action->label) + ": " + KeyCodeName(key) + ".");
}

}  // namespace norvo
