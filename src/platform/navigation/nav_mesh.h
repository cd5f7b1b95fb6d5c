#pragma once
// The walkable surface of a level, built with Recast from triangle soup and queried with
// Detour. Game code sees only our vectors; Recast and Detour stay behind this header.
//
// The mesh is always tiled: a level smaller than one tile is one tile, a large one is many, so
// a big terrain never needs one huge voxel grid. Building costs roughly the level's area over
// the cell size squared; queries cost the polygons they visit.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/math/quaternion.h"

namespace norvo::nav {

struct NavBuildSettings {
  float agentRadius = 0.5f;
  float agentHeight = 2.0f;
  float agentMaxClimb = 0.4f;   // highest ledge an agent steps up
  float agentMaxSlope = 45.0f;  // degrees
  float cellSize = 0.3f;        // horizontal voxel size
  float cellHeight = 0.2f;      // vertical voxel size
  int tileSize = 64;            // cells along a tile's side
  float minRegionSize = 8;      // cells: smaller islands are dropped
  float mergeRegionSize = 20;   // cells: smaller regions merge into neighbours
  float maxEdgeLength = 12;     // world units
  float maxEdgeError = 1.3f;    // cells
  float detailSampleDistance = 6;   // cells
  float detailSampleMaxError = 1;   // cell heights
};

// The first setting a build cannot take, and why; nullopt when they all fit. Sizes in cells stay
// small enough for Recast's grids and for int arithmetic.
struct SettingsProblem {
  const char* setting;  // its name in scene data ("cellSize")
  std::string what;     // names the setting too
};
std::optional<SettingsProblem> CheckSettings(const NavBuildSettings& settings);

// Triangle soup in world space. A triangle's top is the side Cross(b - a, c - a) points to:
// only triangles whose top faces up enough can be walked on; all of them block.
class NavGeometry {
 public:
  void AddTriangle(Vec3 a, Vec3 b, Vec3 c);
  // Vertices are turned by `rotation` and scaled by `scale`, then moved to `position`.
  void AddMesh(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices, Vec3 position = {},
               Quat rotation = {}, Vec3 scale = Vec3::one());
  void AddBox(Vec3 center, Vec3 size, Quat rotation = {});
  // Samples (i, j) at origin + (i * spacingX, heights[j * samplesX + i], j * spacingZ).
  void AddHeightField(Vec3 origin, int samplesX, int samplesZ, float spacingX, float spacingZ,
                      const std::vector<float>& heights);

  bool empty() const { return indices_.empty(); }
  size_t triangleCount() const { return indices_.size() / 3; }
  const std::vector<float>& vertices() const { return vertices_; }  // x, y, z per vertex
  const std::vector<int>& indices() const { return indices_; }
  Vec3 boundsMin() const { return min_; }
  Vec3 boundsMax() const { return max_; }

 private:
  int AddVertex(Vec3 v);
  std::vector<float> vertices_;
  std::vector<int> indices_;
  Vec3 min_{kBig, kBig, kBig}, max_{-kBig, -kBig, -kBig};
  static constexpr float kBig = 3.0e38f;
};

class NavMesh {
 public:
  // Null, with the reason in `error`, when nothing walkable came out or the input is unusable.
  static std::unique_ptr<NavMesh> Build(const NavGeometry& geometry, const NavBuildSettings& settings,
                                        std::string* error = nullptr);
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  const NavBuildSettings& settings() const;
  int tileCount() const;
  int polygonCount() const;

  // Nearest point of the mesh within `maxDistance` (measured per axis) of `point`.
  std::optional<Vec3> SamplePosition(Vec3 point, float maxDistance = 2.0f) const;
  // Corners of the straight path, start and end included. A goal that cannot be reached gives
  // the path to the nearest reachable point, with `partial` set. False when either end is off
  // the mesh.
  bool FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners, bool* partial = nullptr) const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  explicit NavMesh(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace norvo::nav
