#include "ui/gui_game_room_loader.h"

#include "core/norvo.h"
#include "multiplayer/game_network.h"
#include "ui/gui_game_room.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "ui/kit/list_rows.h"
#include "platform/ui/ui_rect.h"

namespace norvo {

NORVO_COMPONENT(GUIGameRoomLoader, Component) {
  type.fields<&Self::RoomTemplate, &Self::Canvas, &Self::TimeOut>().methods<&Self::Refresh>();
}

float GUIGameRoomLoader::now() const { return static_cast<float>(world().time.realtimeSinceStartup); }

void GUIGameRoomLoader::OnEnable() { Refresh(); }

void GUIGameRoomLoader::Refresh() {
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (!network) return;
  network->FindInternetMatch();
  IsRefreshing = true;
  clear();
  StopAllCoroutines();
  StartCoroutine(Loading());
}

void GUIGameRoomLoader::Update() {
  const GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  if (IsRefreshing && network && network->MatchListResponse && !network->MatchListResponse->empty())
    IsRefreshing = false;
}

Routine GUIGameRoomLoader::Loading() {
  timeTemp = now();
  while (IsRefreshing && now() <= timeTemp + TimeOut) co_await EndOfFrame{};
  timeTemp = now();
  Draw();
}

void GUIGameRoomLoader::clear() {
  if (UIRect* list = Canvas.get()) ClearRows(*list, RoomTemplate.get());
}

void GUIGameRoomLoader::Draw() {
  const GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  UIRect* list = Canvas.get();
  SceneObject* templ = RoomTemplate.get();
  const UIRect* shape = templ ? templ->GetComponent<UIRect>() : nullptr;
  if (!network || !list || !shape || !network->MatchListResponse) return;
  const std::vector<MatchInfo>& matches = *network->MatchListResponse;
  const auto rooms = RebuildRows(*list, *templ, matches.size(), [&](SceneObject& entry, size_t i) {
    if (auto* rect = entry.GetComponent<UIRect>()) rect->SetWidth(list->width());
    if (auto* room = entry.GetComponent<GUIGameRoom>()) room->Show(matches[i]);
  });
  StackRows(*list, rooms, shape->height());
}

}  // namespace norvo
