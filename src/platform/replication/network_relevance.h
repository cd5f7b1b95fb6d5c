#pragma once
// Who hears an object's frequent updates at full rate. The updates are an object's calls on the
// unreliable channel (a transform sent several times a second, which the game already expects to
// lose now and then). With rules given that set a radius, a limited object's updates go in full
// only to the connections that stand within the radius of it (horizontally) or always hear it;
// every other ready connection gets one of its updates every `farInterval` seconds, so a far
// object stays in its place on every machine, a second late. Spawns, destructions, state and
// reliable calls go to every ready connection as they always did, so an object that comes into
// range is already whole where it arrives. The host's own client shares the server's objects and
// hears everything.
//
// Distance is measured on the server's own transforms only: nothing a client sends names what
// it hears. What each connection hears is worked out once per refresh (the peer's send interval)
// through a grid of cells one radius wide, so a refresh costs the objects near each connection,
// not every pair.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/world.h"
#include "platform/math/vector.h"
#include "platform/net/wire.h"

namespace norvo {

class NetworkConnection;
class NetworkIdentity;

// Points sorted into square cells on the ground plane (x, z), for "which points lie within r of
// here" without looking at every point. Cells are `cell` wide; a query of a radius up to `cell`
// reads the 3×3 cells around its centre.
class RelevanceGrid {
 public:
  void Build(float cell, const std::vector<std::pair<NetId, Vec3>>& points);
  // Appends the ids of the points within `radius` (at most the cell size) of `centre`.
  void Near(Vec3 centre, float radius, std::vector<NetId>& out) const;

 private:
  int64_t keyOf(float x, float z) const;
  struct Entry {
    int64_t key;
    NetId id;
    float x, z;
  };
  float cell_ = 1;
  std::vector<Entry> entries_;  // sorted by cell
};

// What the game says about its objects and connections.
class RelevanceRules {
 public:
  virtual ~RelevanceRules() = default;
  // Metres around a connection it hears at full rate; 0 (or less): everything, everywhere.
  virtual float HearingRadius() const = 0;
  // The object is heard by distance; every other object is heard by everyone at full rate.
  virtual bool Limited(const NetworkIdentity& identity) const = 0;
  // Where the connection hears from, as the server holds it; none keeps the last place known
  // (a player between characters hears from where it was).
  virtual std::optional<Vec3> Viewpoint(const NetworkConnection& conn) const = 0;
  // Objects the connection hears at full rate wherever they are (appended to `out`).
  virtual void AlwaysHeard(const NetworkConnection& conn, std::vector<NetId>& out) const = 0;
};

// The world's relevance; its server's peer consults it on every frequent update it sends.
class NetworkRelevance : public WorldService {
 public:
  using WorldService::WorldService;
  float farInterval = 1.0f;  // seconds between the updates a far connection gets

  // The rules stay the caller's; nullptr (the default) turns relevance off.
  void SetRules(RelevanceRules* rules) { rules_ = rules; }
  RelevanceRules* rules() const { return rules_; }
  bool active() const { return rules_ && rules_->HearingRadius() > 0; }

  // Works out again what each connection hears, from the spawned objects' transforms now.
  void Refresh(const std::vector<NetworkConnection*>& connections, const std::vector<NetworkIdentity*>& objects);
  // The object's updates are limited by distance (as of the last refresh).
  bool Limits(NetId id) const { return active() && farSentAt_.count(id) != 0; }
  // Whether this update of a limited object is one that every connection gets; counts it as
  // sent to the far ones when it is.
  bool FarRound(NetId id, double now);
  bool HearsAtFullRate(const NetworkConnection& conn, NetId id) const;
  void Forget(const NetworkConnection& conn) { heard_.erase(&conn); }

 private:
  struct Heard {
    std::optional<Vec3> viewpoint;
    std::vector<NetId> full;  // sorted
  };
  RelevanceRules* rules_ = nullptr;
  RelevanceGrid grid_;
  std::unordered_map<const NetworkConnection*, Heard> heard_;
  std::unordered_map<NetId, double> farSentAt_;  // limited objects: when far connections last got one
  std::vector<std::pair<NetId, Vec3>> placed_;
};

}  // namespace norvo
