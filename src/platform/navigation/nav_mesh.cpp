// Nav-mesh building (Recast, tile by tile) and path queries (Detour).
#include <Recast.h>
#include <DetourNavMeshBuilder.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/math/matrix.h"
#include "platform/navigation/nav_local.h"

namespace norvo::nav {

namespace {

// Room for the polygons of one path in FindPath; a longer path is cut here and reported as
// partial.
constexpr int kMaxPathPolys = 2048;
constexpr int kMaxCorners = 256;
// Nodes one search may open; a search that runs out yields the best path found so far.
constexpr int kQueryNodes = 4096;
// Detour's tiles hold at most six vertices a polygon, so a larger number would make tile creation
// fail.
constexpr int kVertsPerPoly = 6;

// Ties each Recast type to its own free function at compile time, so the many early returns in
// BuildTile release whatever was built up to then.
template <class T, void (*Free)(T*)>
struct RcDeleter {
  void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, RcDeleter<rcHeightfield, rcFreeHeightField>>;
using Compact = std::unique_ptr<rcCompactHeightfield, RcDeleter<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using Contours = std::unique_ptr<rcContourSet, RcDeleter<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, RcDeleter<rcPolyMesh, rcFreePolyMesh>>;
using PolyDetail = std::unique_ptr<rcPolyMeshDetail, RcDeleter<rcPolyMeshDetail, rcFreePolyMeshDetail>>;

// Smallest number of bits that can number v items: 1 gives 0, 5 gives 3, 8 gives 3. The shift
// limits v to 2^31; Build passes at most 65536.
int CeilLog2(unsigned v) {
  int bits = 0;
  while ((1u << bits) < v) ++bits;
  return bits;
}

// Converts world units to the cells Recast counts in. Build also calls it for the border size, so
// triangles are binned with the same border that BuildTile rasterizes.
rcConfig TileConfig(const NavBuildSettings& s) {
  rcConfig c{};
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  c.walkableSlopeAngle = s.agentMaxSlope;
  // Height and radius round up and climb rounds down, so rounding never makes the agent smaller or
  // more agile than asked. A radius of 0.5 with cells of 0.3 is 1.67 and becomes 2 cells.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  c.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  c.maxSimplificationError = s.maxEdgeError;
  // The settings give the side of a square in cells, Recast wants its area: 8 becomes 64.
  c.minRegionArea = static_cast<int>(s.minRegionSize * s.minRegionSize);
  c.mergeRegionArea = static_cast<int>(s.mergeRegionSize * s.mergeRegionSize);
  c.maxVertsPerPoly = kVertsPerPoly;
  c.tileSize = s.tileSize;
  c.borderSize = c.walkableRadius + 3;  // enough context for erosion at the tile's edge
  // The border lies on both sides: a tile of 64 with a border of 5 needs a grid of 74.
  c.width = c.height = c.tileSize + c.borderSize * 2;
  // Zero turns off height sampling inside polygons; sample distances under 0.9 cells are taken as
  // that.
  c.detailSampleDist = s.detailSampleDistance < 0.9f ? 0 : s.cellSize * s.detailSampleDistance;
  c.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;
  return c;
}

// One tile's Detour data, or null when nothing walkable lies in it.
struct TileData {
  // Allocated by Detour. It belongs to the caller until addTile succeeds, after which the nav mesh
  // frees it.
  unsigned char* data = nullptr;
  int size = 0;
};

// Runs Recast's pipeline for one tile: rasterize, filter, compact, erode, split into regions,
// trace contours, make polygons, then pack them for Detour. Each stage reads the result of the one
// before, so the order is fixed. A failed stage returns the same empty result as a tile with
// nothing to walk on, and Build skips both.
TileData BuildTile(rcContext& ctx, const NavBuildSettings& s, const NavGeometry& g, const std::vector<int>& tris,
                   int tx, int ty, const float* origin, float tileWorld) {
  if (tris.empty()) return {};
  rcConfig cfg = TileConfig(s);
  float border = cfg.borderSize * cfg.cs;
  // The grid reaches one border past the tile on each side, so erosion and regions near the edge
  // see the neighbour's geometry. Height spans the whole level because tiles divide only X and Z.
  cfg.bmin[0] = origin[0] + tx * tileWorld - border;
  cfg.bmin[1] = g.boundsMin().y;
  cfg.bmin[2] = origin[2] + ty * tileWorld - border;
  cfg.bmax[0] = origin[0] + (tx + 1) * tileWorld + border;
  cfg.bmax[1] = g.boundsMax().y;
  cfg.bmax[2] = origin[2] + (ty + 1) * tileWorld + border;

  const float* verts = g.vertices().data();
  int nverts = static_cast<int>(g.vertices().size() / 3);
  int ntris = static_cast<int>(tris.size() / 3);

  Heightfield solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return {};
  std::vector<unsigned char> areas(ntris, 0);
  // Marks triangles by slope from their normals, so winding matters: a floor wound to face down is
  // not walkable.
  rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris.data(), ntris, areas.data());
  if (!rcRasterizeTriangles(&ctx, verts, nverts, tris.data(), areas.data(), ntris, *solid, cfg.walkableClimb))
    return {};
  // The first filter can make spans walkable again, such as a kerb low enough to step on, so the
  // ledge filter must follow it.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  Compact chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) return {};
  // The compact form replaces the solid one, which is freed early to hold down peak memory.
  solid.reset();
  // Shrinks the walkable area by the agent's radius, so paths can treat the agent as a point and
  // still keep its body clear of walls.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf)) return {};
  // rcBuildRegions grows its regions from this distance field.
  if (!rcBuildDistanceField(&ctx, *chf)) return {};
  if (!rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return {};

  Contours cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) return {};
  if (cset->nconts == 0) return {};
  PolyMesh pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) return {};
  PolyDetail dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return {};
  if (pmesh->npolys == 0) return {};
  // The query filters accept polygons by flag, so one left at 0 would never be found or crossed.
  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams p{};
  p.verts = pmesh->verts;
  p.vertCount = pmesh->nverts;
  p.polys = pmesh->polys;
  p.polyAreas = pmesh->areas;
  p.polyFlags = pmesh->flags;
  p.polyCount = pmesh->npolys;
  p.nvp = pmesh->nvp;
  p.detailMeshes = dmesh->meshes;
  p.detailVerts = dmesh->verts;
  p.detailVertsCount = dmesh->nverts;
  p.detailTris = dmesh->tris;
  p.detailTriCount = dmesh->ntris;
  // Detour takes these in world units, unlike the cell counts given to Recast above.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = tx;
  p.tileY = ty;
  // The polygon mesh's bounds are those of the tile without its border; cfg's bounds include it
  // and would misplace the tile.
  rcVcopy(p.bmin, pmesh->bmin);
  rcVcopy(p.bmax, pmesh->bmax);
  p.cs = cfg.cs;
  p.ch = cfg.ch;
  p.buildBvTree = true;
  TileData out;
  // Copies everything into one block, so the Recast objects can go when this function returns.
  if (!dtCreateNavMeshData(&p, &out.data, &out.size)) return {};
  return out;
}

// Lets Build report and return null in one statement; error may be null when the caller wants no
// text.
std::unique_ptr<NavMesh> Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return nullptr;
}

