#pragma once
// The timed offer of a free weapon: after some play, and then at a period, a dialog offers a
// weapon for a rewarded advertisement. The weapon is not this machine's to make: once the
// advertisement is watched, the player's machine asks the server, which picks one of its own
// offer's items, at most once per offer period and not before the first offer was due, and
// spawns it at the level's "CubePoint" for every peer.
#include <map>
#include <vector>

#include "platform/engine/component.h"
#include "platform/math/vector.h"
#include "platform/net/messages.h"

namespace norvo {

class ItemData;
class NetworkConnection;

class TimeAd : public Component {
 public:
  // Client -> server: the advertisement of an open offer was watched. The body is empty: the
  // server decides what is given and where.
  static constexpr MsgType MsgFreeWeapon = 50;

  Vec3 Offset{0, 0.1f, 0};           // no operation reads it
  std::vector<Ref<ItemData>> Itemlist;  // the weapons an offer may give
  Ref<ItemData> itemPick;            // the last one given
  bool StartCount = true;            // counting towards the next offer
  float timer = 0;                   // seconds since the offer last opened or closed
  int CountNum = 35;                 // seconds between offers
  Ref<SceneObject> Popup;            // the offer's dialog
  int startTimer = 120;              // seconds of play before the first offer
  float startTime = 0;               // seconds counted since counting began

  // The first offer of a world.
  static TimeAd* Instance(World& world);

  void Awake() override;
  void Update() override;

  void closeUI();
  void Click();
  // Runs when the host reports the advertisement watched: asks the server for the weapon.
  void Spawn();

  // Server: gives `connection` a weapon if its offer allows one now; what was spawned, or none.
  SceneObject* Grant(NetworkConnection& connection);

 private:
  void open();
  void listenToClients();
  struct Claims {
    double since = 0;            // server real time the connection was first heard of
    double lastGrant = -1e300;   // server real time of its last weapon
  };
  PerInstance<std::map<int, Claims>> claims_;  // by connection id
};

}  // namespace norvo
