#pragma once
// Triangle meshes of the primitives and of terrains, on the CPU: what the renderer uploads. Unit
// sizes as MeshRenderer documents them; normals point outwards, and every triangle (a, b, c) has
// (b - a) x (c - a) pointing outwards too, which the renderer relies on to skip back faces.
#include <cstdint>
#include <vector>

#include "platform/render/renderer.h"

namespace norvo {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
  Vec2 uv;
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;  // three per triangle
};

MeshData MakePrimitiveMesh(PrimitiveMesh mesh);
// The terrain's surface in the object's space (corner at the origin); a flat quad for an empty grid.
MeshData MakeTerrainMesh(const HeightGrid& grid, Vec3 size);

}  // namespace norvo
