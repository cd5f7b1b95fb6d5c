#pragma once
// The level's rule of which characters a player hears at full rate, from the level's scene data:
// those within `Radius` metres of its own character as the server holds it, always its own, those
// riding in its vehicle, and every player that hit it in the last `ShooterSeconds`; every other
// character once a second. A radius of 0, or a level without this component, hears every
// character at full rate (a small level needs nothing else).
#include <optional>

#include "platform/engine/component.h"
#include "platform/replication/network_relevance.h"

namespace norvo {

class CharacterRelevance : public Component, public RelevanceRules {
 public:
  float Radius = 0;            // metres
  float ShooterSeconds = 10;   // how long a player that hit a character is heard by its player

  void OnEnable() override;
  void OnDisable() override;

  float HearingRadius() const override { return Radius; }
  bool Limited(const NetworkIdentity& identity) const override;
  std::optional<Vec3> Viewpoint(const NetworkConnection& conn) const override;
  void AlwaysHeard(const NetworkConnection& conn, std::vector<NetId>& out) const override;
};

}  // namespace norvo
