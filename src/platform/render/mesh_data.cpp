/*
 * Builds vertex and index lists for the primitive shapes and for terrain from a height grid. The
 * helpers append to a mesh and offset their indices by the vertices already there, so one shape
 * can be put together from several calls. Round shapes start as a profile of points listed from
 * top to bottom, partly filled by cap, which revolve turns about Y into rings joined by triangles;
 * disc closes the cylinder's ends. Triangles are wound to match the outward normals, so a new
 * shape must keep the same order of corners.
 */
#include "platform/render/mesh_data.h"

#include <algorithm>
#include <cmath>

namespace norvo {

namespace {

constexpr int kSegments = 24;  // around a sphere, capsule or cylinder
// Must stay even, since cap gives each half of the sphere kRings / 2 steps.
constexpr int kRings = 12;     // from pole to pole of a sphere

// The corners go origin, du, du + dv, dv, so du × dv must point along the normal for the winding
// to fit. Vertices are not shared between quads, which keeps edges hard: a box's second face
// starts at base 4 and uses 4, 5, 6 and 4, 6, 7.
void quad(MeshData& m, Vec3 origin, Vec3 du, Vec3 dv, Vec3 normal) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + du, normal, {1, 0}});
  m.vertices.push_back({origin + du + dv, normal, {1, 1}});
  m.vertices.push_back({origin + dv, normal, {0, 1}});
  m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

MeshData box() {
  MeshData m;
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  for (int a = 0; a < 3; ++a)
    for (float side : {-1.0f, 1.0f}) {
      const Vec3 n = axes[a] * side;
      // u changes sign together with n, so opposite faces keep the same winding as seen from
      // outside.
      const Vec3 u = axes[(a + 1) % 3] * side;
      const Vec3 v = axes[(a + 2) % 3];
      quad(m, n * 0.5f - u * 0.5f - v * 0.5f, u, v, n);
    }
  return m;
}

// A surface of revolution about Y through the profile points (radius, height, normal's radial and
// vertical parts), each ring carrying kSegments + 1 vertices so the texture seam closes.
struct ProfilePoint {
  float radius, y, nr, ny, v;
};

// The profile must run downwards; listed upwards, the triangles would face inwards. At a pole the
// radius is 0, so a ring's 25 vertices coincide and one triangle of each pair there has no area.
void revolve(MeshData& m, const std::vector<ProfilePoint>& profile) {
  const uint32_t base = static_cast<uint32_t>(m.vertices.size());
  for (const auto& p : profile)
    for (int s = 0; s <= kSegments; ++s) {
      const float a = 2 * mathf::Pi * s / kSegments;
      const float c = std::cos(a), sn = std::sin(a);
      m.vertices.push_back({{p.radius * c, p.y, p.radius * sn}, Vec3{p.nr * c, p.ny, p.nr * sn}.normalized(),
                            {static_cast<float>(s) / kSegments, p.v}});
    }
  const uint32_t ring = kSegments + 1;
  for (uint32_t r = 0; r + 1 < profile.size(); ++r)
    for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
      const uint32_t a = base + r * ring + s, b = a + ring;
      m.indices.insert(m.indices.end(), {a, a + 1, b, a + 1, b + 1, b});
    }
}

void disc(MeshData& m, float y, float normalY) {
  const uint32_t centre = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({{0, y, 0}, {0, normalY, 0}, {0.5f, 0.5f}});
  for (int s = 0; s <= kSegments; ++s) {
    const float a = 2 * mathf::Pi * s / kSegments;
    m.vertices.push_back({{0.5f * std::cos(a), y, 0.5f * std::sin(a)}, {0, normalY, 0},
                          {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}});
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(kSegments); ++s) {
    // Seen from one side the rim runs the other way than from the other, so the two rim corners
    // swap with the direction the disc faces.
    if (normalY > 0) m.indices.insert(m.indices.end(), {centre, centre + 2 + s, centre + 1 + s});
    else m.indices.insert(m.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
  }
}

// Half a sphere of radius 0.5 centred at `y`, the upper half when `up`.
void cap(std::vector<ProfilePoint>& profile, float y, bool up, float v0, float v1) {
  for (int r = 0; r <= kRings / 2; ++r) {
    const float t = static_cast<float>(r) / (kRings / 2);
    // For the upper half, t = 0.5 gives 45 degrees: radius and height above the centre are both
    // about 0.354.
    const float phi = up ? t * mathf::Pi / 2 : mathf::Pi / 2 + t * mathf::Pi / 2;  // from the top pole
    const float nr = std::sin(phi), ny = std::cos(phi);
    profile.push_back({0.5f * nr, y + 0.5f * ny, nr, ny, mathf::LerpUnclamped(v0, v1, t)});
  }
}

}  // namespace

