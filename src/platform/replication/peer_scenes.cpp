// NetworkPeer's scene changes, and the networked objects that come with a loaded scene.
#include "platform/replication/network_peer.h"

#include <algorithm>

#include "platform/engine/scene_manager.h"
#include "platform/net/net_call_hash.h"
#include "platform/replication/network_identity.h"

namespace norvo {

void NetworkPeer::ServerChangeScene(const std::string& sceneName) {
  if (!serverActive_) {
    world().log().Error("Only a running server changes the scene of the game");
    return;
  }
  if (sceneName.empty() || sceneName.size() > kMaxSceneNameBytes) {
    world().log().Error("\"" + sceneName + "\" is not a scene name");
    return;
  }
  // Readiness is dropped before the message goes out, so SendToReady and the state updates skip a
  // client until it readies again.
  for (NetworkConnection* conn : connections()) conn->isReady = false;
  networkScene_ = sceneName;
  // Raised before LoadScene because sceneLoaded tests it to decide whether OnServerSceneChanged is
  // due. A load that is refused lowers it again.
  changingScene_ = true;
  SceneChangeMsg{sceneName}.Write(messageWriter_);
  for (NetworkConnection* conn : connections()) sendEnvelope(*conn, messageWriter_.data(), kReliableChannel);
  if (!world().scenes().LoadScene(sceneName)) changingScene_ = false;
}

// What a client hears first on connecting; it readies once it has that scene loaded.
void NetworkPeer::sendNetworkScene(NetworkConnection& conn) {
  SceneChangeMsg{networkScene_}.Write(messageWriter_);
  sendEnvelope(conn, messageWriter_.data(), kReliableChannel);
}

void NetworkPeer::onSceneChange(NetworkConnection& conn, NetReader& r) {
  SceneChangeMsg m;
  if (!SceneChangeMsg::Read(r, m)) return refuse(conn, "malformed SceneChange", false);
  conn.isReady = false;
  if (conn.isLocal()) {
    // The server has loaded it in this very world.
    events().OnClientSceneChanged(conn);
    return;
  }
  // The first SceneChange may name the scene the client already has active, and then nothing is
  // loaded. With "Arena" active, a first "Arena" goes straight to clientSceneReady, while a second
  // "Arena" loads the scene afresh.
  const bool first = !sceneChangeSeen_;
  sceneChangeSeen_ = true;
  if (first && pendingScene_.empty() && world().scenes().activeSceneName() == m.scene) {
    clientSceneReady();
    return;
  }
  // Set before the load starts, since sceneLoaded compares the loaded scene's name with it.
  pendingScene_ = m.scene;
  if (!world().scenes().LoadScene(m.scene)) {
    world().log().Error("The server's scene \"" + m.scene + "\" cannot be loaded");
    pendingScene_.clear();
  }
}

// Switches off scene objects that have no net id, so a client does not run objects the server has
// not spawned.
void NetworkPeer::prepareSceneObjects() {
  for (auto& [sceneId, ref] : sceneObjects_)
    if (NetworkIdentity* id = ref.get(); id && !id->netId()) id->object().SetActive(false);
}

void NetworkPeer::clientSceneReady() {
  prepareSceneObjects();
  if (toServer_) events().OnClientSceneChanged(*toServer_);
}

void NetworkPeer::assignSceneIds(const Scene& scene) {
  uint32_t index = 0;
  for (SceneObject* root : scene.rootObjects())
    for (NetworkIdentity* id : root->GetComponentsInChildren<NetworkIdentity>(true)) {
      // Identities skipped below are counted too, so an id depends on scene name and position
      // alone: the third identity of "Arena" hashes "Arena#3" on server and client alike.
      ++index;
      if (id->netId() || id->sceneId()) continue;
      uint32_t sceneId = NetCallHash(scene.name() + "#" + std::to_string(index));
      // Zero means "no scene id" in the tests on sceneId, so a hash of 0 becomes 1.
      if (!sceneId) sceneId = 1;
      // An entry whose object is gone may be overwritten. A live one keeps the id, and the later
      // object stays without one.
      if (auto it = sceneObjects_.find(sceneId); it != sceneObjects_.end() && it->second) {
        world().log().Error("Scene objects \"" + it->second->object().name + "\" and \"" + id->object().name +
                            "\" have the same scene id");
        continue;
      }
      id->state_->sceneId = sceneId;
      sceneObjects_[sceneId] = Ref<NetworkIdentity>(id);
    }
  std::erase_if(sceneObjects_, [](const auto& entry) { return !entry.second; });
}

void NetworkPeer::sceneLoaded(const Scene& scene) {
  // Ids come first, as the spawning and preparing steps below walk the map filled here.
  assignSceneIds(scene);
  if (serverActive_) {
    spawnSceneObjects();
    if (changingScene_ && scene.name() == networkScene_) {
      changingScene_ = false;
      events().OnServerSceneChanged(scene.name());
    }
  }
  if (clientActive_ && !isHost()) {
    prepareSceneObjects();
    if (!pendingScene_.empty() && scene.name() == pendingScene_) {
      pendingScene_.clear();
      clientSceneReady();
    }
  }
}

void NetworkPeer::spawnSceneObjects() {
  // Gathering first keeps the behaviour callbacks run by Spawn from changing the map while it is
  // walked.
  std::vector<NetworkIdentity*> pending;
  for (auto& [sceneId, ref] : sceneObjects_)
    if (NetworkIdentity* id = ref.get(); id && !id->netId() && id->object().activeInHierarchy()) pending.push_back(id);
  // Load order, not id order: objects earlier in the scene spawn first on every client.
  std::sort(pending.begin(), pending.end(),
            [](NetworkIdentity* a, NetworkIdentity* b) { return a->object().instanceId() < b->object().instanceId(); });
  for (NetworkIdentity* id : pending) Spawn(&id->object());
}

}  // namespace norvo
