#include "platform/replication/network_relevance.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/object.h"
#include "platform/replication/network_connection.h"
#include "platform/replication/network_identity.h"

namespace norvo {

namespace {
// A cell index that fits in 32 bits however far out a position lies.
int32_t CellIndex(float v, float cell) {
  const double i = std::floor(static_cast<double>(v) / cell);
  return static_cast<int32_t>(std::clamp(i, -2147483648.0, 2147483647.0));
}
int64_t Key(int32_t ix, int32_t iz) {
  return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(ix)) << 32 | static_cast<uint32_t>(iz));
}
}  // namespace

int64_t RelevanceGrid::keyOf(float x, float z) const { return Key(CellIndex(x, cell_), CellIndex(z, cell_)); }

void RelevanceGrid::Build(float cell, const std::vector<std::pair<NetId, Vec3>>& points) {
  cell_ = cell > 0 ? cell : 1;
  entries_.clear();
  entries_.reserve(points.size());
  for (const auto& [id, p] : points) entries_.push_back({keyOf(p.x, p.z), id, p.x, p.z});
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
}

void RelevanceGrid::Near(Vec3 centre, float radius, std::vector<NetId>& out) const {
  const int32_t cx = CellIndex(centre.x, cell_), cz = CellIndex(centre.z, cell_);
  const float r2 = radius * radius;
  auto byKey = [](const Entry& e, int64_t key) { return e.key < key; };
  for (int64_t dx = -1; dx <= 1; ++dx)
    for (int64_t dz = -1; dz <= 1; ++dz) {
      // Next to the last representable cell there is nothing further out to read.
      const int64_t ix = cx + dx, iz = cz + dz;
      if (ix < std::numeric_limits<int32_t>::min() || ix > std::numeric_limits<int32_t>::max() ||
          iz < std::numeric_limits<int32_t>::min() || iz > std::numeric_limits<int32_t>::max())
        continue;
      const int64_t key = Key(static_cast<int32_t>(ix), static_cast<int32_t>(iz));
      for (auto it = std::lower_bound(entries_.begin(), entries_.end(), key, byKey);
           it != entries_.end() && it->key == key; ++it) {
        const float ddx = it->x - centre.x, ddz = it->z - centre.z;
        if (ddx * ddx + ddz * ddz <= r2) out.push_back(it->id);
      }
    }
}

void NetworkRelevance::Refresh(const std::vector<NetworkConnection*>& connections,
                               const std::vector<NetworkIdentity*>& objects) {
  if (!active()) {
    heard_.clear();
    farSentAt_.clear();
    return;
  }
  placed_.clear();
  std::unordered_map<NetId, double> kept;
  for (NetworkIdentity* identity : objects) {
    if (!rules_->Limited(*identity)) continue;
    const NetId id = identity->netId();
    placed_.push_back({id, identity->transform().position()});
    auto before = farSentAt_.find(id);
    kept[id] = before == farSentAt_.end() ? -std::numeric_limits<double>::infinity() : before->second;
  }
  farSentAt_.swap(kept);
  const float radius = rules_->HearingRadius();
  grid_.Build(radius, placed_);
  for (NetworkConnection* conn : connections) {
    if (conn->isLocal()) continue;
    Heard& heard = heard_[conn];
    if (std::optional<Vec3> at = rules_->Viewpoint(*conn)) heard.viewpoint = at;
    heard.full.clear();
    if (heard.viewpoint) grid_.Near(*heard.viewpoint, radius, heard.full);
    rules_->AlwaysHeard(*conn, heard.full);
    std::sort(heard.full.begin(), heard.full.end());
    heard.full.erase(std::unique(heard.full.begin(), heard.full.end()), heard.full.end());
  }
}

bool NetworkRelevance::FarRound(NetId id, double now) {
  auto it = farSentAt_.find(id);
  if (it == farSentAt_.end()) return true;
  // A little slack so that updates sent every 0.2 s of frames reach far connections each second.
  if (now - it->second + 1e-6 < farInterval) return false;
  it->second = now;
  return true;
}

bool NetworkRelevance::HearsAtFullRate(const NetworkConnection& conn, NetId id) const {
  if (!Limits(id) || conn.isLocal()) return true;
  auto it = heard_.find(&conn);
  return it != heard_.end() && std::binary_search(it->second.full.begin(), it->second.full.end(), id);
}

}  // namespace norvo
