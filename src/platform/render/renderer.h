#pragma once
// What draws: renderers of primitive meshes, a height-field terrain and lines, each with a
// simple lit material (a colour, optionally a texture), and the directional light. A renderer is
// drawn while it is enabled on an active object, so switching its component off hides it. They
// all load from scene data headless too, where nothing is drawn.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/component.h"
#include "platform/engine/data.h"
#include "platform/math/color.h"
#include "platform/math/vector.h"

namespace norvo {

class World;

struct Material {
  Color color = Color::white();
  AssetName<kTextureAsset> texture;  // <data>/textures/<texture>.png; "" = none
  Vec2 tiling{1, 1};     // texture repeats across the surface
  bool unlit = false;    // full colour, no light, no fog
};

class Renderer : public Component {
 public:
  Material material;
};

enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Plane };

// A primitive of unit size around the object's origin, sized by the object's scale: box 1×1×1,
// sphere of diameter 1, capsule and cylinder 2 high and 1 across (along Y), plane 10×10 facing up.
class MeshRenderer : public Renderer {
 public:
  PrimitiveMesh mesh = PrimitiveMesh::Box;
};

// Heights sampled on a regular grid, as fractions (0..1) of the terrain's height.
struct HeightGrid {
  int samplesX = 0, samplesZ = 0;
  std::vector<float> heights;  // row by row along +Z: heights[z * samplesX + x]
  float at(int x, int z) const { return heights[static_cast<size_t>(z) * samplesX + x]; }
};

// A terrain whose corner is the object's position, `size.x` by `size.z` wide and up to `size.y`
// high. Heights come from a grey-scale image, <data>/terrain/<heightmap>.png (white is full
// height), or from code.
class TerrainRenderer : public Renderer {
 public:
  AssetName<kHeightMapAsset> heightmap;  // "" = flat until code sets heights
  Vec3 size{100, 10, 100};

  const HeightGrid& heights();  // loads the height map on first use (one error line if it cannot)
  void SetHeights(HeightGrid grid);
  uint64_t revision() const { return revision_; }  // grows with each change of the heights
  // World height of the surface above or below the point (bilinear); the object's own height when
  // the point is outside.
  float SampleHeight(Vec3 worldPosition);

 private:
  // Copies keep the heights, code-made ones included.
  HeightGrid grid_;
  std::string loaded_;  // heightmap the grid was read from
  uint64_t revision_ = 0;
};

// A polyline through `positions` (world space, or the object's space when `useWorldSpace` is off).
class LineRenderer : public Renderer {
 public:
  std::vector<Vec3> positions;
  bool useWorldSpace = true;
  bool loop = false;    // joins the last point back to the first
  float width = 0.1f;   // drawn one pixel wide for now

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count) { positions.resize(static_cast<size_t>(count < 0 ? 0 : count)); }
  void SetPosition(int index, Vec3 position);
};

// The sun: light along the object's forward, in `color` times `intensity`. The first enabled one
// lights the scene.
class Light : public Component {
 public:
  Color color = Color::white();
  float intensity = 1;
};

}  // namespace norvo
