#include "ads/time_ad.h"

#include <string>

#include "ads/ad_empty.h"
#include "core/norvo.h"
#include "items/item_data.h"
#include "multiplayer/game_network.h"
#include "platform/engine/reflect.h"
#include "platform/engine/world.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_peer.h"

namespace norvo {

NORVO_COMPONENT(TimeAd, Component) {
  type.fields<&Self::Offset, &Self::Itemlist, &Self::StartCount, &Self::timer, &Self::CountNum, &Self::Popup,
              &Self::startTimer, &Self::startTime>()
      .nonNegative<&Self::CountNum>()
      .nonNegative<&Self::startTimer>()
      .methods<&Self::closeUI, &Self::Click, &Self::Spawn>();
}

TimeAd* TimeAd::Instance(World& world) {
  std::vector<TimeAd*> offers = world.FindObjectsOfType<TimeAd>(true);
  return offers.empty() ? nullptr : offers.front();
}

// Every peer knows the offer's weapons, whichever the server picks.
void TimeAd::Awake() {
  if (SceneObject* popup = Popup.get()) popup->SetActive(false);
  NetworkPeer& peer = world().service<NetworkPeer>();
  for (const Ref<ItemData>& item : Itemlist)
    if (ItemData* template_ = item.get()) peer.RegisterSpawnable(template_->object());
}

void TimeAd::Update() {
  listenToClients();
  if (!StartCount) return;
  startTime += world().time.deltaTime;
  timer += world().time.deltaTime;
  if (timer >= static_cast<float>(CountNum) && startTime > static_cast<float>(startTimer)) open();
}

void TimeAd::open() {
  world().log().Info("过了35秒自动打开奖励面板..");
  if (SceneObject* popup = Popup.get()) popup->SetActive(true);
  AdvertisingSystem::ADShowNative(world());
  StartCount = false;
  timer = 0;
}

void TimeAd::closeUI() {
  if (SceneObject* popup = Popup.get()) popup->SetActive(false);
  AdvertisingSystem::ADShowChaPing(world());
  StartCount = true;
  timer = 0;
}

void TimeAd::Click() {
  world().log().Info("5555555555555555");
  AdEmpty* facade = AdEmpty::Instance(world());
  if (!facade) {
    world().log().Warning("No advertising facade: the weapon offer cannot be taken");
    return;
  }
  Ref<TimeAd> self(this);
  facade->Btn_Yes([self] {
    if (TimeAd* offer = self.get()) offer->Spawn();
  });
}

void TimeAd::Spawn() {
  world().log().Error("生成计时随机武器!Spawn()方法调用...");
  const NetworkPeer* peer = world().findService<NetworkPeer>();
  NetworkConnection* server = peer ? peer->clientConnection() : nullptr;
  if (!server || !server->Send(MsgFreeWeapon)) world().log().Warning("Not connected: no weapon can be asked for");
}

// Handlers live per connection; a connection that has none is new to this offer.
void TimeAd::listenToClients() {
  NetworkPeer* peer = world().findService<NetworkPeer>();
  if (!peer || !peer->isServer()) return;
  for (NetworkConnection* connection : peer->connections()) {
    if (connection->handler(MsgFreeWeapon)) continue;
    (*claims_)[connection->connectionId] = {world().time.realtimeSinceStartup};
    Ref<TimeAd> self(this);
    connection->RegisterHandler(MsgFreeWeapon, [self](NetworkMessage& message) {
      if (TimeAd* offer = self.get()) offer->Grant(message.connection);
    });
  }
}

// The server's own clock decides: an offer is due no sooner than startTimer seconds after the
// player came, and the next no sooner than CountNum seconds after the last weapon. Its clock
// runs at least as fast as the counting on the player's machine, which stops while an offer is
// open, so an honest claim is never refused.
SceneObject* TimeAd::Grant(NetworkConnection& connection) {
  Logger& log = world().log();
  const std::string who = "connection " + std::to_string(connection.connectionId);
  const double now = world().time.realtimeSinceStartup;
  auto claim = claims_->find(connection.connectionId);
  if (claim == claims_->end()) claim = claims_->emplace(connection.connectionId, Claims{now}).first;
  Claims& c = claim->second;
  if (now - c.since < startTimer || now - c.lastGrant < CountNum) {
    log.Warning("A free weapon for " + who + " refused: no offer of it is due");
    return nullptr;
  }
  std::vector<ItemData*> items;
  for (const Ref<ItemData>& item : Itemlist)
    if (ItemData* template_ = item.get()) items.push_back(template_);
  GameNetwork* network = Norvo::Of(world()).gameNetwork.get();
  SceneObject* point = world().Find("CubePoint");
  if (items.empty() || !network || !point) {
    log.Warning("A free weapon for " + who + " cannot be given: no items, lobby manager or \"CubePoint\"");
    return nullptr;
  }
  ItemData& pick = *items[static_cast<size_t>(world().random.Range(0, static_cast<int>(items.size())))];
  itemPick = Ref<ItemData>(&pick);
  c.lastGrant = now;
  log.Info("A free weapon for " + who + ": " + pick.object().name);
  return network->RequestSpawnItem(pick.object(), pick.NumTag, pick.Quantity, point->transform().position(),
                                   Quat::identity());
}

}  // namespace norvo
