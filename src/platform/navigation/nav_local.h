#pragma once
// The Detour side of NavMesh, shared with the crowd. Not for game code.
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/navigation/nav_mesh.h"

namespace norvo::nav {

// Every polygon we build carries this flag; the default query filter needs a non-zero one.
inline constexpr unsigned short kWalkableFlag = 1;

struct NavMesh::Impl {
  NavBuildSettings settings;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter filter;
  int tiles = 0;
  int polygons = 0;

  ~Impl() {
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }
  // How far from the mesh an end of a query may lie.
  Vec3 QueryExtents() const {
    return {std::max(2.0f, settings.agentRadius * 4), std::max(4.0f, settings.agentHeight * 2),
            std::max(2.0f, settings.agentRadius * 4)};
  }
};

}  // namespace norvo::nav
