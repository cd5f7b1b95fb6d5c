#include "ui/connection_info.h"

#include <charconv>

#include "ui/main_menu_manager.h"
#include "core/level_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/matchmaking/matchmaking_types.h"
#include "platform/net/utf8.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(ConnectionInfo, Component) {
  type.fields<&Self::PortText, &Self::PaasswordText, &Self::ServerIPText, &Self::ServerNameText,
              &Self::ServerNameFillterText, &Self::MapSelect>()
      .methods<&Self::SetServerIP, &Self::SetPort, &Self::SetServerName, &Self::SetServerNameFillter,
               &Self::SetPassword>();
}

namespace {

void Fill(const Ref<UIInputField>& field, const std::string& text) {
  if (UIInputField* f = field.get(); f && f->text != text) f->SetTextWithoutNotify(text);
}

// The lobby manager's own room name: the field stays empty (its hint says the name), so that what
// the player types is the whole name rather than an addition to it.
constexpr std::string_view kUnnamedRoom = "default";

std::string RoomNameShown(const std::string& name) { return name == kUnnamedRoom ? "" : name; }

// The level as the level list calls it; its scene name when the catalogue does not know it.
std::string LevelShown(World& world, const std::string& scene) {
  if (const LevelManager* levels = Norvo::Of(world).levelManager.get())
    for (const LevelPreset& preset : levels->LevelPresets)
      if (preset.SceneName == scene && !preset.LevelName.empty()) return preset.LevelName;
  return scene;
}

}  // namespace

void ConnectionInfo::OnEnable() {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  if (UIText* map = MapSelect.get())
    if (MainMenuManager* menu = MainMenuManager::menu(world())) map->text = LevelShown(world(), menu->SceneStart);
  Fill(PortText, std::to_string(network->networkPort));
  Fill(ServerIPText, network->networkAddress);
  Fill(ServerNameText, RoomNameShown(network->matchName));
  Fill(ServerNameFillterText, network->HostNameFillter);
  Fill(PaasswordText, network->HostPassword);
}

void ConnectionInfo::SetServerIP(std::string text) {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->networkAddress = std::move(text);
}

void ConnectionInfo::SetPort(std::string text) {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  int port = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535)
    network->networkPort = port;
  Fill(PortText, std::to_string(network->networkPort));
}

void ConnectionInfo::SetServerName(std::string text) {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  network->matchName = utf8::CutToBytes(std::move(text), matchlimits::kNameBytes);
  if (network->matchName.empty()) network->matchName = kUnnamedRoom;
  Fill(ServerNameText, RoomNameShown(network->matchName));
}

void ConnectionInfo::SetServerNameFillter(std::string text) {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  network->HostNameFillter = utf8::CutToBytes(std::move(text), matchlimits::kFilterBytes);
  Fill(ServerNameFillterText, network->HostNameFillter);
}

void ConnectionInfo::SetPassword(std::string text) {
  if (GameNetwork* network = Norvo::Of(world()).gameNetwork.get()) network->HostPassword = std::move(text);
}

}  // namespace norvo
