#pragma once
// The root component of a networked object: its network id, where it comes from (a spawnable
// template, by template id, or a place in a loaded scene, by scene id), who owns it and what
// this machine is to it. Its networked components are the NetworkBehaviours on the same
// object, in component order; their index in that list is what calls and state blocks name.
//
// Objects placed in a scene get their scene id from the load (the same order on every machine).
// A client keeps them inactive until the server's spawn message arrives.
#include <cstdint>
#include <vector>

#include "platform/engine/component.h"
#include "platform/net/wire.h"

namespace norvo {

class NetworkBehaviour;
class NetworkConnection;
struct NetCallInfo;
class NetworkPeer;

// Stable 32-bit id of a template path, the same on every machine (FNV-1a over the path bytes).
uint32_t TemplateIdOf(std::string_view templatePath);

class NetworkIdentity : public Component {
 public:
  bool serverOnly = false;  // never sent to clients (from data)

  NetId netId() const { return state_->netId; }
  uint32_t templateId() const { return state_->templateId; }
  uint32_t sceneId() const { return state_->sceneId; }
  bool isServer() const { return state_->isServer; }
  bool isClient() const { return state_->isClient; }
  bool hasAuthority() const { return state_->hasAuthority; }
  bool isLocalPlayer() const { return state_->isLocalPlayer; }
  int playerControllerId() const { return state_->playerControllerId; }
  // Server side: the connection of the client that owns the object; nullptr when unowned.
  NetworkConnection* connectionToClient() const { return state_->owner; }
  // Client side: the connection to the server it came from.
  NetworkConnection* connectionToServer() const { return state_->server; }

  const std::vector<NetworkBehaviour*>& behaviours() const;
  NetworkBehaviour* behaviour(uint32_t index) const;

  // The calls of the object's networked components numbered in component order: what a call
  // message names. callAt gives {nullptr, nullptr} for a slot the object does not have.
  struct Call {
    NetworkBehaviour* behaviour = nullptr;
    const NetCallInfo* info = nullptr;
  };
  uint32_t callSlot(const NetworkBehaviour& behaviour, const NetCallInfo& call) const;
  Call callAt(uint32_t slot) const;

  void Awake() override;
  void OnDestroy() override;

 private:
  // The networked components of the object keep the identity they found; a new one makes them
  // look again.
  void forgetInBehaviours();

  friend class NetworkPeer;
  struct State {
    NetId netId = 0;
    uint32_t templateId = 0;
    uint32_t sceneId = 0;
    bool isServer = false;
    bool isClient = false;
    bool hasAuthority = false;
    bool isLocalPlayer = false;
    bool startedServer = false;
    bool startedClient = false;
    bool destroyed = false;  // OnNetworkDestroy has run
    int playerControllerId = -1;
    NetworkConnection* owner = nullptr;
    NetworkConnection* server = nullptr;
    NetworkPeer* peer = nullptr;
    mutable std::vector<NetworkBehaviour*> behaviours;
    mutable bool behavioursKnown = false;
  };
  PerInstance<State> state_;
};

}  // namespace norvo