// Ranges of the settings, and of the sizes in cells they make.
constexpr float kMaxAgentSize = 100;   // world units
constexpr float kMinCellSize = 0.01f;  // world units
constexpr float kMaxCellSize = 10;
constexpr int kMaxTileSize = 1024;     // cells
constexpr double kMaxRadiusCells = 255;
constexpr double kMaxHeightCells = 1023;
constexpr double kMaxTiles = 1 << 16;  // Detour's tile bits, see Build
constexpr double kMaxLevelHeightCells = 1 << 24;

// Words a range error, for example "cellSize 0 is outside 0.01 to 10".
std::string outside(const char* name, double value, double min, double max) {
  std::ostringstream out;
  out << name << " " << value << " is outside " << min << " to " << max;
  return out.str();
}

}  // namespace

// ---- geometry ----

int NavGeometry::AddVertex(Vec3 v) {
  // Vertices are stored as a flat run of floats, three to each, which Recast reads directly. Going
  // through here keeps the bounds in step, even for vertices that no triangle uses.
  vertices_.insert(vertices_.end(), {v.x, v.y, v.z});
  min_ = Min(min_, v);
  max_ = Max(max_, v);
  return static_cast<int>(vertices_.size() / 3 - 1);
}

void NavGeometry::AddTriangle(Vec3 a, Vec3 b, Vec3 c) {
  int ia = AddVertex(a), ib = AddVertex(b), ic = AddVertex(c);
  indices_.insert(indices_.end(), {ia, ib, ic});
}