MeshData MakePrimitiveMesh(PrimitiveMesh mesh) {
  MeshData m;
  switch (mesh) {
    case PrimitiveMesh::Box:
      return box();
    case PrimitiveMesh::Plane:
      // A 10 by 10 square centred on the origin; du runs along z so that du × dv points up.
      quad(m, {-5, 0, -5}, {0, 0, 10}, {10, 0, 0}, Vec3::up());
      return m;
    case PrimitiveMesh::Sphere: {
      std::vector<ProfilePoint> profile;
      cap(profile, 0, true, 1, 0.5f);
      // Both halves include the equator, so one copy is dropped, leaving 6 + 7 = 13 rings.
      profile.pop_back();
      cap(profile, 0, false, 0.5f, 0);
      revolve(m, profile);
      return m;
    }
    case PrimitiveMesh::Capsule: {
      std::vector<ProfilePoint> profile;
      // The two equators lie at 0.5 and -0.5, so both are kept and revolve joins them into the
      // straight side. The whole capsule reaches from -1 to 1.
      cap(profile, 0.5f, true, 1, 0.75f);
      cap(profile, -0.5f, false, 0.25f, 0);
      revolve(m, profile);
      return m;
    }
    case PrimitiveMesh::Cylinder:
      revolve(m, {{0.5f, 1, 1, 0, 1}, {0.5f, -1, 1, 0, 0}});
      // The discs bring their own rim vertices, since the side's normals point outwards and theirs
      // up or down.
      disc(m, 1, 1);
      disc(m, -1, -1);
      return m;
  }
  // A value outside the enum gives an empty mesh.
  return m;
}

MeshData MakeTerrainMesh(const HeightGrid& grid, Vec3 size) {
  MeshData m;
  // Fewer than two samples along an axis make no cell and would divide by zero below, so a flat
  // quad at height 0 stands in.
  if (grid.samplesX < 2 || grid.samplesZ < 2) {
    quad(m, {0, 0, 0}, {0, 0, size.z}, {size.x, 0, 0}, Vec3::up());
    return m;
  }
  const int nx = grid.samplesX, nz = grid.samplesZ;
  const float dx = size.x / (nx - 1), dz = size.z / (nz - 1);
  // Clamping lets the normals ask for neighbours beyond the border: at x = 0 the left neighbour is
  // the sample itself.
  auto h = [&](int x, int z) { return grid.at(std::clamp(x, 0, nx - 1), std::clamp(z, 0, nz - 1)) * size.y; };
  m.vertices.reserve(static_cast<size_t>(nx) * nz);
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      // Central differences give smooth shading across the cells.
      const Vec3 n = Vec3{(h(x - 1, z) - h(x + 1, z)) / (2 * dx), 1, (h(x, z - 1) - h(x, z + 1)) / (2 * dz)}.normalized();
      m.vertices.push_back({{x * dx, h(x, z), z * dz}, n,
                            {static_cast<float>(x) / (nx - 1), static_cast<float>(z) / (nz - 1)}});
    }
  m.indices.reserve(static_cast<size_t>(nx - 1) * (nz - 1) * 6);
  for (int z = 0; z + 1 < nz; ++z)
    for (int x = 0; x + 1 < nx; ++x) {
      // Vertices lie row by row along x. With nx = 5, the cell at x = 1, z = 2 has a = 11, b = 12,
      // c = 16 and d = 17; both triangles face up.
      const uint32_t a = static_cast<uint32_t>(z * nx + x), b = a + 1, c = a + static_cast<uint32_t>(nx), d = c + 1;
      m.indices.insert(m.indices.end(), {a, c, b, b, c, d});
    }
  return m;
}

}  // namespace norvo
