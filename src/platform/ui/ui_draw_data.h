#pragma once
// For the renderer only - game code never includes this header. The interface of a world as
// Dear ImGui draw data, in window pixels (origin top-left, y down): the canvases first, then
// the immediate-mode controls. Texture ids in the draw commands are small integers stored in
// ImTextureID: kUIFontTextureId samples the font atlas, 0 does not occur, and every other id
// names a texture or sprite (UITextureName). Commands may set VtxOffset, so draw them with a
// base vertex (glDrawElementsBaseVertex); indices are ImDrawIdx (16 bits).
#include <cstdint>
#include <string>

#include <imgui.h>

namespace norvo {

class World;

constexpr intptr_t kUIFontTextureId = 1;

inline intptr_t UITextureIdOf(ImTextureID id) { return reinterpret_cast<intptr_t>(id); }

// The lists built by the world's last frame; nullptr when the world has no interface yet. Valid
// until the world's next frame.
const ImDrawData* UIDrawData(World& world);

// The texture or sprite name behind an id; nullptr for the font atlas and unknown ids.
const std::string* UITextureName(World& world, intptr_t id);

// The font atlas, built on first use and shared by every world of the process (with the extra
// characters listed in the data of the first world that asks, ui/glyphs.txt): RGBA, 8 bits a
// channel, rows from the top, `width` x `height` pixels. It never changes once built.
struct UIFontAtlasPixels {
  const unsigned char* rgba = nullptr;
  int width = 0;
  int height = 0;
};
UIFontAtlasPixels UIFontAtlas(World& world);

}  // namespace norvo
