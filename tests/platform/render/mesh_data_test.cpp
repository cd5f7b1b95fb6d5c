// Primitive and terrain meshes: sizes, outward normals and a winding that agrees with them (the
// renderer skips back faces by winding).
#include <gtest/gtest.h>

#include "platform/render/mesh_data.h"

namespace norvo {
namespace {

// Checks generated meshes by measuring them, not by comparing stored vertices. The helper gathers
// the bounds of the vertex positions and matches them to the expected corners, then takes the
// index list three at a time and compares the cross product of two edges with the sum of the
// corner normals. Both tests pass their meshes through it and add what is special to their shape:
// radial normals for the sphere, exact grid positions and tilt for terrain.
void ExpectOutwardAndInBounds(const MeshData& m, Vec3 lo, Vec3 hi, const char* what) {
  ASSERT_FALSE(m.indices.empty()) << what;
  ASSERT_EQ(m.indices.size() % 3, 0u) << what;
  Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
  for (const auto& v : m.vertices) {
    min = Min(min, v.position);
    max = Max(max, v.position);
    EXPECT_NEAR(v.normal.magnitude(), 1, 1e-4f) << what;
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(min[i], lo[i], 1e-4f) << what << " axis " << i;
    EXPECT_NEAR(max[i], hi[i], 1e-4f) << what << " axis " << i;
  }
  int wrong = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    ASSERT_LT(m.indices[t + 2], m.vertices.size()) << what;
    const MeshVertex &a = m.vertices[m.indices[t]], &b = m.vertices[m.indices[t + 1]], &c = m.vertices[m.indices[t + 2]];
    const Vec3 face = Cross(b.position - a.position, c.position - a.position);
    if (face.magnitude() < 1e-7f) continue;  // a pole's sliver
    // Only the sign matters, so neither side is normalised. A right angle counts as wrong too, and
    // the count gives one failure per mesh instead of one per triangle.
    wrong += Dot(face, a.normal + b.normal + c.normal) <= 0;
  }
  EXPECT_EQ(wrong, 0) << what << ": triangles wound against their normals";
}

TEST(MeshDataTest, PrimitivesHaveTheirSizeAndWindOutwards) {
  ExpectOutwardAndInBounds(MakePrimitiveMesh(PrimitiveMesh::Box), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, "box");
  ExpectOutwardAndInBounds(MakePrimitiveMesh(PrimitiveMesh::Sphere), {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f},
                           "sphere");
  ExpectOutwardAndInBounds(MakePrimitiveMesh(PrimitiveMesh::Capsule), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, "capsule");
  ExpectOutwardAndInBounds(MakePrimitiveMesh(PrimitiveMesh::Cylinder), {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f},
                           "cylinder");
  ExpectOutwardAndInBounds(MakePrimitiveMesh(PrimitiveMesh::Plane), {-5, 0, -5}, {5, 0, 5}, "plane");

  // Normals of round shapes point away from their axis or centre.
  for (const auto& v : MakePrimitiveMesh(PrimitiveMesh::Sphere).vertices)
    EXPECT_GT(Dot(v.normal, v.position), 0.49f * 0.99f);
}

TEST(MeshDataTest, TerrainFollowsItsHeightsAndFacesUp) {
  // Heights run along X first, so vertex 4 is column 1 of row 1: x = 20 / 2 = 10, y = 0.5 * 4 = 2,
  // z = 10.
  HeightGrid g{3, 2, {0, 0.5f, 1, 0, 0.5f, 1}};
  const MeshData m = MakeTerrainMesh(g, {20, 4, 10});
  ASSERT_EQ(m.vertices.size(), 6u);
  EXPECT_EQ(m.vertices[2].position, Vec3(20, 4, 0));
  EXPECT_EQ(m.vertices[4].position, Vec3(10, 2, 10));
  ExpectOutwardAndInBounds(m, {0, 0, 0}, {20, 4, 10}, "terrain");
  for (const auto& v : m.vertices) {
    EXPECT_GT(v.normal.y, 0);
    EXPECT_LT(v.normal.x, 0) << "rising towards +X tilts the surface back";
  }
  // Without heights the mesh still spans the full 8 by 6, but lies at y = 0 whatever the vertical
  // size.
  ExpectOutwardAndInBounds(MakeTerrainMesh({}, {8, 1, 6}), {0, 0, 0}, {8, 0, 6}, "flat terrain");
}

}  // namespace
}  // namespace norvo
