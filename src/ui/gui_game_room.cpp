#include "ui/gui_game_room.h"

#include "ui/main_menu_manager.h"
#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/ui/text.h"

namespace norvo {

NORVO_COMPONENT(GUIGameRoom, Component) { type.fields<&Self::RoomName>().methods<&Self::JoinRoom>(); }

std::string GUIGameRoom::EntryText(const MatchInfo& match) {
  return match.name + " Players " + std::to_string(match.current) + "/" + std::to_string(match.max) +
         (match.isPrivate ? " is Private" : "");
}

void GUIGameRoom::Show(MatchInfo match) {
  Match = std::move(match);
  if (UIText* name = RoomName.get()) name->text = EntryText(Match);
}

// A public room is joined at once; a private one asks for its password first.
void GUIGameRoom::JoinRoom() {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  network->MatchSelect(Match);
  if (MainMenuManager* menu = MainMenuManager::menu(world())) menu->EnterGame(NorvoGameType::Connect);
}

}  // namespace norvo