void NavGeometry::AddMesh(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices, Vec3 position,
                          Quat rotation, Vec3 scale) {
  Mat4 m = Mat4::TRS(position, rotation, scale);
  // The mesh's indices count from its own first vertex, so they are shifted by the vertices
  // already stored.
  int base = static_cast<int>(vertices_.size() / 3);
  for (Vec3 v : vertices) AddVertex(m.MultiplyPoint3x4(v));
  size_t n = vertices.size();
  // A mirroring scale turns triangles over; keep their tops where they were.
  bool mirrored = scale.x * scale.y * scale.z < 0;
  // One or two indices left over at the end are ignored.
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    if (indices[i] >= n || indices[i + 1] >= n || indices[i + 2] >= n) continue;  // malformed: drop it
    int a = base + static_cast<int>(indices[i]);
    // An odd number of negative scale factors mirrors, so (0, 1, 2) is stored as (0, 2, 1). Two
    // negative factors amount to a rotation, and the order stays.
    int b = base + static_cast<int>(indices[mirrored ? i + 2 : i + 1]);
    int c = base + static_cast<int>(indices[mirrored ? i + 1 : i + 2]);
    indices_.insert(indices_.end(), {a, b, c});
  }
}

void NavGeometry::AddBox(Vec3 center, Vec3 size, Quat rotation) {
  Vec3 h = size * 0.5f;
  // Takes signs of -1 or 1 and scales them by the half size, turning the corner about the box's
  // centre before moving it.
  auto corner = [&](float sx, float sy, float sz) { return center + rotation * Vec3{sx * h.x, sy * h.y, sz * h.z}; };
  // Each face as a quad a-b-c-d, wound so that its top is the outside.
  const float faces[6][4][3] = {
      {{-1, 1, -1}, {-1, 1, 1}, {1, 1, 1}, {1, 1, -1}},      // +Y
      {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},  // -Y
      {{1, -1, -1}, {1, 1, -1}, {1, 1, 1}, {1, -1, 1}},      // +X
      {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},  // -X
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},      // +Z
      {{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}},  // -Z
  };
  for (const auto& f : faces) {
    Vec3 q[4];
    for (int i = 0; i < 4; ++i) q[i] = corner(f[i][0], f[i][1], f[i][2]);
    // Splits the quad along a-c, both halves keeping its winding. Corners are not shared, so a box
    // adds 36 vertices.
    AddTriangle(q[0], q[1], q[2]);
    AddTriangle(q[0], q[2], q[3]);
  }
}

