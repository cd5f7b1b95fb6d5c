#include "platform/net/messages.h"

namespace norvo {

bool ReadMessageType(NetReader& r, MsgType& type) {
  uint32_t t;
  // The range is checked before the cast, which would otherwise turn 65537 into 1, a Spawn.
  if (!r.ReadPackedUInt32(t) || t == 0 || t > 0xFFFF) return false;
  type = static_cast<MsgType>(t);
  return true;
}

void SpawnMsg::Write(NetWriter& w) const {
  BeginMessage(w, msgtype::Spawn);
  w.WriteNetId(netId);
  w.WriteBool(sceneObject);
  w.WritePackedUInt32(sourceId);
  w.WriteBool(owner);
  w.WriteVec3(position);
  w.WriteQuat(rotation);
  // Has to stay last, because Read() takes everything left in the message as the state.
  w.WriteBytes(state);
}

bool SpawnMsg::Read(NetReader& r, SpawnMsg& out) {
  SpawnMsg m;
  if (!(r.ReadNetId(m.netId) && r.ReadBool(m.sceneObject) && r.ReadPackedUInt32(m.sourceId) &&
        r.ReadBool(m.owner) && r.ReadVec3(m.position) && r.ReadQuat(m.rotation))) {
    return false;
  }
  if (m.netId == 0) return false;
  // The span owns nothing, so `state` is usable only while the bytes behind it live.
  m.state = r.ReadRest();
  out = m;
  return true;
}

void DestroyMsg::Write(NetWriter& w) const {
  BeginMessage(w, msgtype::Destroy);
  w.WriteNetId(netId);
}

bool DestroyMsg::Read(NetReader& r, DestroyMsg& out) {
  NetId id;
  if (!r.ReadNetId(id) || !r.Finished() || id == 0) return false;
  out.netId = id;
  return true;
}

void SyncVarsMsg::Write(NetWriter& w) const {
  BeginMessage(w, msgtype::SyncVars);
  w.WriteNetId(netId);
  w.WriteBytes(payload);
}

bool SyncVarsMsg::Read(NetReader& r, SyncVarsMsg& out) {
  NetId id;
  if (!r.ReadNetId(id) || id == 0) return false;
  out.netId = id;
  out.payload = r.ReadRest();
  return true;
}

void CallMsg::Write(NetWriter& w) const {
  BeginMessage(w, type);
  w.WriteNetId(netId);
  w.WritePackedUInt32(slot);
  w.WriteBytes(args);
}

bool CallMsg::Read(NetReader& r, MsgType type, CallMsg& out) {
  if (type != msgtype::Command && type != msgtype::Rpc && type != msgtype::TargetRpc) return false;
  CallMsg m;
  m.type = type;
  if (!(r.ReadNetId(m.netId) && r.ReadPackedUInt32(m.slot))) return false;
  if (m.netId == 0) return false;
  m.args = r.ReadRest();
  out = m;
  return true;
}

void SceneChangeMsg::Write(NetWriter& w) const {
  BeginMessage(w, msgtype::SceneChange);
  w.WriteString(scene, kMaxSceneNameBytes);
}

bool SceneChangeMsg::Read(NetReader& r, SceneChangeMsg& out) {
  std::string scene;
  if (!r.ReadString(scene, kMaxSceneNameBytes) || !r.Finished() || scene.empty()) return false;
  // Unlike the spans above, the string owns its text and outlives the message.
  out.scene = std::move(scene);
  return true;
}

void AuthorityMsg::Write(NetWriter& w) const {
  BeginMessage(w, msgtype::Authority);
  w.WriteNetId(netId);
  w.WriteBool(owner);
}

bool AuthorityMsg::Read(NetReader& r, AuthorityMsg& out) {
  AuthorityMsg m;
  if (!(r.ReadNetId(m.netId) && r.ReadBool(m.owner)) || !r.Finished() || m.netId == 0) return false;
  out = m;
  return true;
}

void PlayerMsg::Write(NetWriter& w) const {
  BeginMessage(w, type);
  w.WritePackedUInt32(controller);
}

bool PlayerMsg::Read(NetReader& r, MsgType type, PlayerMsg& out) {
  if (type != msgtype::AddPlayer && type != msgtype::RemovePlayer) return false;
  uint32_t controller;
  // Controller 0 is valid, unlike a net id of 0.
  if (!r.ReadPackedUInt32(controller) || !r.Finished()) return false;
  out.type = type;
  out.controller = controller;
  return true;
}

}  // namespace norvo
