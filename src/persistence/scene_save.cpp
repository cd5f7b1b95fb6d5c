#include "persistence/scene_save.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/norvo.h"
#include "items/item_manager.h"
#include "items/item_text.h"
#include "persistence/save_text.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"
#include "platform/replication/net_types.h"
#include "world/object_placing.h"

namespace norvo {

NORVO_NETWORK_COMPONENT(SceneSave, NetworkBehaviour) {
  type.fields<&Self::AutoSave, &Self::SaveInterval, &Self::ClearEveryplay>().nonNegative<&Self::SaveInterval>();
}

namespace {

// The entries of a stored list: every piece but the empty one after the last separator.
std::vector<std::string_view> Entries(const std::string& text, char separator) {
  std::vector<std::string_view> parts = SplitText(text, separator);
  if (!parts.empty() && parts.back().empty()) parts.pop_back();
  return parts;
}

std::string WriteRotationText(Quat q) {
  return WriteCoordinate(q.x) + "," + WriteCoordinate(q.y) + "," + WriteCoordinate(q.z) + "," + WriteCoordinate(q.w);
}

Quat ReadRotationText(std::string_view text) {
  const std::vector<std::string_view> parts = SplitText(text, ',');
  if (parts.size() < 4) return Quat::identity();
  const Quat q{ReadCoordinate(parts[0]), ReadCoordinate(parts[1]), ReadCoordinate(parts[2]), ReadCoordinate(parts[3])};
  const float length = std::sqrt(Dot(q, q));
  return std::isfinite(length) && length > 1e-6f ? q.normalized() : Quat::identity();
}

struct SceneKeys {
  std::string id, uid, pos, rot;
  explicit SceneKeys(const std::string& scene)
      : id(scene + "OBJID"), uid(scene + "OBJUID"), pos(scene + "OBJPOS"), rot(scene + "OBJROT") {}
};

}  // namespace

void SceneSave::Awake() { timeTemp = static_cast<float>(world().time.time); }

void SceneSave::OnStartServer() { *startPending_ = true; }

void SceneSave::OnStartClient() {
  if (!isServer()) *startPending_ = true;
}

void SceneSave::Update() {
  if (*startPending_) {
    *startPending_ = false;
    LevelIsLoaded();
  }
  const auto now = static_cast<float>(world().time.time);
  if (!isServer() || !AutoSave || !*loaded_ || !(now > timeTemp + SaveInterval)) return;
  SaveObjectPlacing();
  timeTemp = now;
}

void SceneSave::LevelIsLoaded() {
  if (ClearEveryplay) ClearObjectPlacing();
  else LoadObjectPlacing();
}

void SceneSave::SaveObjectPlacing() {
  if (!isServer()) return;
  std::string ids, uids, positions, rotations;
  for (const ObjectPlacing* placed : world().FindObjectsOfType<ObjectPlacing>()) {
    // A template's copy that was never spawned, or an object whose identity never came, is no
    // placement of this game.
    if (placed->netId() == 0 || placed->ItemID.empty() || placed->ItemUID.empty()) continue;
    ids += placed->ItemID + ",";
    uids += placed->ItemUID + ",";
    positions += WritePositionText(placed->transform().position()) + "|";
    rotations += WriteRotationText(placed->transform().rotation()) + "|";
  }
  const SceneKeys keys(world().scenes().activeSceneName());
  Preferences& prefs = world().prefs();
  prefs.SetString(keys.id, ids);
  prefs.SetString(keys.uid, uids);
  prefs.SetString(keys.pos, positions);
  prefs.SetString(keys.rot, rotations);
}

void SceneSave::LoadObjectPlacing() {
  ItemManager* items = Norvo::Of(world()).itemManager.get();
  if (!isServer() || !items) return;
  const std::string scene = world().scenes().activeSceneName();
  const SceneKeys keys(scene);
  const Preferences& prefs = world().prefs();
  const std::string idText = prefs.GetString(keys.id), uidText = prefs.GetString(keys.uid),
                    posText = prefs.GetString(keys.pos), rotText = prefs.GetString(keys.rot);
  const auto ids = Entries(idText, ','), uids = Entries(uidText, ','), positions = Entries(posText, '|'),
             rotations = Entries(rotText, '|');
  const size_t count = std::min({ids.size(), uids.size(), positions.size(), rotations.size()});
  if (count != ids.size() || count != uids.size() || count != positions.size() || count != rotations.size())
    world().log().Warning("The placed objects stored for " + scene + " have lists of different lengths (" +
                          std::to_string(ids.size()) + " IDs, " + std::to_string(uids.size()) + " identifiers, " +
                          std::to_string(positions.size()) + " positions, " + std::to_string(rotations.size()) +
                          " rotations): restoring the first " + std::to_string(count));
  int restored = 0;
  for (size_t i = 0; i < count; ++i) {
    if (ids[i].empty()) continue;
    const Vec3 position = ReadPositionText(positions[i]).value_or(Vec3{});
    if (items->DirectPlacingObject(std::string(ids[i]), std::string(uids[i]), position, ReadRotationText(rotations[i])))
      ++restored;
  }
  if (count > 0) world().log().Info("Restored " + std::to_string(restored) + " placed objects of " + scene);
  *loaded_ = true;
}

void SceneSave::ClearObjectPlacing() {
  const SceneKeys keys(world().scenes().activeSceneName());
  Preferences& prefs = world().prefs();
  prefs.SetString(keys.id, "");
  prefs.SetString(keys.pos, "");
  prefs.SetString(keys.rot, "");
  *loaded_ = true;
}

}  // namespace norvo