void NavGeometry::AddHeightField(Vec3 origin, int samplesX, int samplesZ, float spacingX, float spacingZ,
                                 const std::vector<float>& heights) {
  // A grid needs two samples each way to form a cell, and a height count that doesn't match adds
  // nothing.
  if (samplesX < 2 || samplesZ < 2 || heights.size() != static_cast<size_t>(samplesX) * samplesZ) return;
  int base = static_cast<int>(vertices_.size() / 3);
  for (int j = 0; j < samplesZ; ++j)
    for (int i = 0; i < samplesX; ++i)
      AddVertex(origin + Vec3{i * spacingX, heights[static_cast<size_t>(j) * samplesX + i], j * spacingZ});
  for (int j = 0; j + 1 < samplesZ; ++j) {
    for (int i = 0; i + 1 < samplesX; ++i) {
      // Samples run along X first, so c is the next row in Z. With three samples in X the first
      // cell is a=0, b=1, c=3, d=4, giving triangles 0,3,4 and 0,4,1, which face up for positive
      // spacings.
      int a = base + j * samplesX + i, b = a + 1, c = a + samplesX, d = c + 1;
      indices_.insert(indices_.end(), {a, c, d, a, d, b});
    }
  }
}

// ---- mesh ----

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is complete, as unique_ptr needs to delete it.
NavMesh::~NavMesh() = default;

const NavBuildSettings& NavMesh::settings() const { return impl_->settings; }
int NavMesh::tileCount() const { return impl_->tiles; }
int NavMesh::polygonCount() const { return impl_->polygons; }

// Reports the first problem found, or nullopt when there is none. The plain ranges come first
// because they rule out a zero cell size, by which the later checks divide.
std::optional<SettingsProblem> CheckSettings(const NavBuildSettings& s) {
  const struct {
    const char* name;
    double value, min, max;
  } ranges[] = {{"agentRadius", s.agentRadius, 0, kMaxAgentSize},
                {"agentHeight", s.agentHeight, kMinCellSize, kMaxAgentSize},
                {"agentMaxClimb", s.agentMaxClimb, 0, kMaxAgentSize},
                {"agentMaxSlope", s.agentMaxSlope, 0, 90},
                {"cellSize", s.cellSize, kMinCellSize, kMaxCellSize},
                {"cellHeight", s.cellHeight, kMinCellSize, kMaxCellSize},
                {"tileSize", static_cast<double>(s.tileSize), 8, kMaxTileSize}};
  // The test is negated so that NaN, which fails both comparisons, is rejected.
  for (const auto& r : ranges)
    if (!(r.value >= r.min && r.value <= r.max)) return SettingsProblem{r.name, outside(r.name, r.value, r.min, r.max)};
  // Values fine on their own can be too many cells together: a radius of 3 with cells of 0.01
  // makes 300, over the limit of 255.
  if (s.agentRadius / s.cellSize > kMaxRadiusCells)
    return SettingsProblem{"agentRadius", "agentRadius / cellSize is more than " +
                                              std::to_string(static_cast<int>(kMaxRadiusCells)) + " cells"};
  for (const auto& [name, value] : {std::pair{"agentHeight", s.agentHeight}, {"agentMaxClimb", s.agentMaxClimb}})
    if (value / s.cellHeight > kMaxHeightCells)
      return SettingsProblem{name, std::string(name) + " / cellHeight is more than " +
                                       std::to_string(static_cast<int>(kMaxHeightCells)) + " cells"};
  return std::nullopt;
}

