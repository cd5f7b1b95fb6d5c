#pragma once
// Draws a world with OpenGL 3.3 core into an offscreen frame (so the last frame can be read
// back for screenshots): for each enabled camera by depth, the sky or a clear colour, every
// enabled renderer lit by the first light with the world's ambient light and fog, then the
// interface's ImGui draw lists on top. Needs a current GL context for its whole life.
#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

struct ImDrawData;

namespace norvo {

class World;
class Component;
struct MeshData;

// The interface's font atlas as RGBA pixels (rows from the top); `version` changes whenever the
// pixels do.
struct UiFontAtlas {
  const uint8_t* pixels = nullptr;
  int width = 0, height = 0;
  uint64_t version = 0;
  intptr_t textureId = 0;  // the ImTextureID value the draw lists use for it
};

class GlRenderer {
 public:
  GlRenderer(World& world);
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // False (with a log line) when the context cannot run the shaders.
  bool ok() const { return ok_; }

  // Draws the world into the offscreen frame of `width` × `height` pixels.
  void drawWorld(World& world, int width, int height);
  // Draws ImGui lists over the frame. `texture` turns the other texture ids of the lists into GL
  // textures (0 for none: drawn untextured).
  void drawUi(const ImDrawData& data, const UiFontAtlas& atlas, const std::function<unsigned(intptr_t)>& texture);
  // Copies the frame to the window's framebuffer.
  void blitToWindow(int width, int height);
  // The frame as RGBA rows, top row first.
  std::vector<uint8_t> readPixels(int& width, int& height);

  // A texture of <data>/textures/<path>.png, loaded once; 0 (after one error line) when it
  // cannot be read. Meshes sample it with GL's rows, bottom first; the interface's draw lists
  // (top row at v = 0) take the one of LoadUITexture.
  unsigned LoadTexture(const std::string& path) { return loadTexture(path, true); }
  unsigned LoadUITexture(const std::string& path) { return loadTexture(path, false); }

 private:
  struct Mesh {
    unsigned vao = 0, vbo = 0, ebo = 0;
    int count = 0;
  };
  struct TerrainMesh {
    std::weak_ptr<Component> owner;
    uint64_t revision = 0;
    Mesh mesh;
  };
  Mesh upload(const MeshData& data);
  void release(Mesh& mesh);
  void ensureFrame(int width, int height);
  void drawSky(const float* inverseViewProjection, const float* eye);

  World& world_;
  bool ok_ = false;
  unsigned litProgram_ = 0, skyProgram_ = 0, uiProgram_ = 0;
  unsigned emptyVao_ = 0, lineVao_ = 0, lineVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, uiEbo_ = 0;
  unsigned fbo_ = 0, colorRb_ = 0, depthRb_ = 0;
  int frameWidth_ = 0, frameHeight_ = 0;
  unsigned fontTexture_ = 0;
  uint64_t fontVersion_ = 0;
  std::map<int, Mesh> primitives_;
  std::map<const Component*, TerrainMesh> terrains_;
  unsigned loadTexture(const std::string& path, bool bottomRowFirst);
  std::map<std::pair<std::string, bool>, unsigned> textures_;  // by path and row order
  unsigned whiteTexture_ = 0;
};

}  // namespace norvo
