#pragma once
// One end of a link between the server and a client, as the game sees it: on the server one per
// client (the host's own client included, id 0, with no socket under it), on a client the one to
// its server. It carries the ready state, the connection's player objects and the handlers of
// the game's own message types (48 and up).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/ref.h"
#include "platform/net/messages.h"
#include "platform/net/transport.h"

namespace norvo {

class NetworkIdentity;
class NetworkPeer;
class NetworkConnection;

// A received message of the game's own type, its body still to be read.
struct NetworkMessage {
  MsgType type = 0;
  NetworkConnection& connection;
  NetReader& reader;
  uint8_t channel = kReliableChannel;
};

struct PlayerController {
  int controllerId = 0;
  Ref<NetworkIdentity> identity;
};

class NetworkConnection {
 public:
  using Handler = std::function<void(NetworkMessage&)>;

  NetworkConnection(NetworkPeer& peer, int connectionId, ConnectionId transportId, bool toServer, bool local)
      : connectionId(connectionId), peer_(peer), transportId_(transportId), toServer_(toServer), local_(local) {}
  NetworkConnection(const NetworkConnection&) = delete;
  NetworkConnection& operator=(const NetworkConnection&) = delete;

  NetworkPeer& peer() const { return peer_; }
  const int connectionId;        // 0 for the host's own client, else the transport's id
  bool isReady = false;          // the client has the current scene and takes world messages
  bool isConnected = false;
  std::string address;           // as given to connect (client side) or "" (server side)
  bool isLocal() const { return local_; }
  bool toServer() const { return toServer_; }  // client side: this is the connection to the server
  ConnectionId transportId() const { return transportId_; }

  const std::vector<PlayerController>& playerControllers() const { return players_; }
  // The player object of a controller; nullptr when none.
  NetworkIdentity* player(int controllerId = 0) const;

  // Handlers of the game's message types, per connection; registering a type again replaces
  // its handler. Types below 48 belong to the layer and are refused.
  bool RegisterHandler(MsgType type, Handler handler);
  void UnregisterHandler(MsgType type);
  const Handler* handler(MsgType type) const;

  // Sends a message of the game's own type; `body` writes its fields (none for an empty body).
  bool Send(MsgType type, const std::function<void(NetWriter&)>& body = {}, uint8_t channel = kReliableChannel);
  // Sends a whole envelope as it is.
  bool SendBytes(std::span<const uint8_t> envelope, uint8_t channel = kReliableChannel);
  // Closes the connection; both ends hear it.
  void Disconnect();

  // Bytes of the messages this connection sent and delivered (envelopes only).
  uint64_t bytesSent = 0, bytesReceived = 0;
  uint32_t messagesDropped = 0;  // malformed or refused messages received on it

 private:
  friend class NetworkPeer;
  NetworkPeer& peer_;
  ConnectionId transportId_;
  bool toServer_;
  bool local_;
  std::vector<PlayerController> players_;
  std::map<MsgType, Handler> handlers_;
  std::set<NetId> visible_;  // server side: objects this client has been sent and not told gone
  double readyDue_ = 0;      // server side: when it is dropped unless a Ready came first (0: one came)
};

}  // namespace norvo
