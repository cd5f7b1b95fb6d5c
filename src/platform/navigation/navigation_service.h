#pragma once
// The navigation of one world: at every scene load it builds a nav-mesh from the static solid
// colliders of the loaded scenes (the build settings come from the scene's "navigation"
// settings), and each frame, after LateUpdate, it moves the crowd of NavMeshAgents and their
// objects.
#include <memory>
#include <vector>

#include "platform/engine/world.h"
#include "platform/navigation/nav_crowd.h"

namespace norvo {

class NavMeshAgent;

class NavigationService : public WorldService {
 public:
  explicit NavigationService(World& world);
  ~NavigationService() override;

  nav::NavBuildSettings settings;
  // Rebuilds from the static colliders now; false (with a warning in the log) when nothing
  // walkable came out, and the agents are then off any mesh.
  bool Build();
  const nav::NavMesh* mesh() const { return mesh_.get(); }
  nav::NavCrowd* crowd() { return crowd_.get(); }

  void lateFrame() override;
  void sceneLoaded(const Scene& scene) override;

  void Add(NavMeshAgent& a);
  void Remove(NavMeshAgent& a);

 private:
  std::unique_ptr<nav::NavMesh> mesh_;
  std::unique_ptr<nav::NavCrowd> crowd_;
  std::vector<NavMeshAgent*> agents_;
};

}  // namespace norvo
