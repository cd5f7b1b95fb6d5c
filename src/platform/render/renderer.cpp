/*
 * Registers the renderers and the light with reflection and implements terrain heights. The height
 * grid has two sources, an image read on demand and code that hands one over; both store it in
 * grid_, note the heightmap name in loaded_ and raise revision_. Sampling goes through heights(),
 * so it triggers the image load when the name has changed.
 */
#include "platform/render/renderer.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/reflect.h"
#include "platform/engine/world.h"

namespace norvo {

NORVO_RECORD(Material) {
  record.fields<&Self::color, &Self::texture, &Self::tiling, &Self::unlit>();
}

NORVO_ENUM(PrimitiveMesh, {{"Box", PrimitiveMesh::Box},
                           {"Sphere", PrimitiveMesh::Sphere},
                           {"Capsule", PrimitiveMesh::Capsule},
                           {"Cylinder", PrimitiveMesh::Cylinder},
                           {"Plane", PrimitiveMesh::Plane}});

NORVO_COMPONENT(Renderer, Component) { type.abstract().fields<&Self::material>(); }
NORVO_COMPONENT(MeshRenderer, Renderer) { type.fields<&Self::mesh>(); }
NORVO_COMPONENT(TerrainRenderer, Renderer) {
  type.fields<&Self::heightmap, &Self::size>();
}
NORVO_COMPONENT(LineRenderer, Renderer) {
  type.fields<&Self::positions, &Self::useWorldSpace, &Self::loop, &Self::width>();
}
NORVO_COMPONENT(Light, Component) { type.fields<&Self::color, &Self::intensity>(); }

// ---- terrain -------------------------------------------------------------------------------

const HeightGrid& TerrainRenderer::heights() {
  // A changed name causes one load attempt. The name is noted before reading, so an unreadable
  // image logs once and leaves an empty grid instead of retrying on each call.
  if (loaded_ == heightmap) return grid_;
  loaded_ = heightmap;
  HeightGrid grid;
  if (!heightmap.empty()) {
    const std::string path = world().dataDir() + "/terrain/" + heightmap.name() + ".png";
    int w = 0, h = 0, channels = 0;
    stbi_us* pixels = IsSafeDataPath(heightmap) ? stbi_load_16(path.c_str(), &w, &h, &channels, 1) : nullptr;
    if (!pixels) {
      world().log().Error("Terrain height map \"" + heightmap.name() + "\": " + path + " cannot be read");
    } else {
      grid.samplesX = w;
      grid.samplesZ = h;
      grid.heights.resize(static_cast<size_t>(w) * h);
      // Image rows run top to bottom; the grid runs along +Z, so the image's top is the far edge.
      for (int z = 0; z < h; ++z)
        for (int x = 0; x < w; ++x)
          grid.heights[static_cast<size_t>(z) * w + x] = pixels[static_cast<size_t>(h - 1 - z) * w + x] / 65535.0f;
      stbi_image_free(pixels);
    }
  }
  grid_ = std::move(grid);
  ++revision_;
  return grid_;
}

void TerrainRenderer::SetHeights(HeightGrid grid) {
  // at() indexes without a check, so the counts must agree; a rejected grid leaves the old one in
  // place.
  if (grid.samplesX < 0 || grid.samplesZ < 0 ||
      grid.heights.size() != static_cast<size_t>(grid.samplesX) * static_cast<size_t>(grid.samplesZ)) {
    world().log().Error("TerrainRenderer.SetHeights: the grid's size does not match its heights");
    return;
  }
  // Marks the current name as loaded, so the next heights() call doesn't replace this grid with
  // the image.
  loaded_ = heightmap;
  grid_ = std::move(grid);
  ++revision_;
}

float TerrainRenderer::SampleHeight(Vec3 p) {
  const HeightGrid& g = heights();
  const Vec3 origin = transform().position();
  if (g.samplesX < 2 || g.samplesZ < 2) return origin.y;
  // Position in sample units: with 3 samples over a size.x of 100, a point 75 from the corner
  // gives 75 / 100 * 2 = 1.5, halfway between columns 1 and 2.
  const float fx = (p.x - origin.x) / size.x * (g.samplesX - 1);
  const float fz = (p.z - origin.z) / size.z * (g.samplesZ - 1);
  // Written as a negated test so that NaN, as from 0 / 0 with a zero size, also counts as outside.
  if (!(fx >= 0 && fz >= 0 && fx <= g.samplesX - 1 && fz <= g.samplesZ - 1)) return origin.y;
  // On the far edge fx equals samplesX - 1; capping the cell at samplesX - 2 keeps x0 + 1 inside
  // the grid and makes tx 1.
  const int x0 = std::min(static_cast<int>(fx), g.samplesX - 2);
  const int z0 = std::min(static_cast<int>(fz), g.samplesZ - 2);
  const float tx = fx - x0, tz = fz - z0;
  const float a = mathf::LerpUnclamped(g.at(x0, z0), g.at(x0 + 1, z0), tx);
  const float b = mathf::LerpUnclamped(g.at(x0, z0 + 1), g.at(x0 + 1, z0 + 1), tx);
  return origin.y + mathf::LerpUnclamped(a, b, tz) * size.y;
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
}

}  // namespace norvo