// Divides the level into square tiles in X and Z, gives each the triangles near it, builds them
// one by one and readies the path query. Returns null with a message in error on bad settings, a
// level beyond the limits or nothing walkable. A single tile that fails is left out without
// failing the build.
std::unique_ptr<NavMesh> NavMesh::Build(const NavGeometry& g, const NavBuildSettings& s, std::string* error) {
  if (g.empty()) return Fail(error, "nav-mesh: no geometry");
  if (auto problem = CheckSettings(s)) return Fail(error, "nav-mesh: " + problem->what);

  const float origin[3] = {g.boundsMin().x, g.boundsMin().y, g.boundsMin().z};
  const float tileWorld = s.tileSize * s.cellSize;
  // Counted in doubles: a level far larger than its tiles would overflow an int.
  const double tilesX = std::max(1.0, std::ceil((static_cast<double>(g.boundsMax().x) - origin[0]) / tileWorld));
  const double tilesZ = std::max(1.0, std::ceil((static_cast<double>(g.boundsMax().z) - origin[2]) / tileWorld));
  // Detour packs the tile and polygon numbers into 22 bits of a reference (the rest is salt).
  if (!(tilesX * tilesZ <= kMaxTiles)) return Fail(error, "nav-mesh: level too large for its tile size");
  // Recast counts the height in cells with ints (its spans then clamp it).
  if (!((static_cast<double>(g.boundsMax().y) - origin[1]) / s.cellHeight <= kMaxLevelHeightCells))
    return Fail(error, "nav-mesh: level too tall for its cell height");
  // Converted only after the limit check above, so neither the casts nor tw * th can overflow.
  const int tw = static_cast<int>(tilesX), th = static_cast<int>(tilesZ);
  const int tileBits = CeilLog2(static_cast<unsigned>(tw * th));
  // Tiles and polygons share the bits: 36 tiles take 6, leaving 16 for 65536 polygons a tile,
  // while 65536 tiles leave 6, or 64 polygons each. Larger tiles trade the one for the other.
  const int polyBits = 22 - tileBits;

  // Impl's destructor frees the mesh and the query, so the failing returns below need no cleanup.
  auto impl = std::make_unique<Impl>();
  impl->settings = s;
  impl->mesh = dtAllocNavMesh();
  impl->query = dtAllocNavMeshQuery();
  dtNavMeshParams params{};
  std::copy(origin, origin + 3, params.orig);
  params.tileWidth = params.tileHeight = tileWorld;
  params.maxTiles = 1 << tileBits;
  params.maxPolys = 1 << polyBits;
  if (!impl->mesh || !impl->query || dtStatusFailed(impl->mesh->init(&params)))
    return Fail(error, "nav-mesh: out of memory");

  // Hand each triangle to every tile its bounds (grown by the tile border) touch.
  const float border = TileConfig(s).borderSize * s.cellSize;
  std::vector<std::vector<int>> bins(static_cast<size_t>(tw) * th);
  const std::vector<float>& v = g.vertices();
  const std::vector<int>& idx = g.indices();
  for (size_t t = 0; t + 2 < idx.size(); t += 3) {
    float x0 = v[idx[t] * 3], x1 = x0, z0 = v[idx[t] * 3 + 2], z1 = z0;
    for (int k = 1; k < 3; ++k) {
      x0 = std::min(x0, v[idx[t + k] * 3]), x1 = std::max(x1, v[idx[t + k] * 3]);
      z0 = std::min(z0, v[idx[t + k] * 3 + 2]), z1 = std::max(z1, v[idx[t + k] * 3 + 2]);
    }
    // Clamping matters at the rim: a triangle at the level's lower edge less the border falls in
    // tile -1, and one at the upper edge can fall in tile tw; both go to the outermost tile.
    int ax = std::clamp(static_cast<int>(std::floor((x0 - border - origin[0]) / tileWorld)), 0, tw - 1);
    int bx = std::clamp(static_cast<int>(std::floor((x1 + border - origin[0]) / tileWorld)), 0, tw - 1);
    int az = std::clamp(static_cast<int>(std::floor((z0 - border - origin[2]) / tileWorld)), 0, th - 1);
    int bz = std::clamp(static_cast<int>(std::floor((z1 + border - origin[2]) / tileWorld)), 0, th - 1);
    for (int z = az; z <= bz; ++z)
      for (int x = ax; x <= bx; ++x) {
        // Holds vertex indices in threes, ready for Recast. A triangle near a tile edge is put in
        // several bins on purpose, as each tile must see past its own edge.
        std::vector<int>& bin = bins[static_cast<size_t>(z) * tw + x];
        bin.insert(bin.end(), {idx[t], idx[t + 1], idx[t + 2]});
      }
  }

  // False turns off Recast's logging and timers.
  rcContext ctx(false);
  for (int ty = 0; ty < th; ++ty) {
    for (int tx = 0; tx < tw; ++tx) {
      TileData tile = BuildTile(ctx, s, g, bins[static_cast<size_t>(ty) * tw + tx], tx, ty, origin, tileWorld);
      if (!tile.data) continue;
      // The flag hands the data to the mesh, but only on success; after a failure it is still ours
      // to free.
      if (dtStatusFailed(impl->mesh->addTile(tile.data, tile.size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(tile.data);
        continue;
      }
      ++impl->tiles;
    }
  }
  for (int i = 0; i < impl->mesh->getMaxTiles(); ++i) {
    // The cast selects the const overload of getTile, the one open to callers. Slots without a
    // tile have a null header.
    const dtMeshTile* tile = static_cast<const dtNavMesh*>(impl->mesh)->getTile(i);
    if (tile && tile->header) impl->polygons += tile->header->polyCount;
  }
  if (impl->polygons == 0) return Fail(error, "nav-mesh: nothing walkable");
  if (dtStatusFailed(impl->query->init(impl->mesh, kQueryNodes))) return Fail(error, "nav-mesh: out of memory");
  impl->filter.setIncludeFlags(kWalkableFlag);
  return std::unique_ptr<NavMesh>(new NavMesh(std::move(impl)));
}

// Finds the mesh point nearest to point. The search covers a box with maxDistance as its half
// size, not a sphere.
std::optional<Vec3> NavMesh::SamplePosition(Vec3 point, float maxDistance) const {
  const float extents[3] = {maxDistance, maxDistance, maxDistance};
  dtPolyRef ref = 0;
  float nearest[3];
  // The call can succeed without finding anything, so ref has to be tested as well as the status.
  if (dtStatusFailed(impl_->query->findNearestPoly(&point.x, extents, &impl_->filter, &ref, nearest)) || !ref)
    return std::nullopt;
  return Vec3{nearest[0], nearest[1], nearest[2]};
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls a straight
// path through that chain. The corners include the snapped start and end. On false, corners is
// empty.
bool NavMesh::FindPath(Vec3 start, Vec3 end, std::vector<Vec3>& corners, bool* partial) const {
  corners.clear();
  if (partial) *partial = false;
  Impl& m = *impl_;
  Vec3 e = m.QueryExtents();
  dtPolyRef startRef = 0, endRef = 0;
  float a[3], b[3];
  // The statuses are ignored because the references start at 0 and stay so when nothing lies
  // within the extents.
  m.query->findNearestPoly(&start.x, &e.x, &m.filter, &startRef, a);
  m.query->findNearestPoly(&end.x, &e.x, &m.filter, &endRef, b);
  if (!startRef || !endRef) return false;
  std::vector<dtPolyRef> polys(kMaxPathPolys);
  int npolys = 0;
  dtStatus st = m.query->findPath(startRef, endRef, a, b, &m.filter, polys.data(), &npolys, kMaxPathPolys);
  if (dtStatusFailed(st) || npolys == 0) return false;
  // When the end can't be reached, findPath still succeeds with a chain to the polygon nearest to
  // it.
  if (polys[npolys - 1] != endRef) {
    if (partial) *partial = true;
    // The end moves onto the last polygon reached, since the straight path must finish inside the
    // chain.
    m.query->closestPointOnPoly(polys[npolys - 1], b, b, nullptr);
  }
  std::vector<float> straight(kMaxCorners * 3);
  int n = 0;
  st = m.query->findStraightPath(a, b, polys.data(), npolys, straight.data(), nullptr, nullptr, &n, kMaxCorners);
  if (dtStatusFailed(st)) return false;
  corners.reserve(n);
  // n counts corners, while straight holds three floats for each.
  for (int i = 0; i < n; ++i) corners.push_back({straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]});
  return !corners.empty();
}

}  // namespace norvo::nav
