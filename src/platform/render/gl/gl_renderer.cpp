#include "platform/render/gl/gl_renderer.h"

// Must come before the GL headers: it makes glext.h declare the functions beyond the oldest GL
// versions.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <imgui.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/engine/data.h"
#include "platform/engine/world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_data.h"
#include "platform/render/render_settings.h"
#include "platform/render/renderer.h"

namespace norvo {

namespace {

// Locations 0, 1 and 2 must match the attribute setup in upload and in the line vertex array. The
// world position is passed on because the fog is measured from it.
const char* const kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMatrix;
uniform vec2 uTiling;
out vec3 vNormal;
out vec3 vWorld;
out vec2 vUv;
void main() {
  vec4 world = uModel * vec4(aPos, 1.0);
  vWorld = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv * uTiling;
  gl_Position = uViewProj * world;
})";

// uLightDir is the way the light travels, hence the minus sign. The normal is normalized again
// because interpolation across a triangle shortens it. Unlit surfaces skip the fog as well as the
// light. With a fog range of 10 to 60, a point 35 away gets f = 25 / 50 = 0.5; the 0.001 keeps the
// division defined when start and end are equal.
const char* const kLitFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec2 vUv;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform bool uUnlit;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform bool uFog;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform vec3 uEye;
out vec4 fragColor;
void main() {
  vec4 base = uColor * texture(uTexture, vUv);
  vec3 c = base.rgb;
  if (!uUnlit) {
    float diffuse = max(dot(normalize(vNormal), -uLightDir), 0.0);
    c = base.rgb * (uAmbient + uLightColor * diffuse);
    if (uFog) {
      float f = clamp((distance(vWorld, uEye) - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
      c = mix(c, uFogColor, f);
    }
  }
  fragColor = vec4(c, base.a);
})";

// A triangle covering the screen; each pixel looks up its view direction.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
})";

// The view direction comes from unprojecting the pixel's point on the far plane, dividing by w and
// subtracting the eye. A tint of 0.5 leaves the colours as written, because it is doubled. The
// square root makes the sky leave the horizon colour quickly: at dir.y = 0.25 it is already
// halfway to the zenith. Below the horizon the ground colour is reached in full at dir.y = -0.25.
const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProj;
uniform vec3 uEye;
uniform vec3 uTint;
uniform bool uFog;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
  vec4 far = uInverseViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - uEye);
  vec3 tint = uTint * 2.0;
  vec3 zenith = vec3(0.22, 0.42, 0.78) * tint;
  vec3 horizon = vec3(0.72, 0.8, 0.9) * tint;
  if (uFog) horizon = mix(horizon, uFogColor, 0.8);
  vec3 ground = horizon * 0.45;
  vec3 c = dir.y >= 0.0 ? mix(horizon, zenith, sqrt(dir.y)) : mix(horizon, ground, min(-dir.y * 4.0, 1.0));
  fragColor = vec4(c, 1.0);
})";

// Positions arrive in display points and uProjection maps them to the frame; the attribute
// locations match the UI vertex array set up in the constructor.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPos, 0.0, 1.0);
})";

// Text, images and plain shapes share this one program: with the white texture bound, the vertex
// colour comes through unchanged.
const char* const kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTexture, vUv); })";

// Returns 0 after logging the compiler's message. GL never gives a shader the name 0, so link can
// test for it.
unsigned compile(World& world, GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    world.log().Error(std::string("Renderer: a shader does not compile: ") + log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// A 0 from here, whether from compiling or linking, ends up as ok_ = false in the constructor.
unsigned link(World& world, const char* vertex, const char* fragment) {
  GLuint vs = compile(world, GL_VERTEX_SHADER, vertex), fs = compile(world, GL_FRAGMENT_SHADER, fragment);
  if (!vs || !fs) return 0;
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Deleting only marks the shaders: GL keeps them while they are attached and frees them along
  // with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    world.log().Error(std::string("Renderer: a shader does not link: ") + log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// Gives -1 for a uniform the program doesn't use, and glUniform calls ignore that location, so a
// uniform dropped by the driver needs no special case. The program passed must have linked.
GLint loc(unsigned program, const char* name) { return glGetUniformLocation(program, name); }

// `repeat` decides two things: tiling textures wrap and get mipmaps for distant surfaces, while
// the others clamp at the edge and have a single level. The pixels are tightly packed RGBA bytes,
// with the first row at v = 0. The new texture is left bound.
unsigned makeTexture(int w, int h, const void* rgba, bool repeat) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  if (repeat) {
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // Has to be set: GL's default minifying filter expects mipmaps, and a texture without them
    // would count as incomplete and not sample properly.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  return t;
}

// Column-major 3×3 normal matrix: the inverse transpose of the model's upper 3×3.
void normalMatrix(const Mat4& model, float out[9]) {
  // Keeps normals perpendicular under uneven scale: for a scale of (2, 1, 1) the matrix scales
  // normals by (0.5, 1, 1). The shader restores their length.
  const Mat4 it = model.inverse().transpose();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) out[c * 3 + r] = it.at(r, c);
}

}  // namespace

// Builds the programs and the buffers that live as long as the renderer. A failed program doesn't
// stop the rest from being created; drawWorld and drawUi check ok_ instead.
GlRenderer::GlRenderer(World& world) : world_(world) {
  litProgram_ = link(world, kLitVertex, kLitFragment);
  skyProgram_ = link(world, kSkyVertex, kSkyFragment);
  uiProgram_ = link(world, kUiVertex, kUiFragment);
  ok_ = litProgram_ && skyProgram_ && uiProgram_;
  // The core profile refuses to draw without a vertex array bound, even for the sky, whose shader
  // makes its corners from gl_VertexID alone.
  glGenVertexArrays(1, &emptyVao_);

  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  // The pointer remembers the buffer bound at this moment, so drawWorld can refill lineVbo_
  // without describing its layout again.
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vec3), nullptr);
  // Lines have no normal or uv of their own: constant attributes stand in.
  glVertexAttrib3f(1, 0, 1, 0);
  // These constants belong to the context, not to the vertex array, and apply wherever attributes
  // 1 and 2 are not enabled. Mesh arrays enable both, so they are unaffected.
  glVertexAttrib2f(2, 0, 0);

  glGenVertexArrays(1, &uiVao_);
  glGenBuffers(1, &uiVbo_);
  glGenBuffers(1, &uiEbo_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // The index buffer binding is stored in the vertex array, so uiVao_ must already be bound here.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  // The colour is four packed bytes; GL_TRUE maps 0..255 to 0..1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                        reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  // Unbound so that a later index buffer binding can't change uiVao_.
  glBindVertexArray(0);

  // One opaque white texel: sampling it multiplies by 1, so surfaces without a texture need no
  // shader of their own.
  const uint32_t white = 0xffffffffu;
  whiteTexture_ = makeTexture(1, 1, &white, false);
}

GlRenderer::~GlRenderer() {
  for (auto& [k, m] : primitives_) release(m);
  for (auto& [k, t] : terrains_) release(t.mesh);
  // A 0 in the cache marks a texture that could not be loaded and owns nothing in GL.
  for (auto& [k, t] : textures_)
    if (t) glDeleteTextures(1, &t);
  glDeleteTextures(1, &whiteTexture_);
  if (fontTexture_) glDeleteTextures(1, &fontTexture_);
  glDeleteBuffers(1, &lineVbo_);
  glDeleteBuffers(1, &uiVbo_);
  glDeleteBuffers(1, &uiEbo_);
  glDeleteVertexArrays(1, &lineVao_);
  glDeleteVertexArrays(1, &uiVao_);
  glDeleteVertexArrays(1, &emptyVao_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colorRb_) glDeleteRenderbuffers(1, &colorRb_);
  if (depthRb_) glDeleteRenderbuffers(1, &depthRb_);
  glDeleteProgram(litProgram_);
  glDeleteProgram(skyProgram_);
  glDeleteProgram(uiProgram_);
}

// Copies the mesh into GL buffers, so `data` may go away afterwards. The caller owns the result
// and must give it to release. Indices are 32-bit, which the GL_UNSIGNED_INT in drawWorld's draw
// calls relies on.
GlRenderer::Mesh GlRenderer::upload(const MeshData& data) {
  Mesh m;
  glGenVertexArrays(1, &m.vao);
  glGenBuffers(1, &m.vbo);
  glGenBuffers(1, &m.ebo);
  glBindVertexArray(m.vao);
  glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // Bound while m.vao is bound, which stores the binding; drawing later needs only the vertex
  // array.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
               data.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
  glBindVertexArray(0);
  m.count = static_cast<int>(data.indices.size());
  return m;
}

// Also resets the handles, since drawWorld takes a mesh without a vertex array as not yet
// uploaded.
void GlRenderer::release(Mesh& m) {
  glDeleteBuffers(1, &m.vbo);
  glDeleteBuffers(1, &m.ebo);
  glDeleteVertexArrays(1, &m.vao);
  m = {};
}

unsigned GlRenderer::loadTexture(const std::string& path, bool bottomRowFirst) {
  auto it = textures_.find({path, bottomRowFirst});
  if (it != textures_.end()) return it->second;
  unsigned id = 0;
  const std::string file = world_.dataDir() + "/textures/" + path + ".png";
  int w = 0, h = 0, n = 0;
  stbi_set_flip_vertically_on_load(bottomRowFirst ? 1 : 0);
  stbi_uc* pixels = IsSafeDataPath(path) ? stbi_load(file.c_str(), &w, &h, &n, 4) : nullptr;
  stbi_set_flip_vertically_on_load(0);
  if (pixels) {
    id = makeTexture(w, h, pixels, true);
    stbi_image_free(pixels);
  } else {
    world_.log().Error("Texture \"" + path + "\": " + file + " cannot be read");
  }
  textures_[{path, bottomRowFirst}] = id;
  return id;
}

// Does nothing while the size stays the same. On a change the GL objects are kept and only their
// storage is replaced.
void GlRenderer::ensureFrame(int width, int height) {
  if (fbo_ && width == frameWidth_ && height == frameHeight_) return;
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenRenderbuffers(1, &colorRb_);
    glGenRenderbuffers(1, &depthRb_);
  }
  frameWidth_ = width;
  frameHeight_ = height;
  glBindRenderbuffer(GL_RENDERBUFFER, colorRb_);
  // New storage has undefined contents; drawWorld clears it right after this method returns.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depthRb_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorRb_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRb_);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    world_.log().Error("Renderer: the offscreen frame is incomplete");
}

// Fills the whole frame behind everything else. It takes a column-major 4x4 matrix and three
// floats for the eye. On return its own program is in use and depth test and culling are off, so
// drawWorld sets all three again before it draws geometry.
void GlRenderer::drawSky(const float* inverseViewProjection, const float* eye) {
  const RenderSettings& rs = RenderSettings::Of(world_);
  glUseProgram(skyProgram_);
  glUniformMatrix4fv(loc(skyProgram_, "uInverseViewProj"), 1, GL_FALSE, inverseViewProjection);
  glUniform3fv(loc(skyProgram_, "uEye"), 1, eye);
  glUniform3f(loc(skyProgram_, "uTint"), rs.skyTint.r, rs.skyTint.g, rs.skyTint.b);
  glUniform1i(loc(skyProgram_, "uFog"), rs.fog);
  glUniform3f(loc(skyProgram_, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glDepthMask(GL_FALSE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  // Must be back on before the next depth clear, because glClear leaves the depth buffer alone
  // while its mask is off.
  glDepthMask(GL_TRUE);
}

// Renders every enabled camera into the offscreen frame. The size is raised to at least 1 by 1, so
// a window shrunk to nothing still has a valid frame.
void GlRenderer::drawWorld(World& world, int width, int height) {
  ensureFrame(std::max(1, width), std::max(1, height));
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, frameWidth_, frameHeight_);
  // The scissor box limits glClear as well, so it has to be off before the frame is cleared.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Checked only after the clear, so blitToWindow and readPixels still have a defined, black
  // picture.
  if (!ok_) return;

  // Renderers and the sun, gathered once for every camera.
  const RenderSettings& rs = RenderSettings::Of(world);
  std::vector<MeshRenderer*> meshes = world.FindObjectsOfType<MeshRenderer>();
  std::vector<TerrainRenderer*> terrains = world.FindObjectsOfType<TerrainRenderer>();
  std::vector<LineRenderer*> lines = world.FindObjectsOfType<LineRenderer>();
  // This direction has no effect on its own: the colour starts black, so without an enabled light
  // only the ambient term remains.
  Vec3 lightDir = Vec3{0.3f, -1, 0.4f}.normalized();
  Color lightColor{0, 0, 0, 1};
  for (Light* l : world.FindObjectsOfType<Light>())
    if (l->enabled()) {
      lightDir = l->transform().forward();
      // Intensity is folded into the colour: 0.5 at intensity 2 reaches the shader as 1. Only the
      // first enabled light counts.
      lightColor = {l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity, 1};
      break;
    }

  // Terrain meshes follow their component's heights; those of gone components are freed.
  for (auto it = terrains_.begin(); it != terrains_.end();) {
    // The order matters: the key is a plain pointer that may be followed only while the owner is
    // alive. destroyed() catches a component that has been destroyed but is still held somewhere.
    // Erasing the entry also keeps a new component at the same address from inheriting the old
    // mesh.
    if (it->second.owner.expired() || it->first->destroyed()) {
      release(it->second.mesh);
      it = terrains_.erase(it);
    } else {
      ++it;
    }
  }

  // Uniform values stay with their program, so these are set once and hold for all cameras, even
  // though drawSky switches programs in between.
  glUseProgram(litProgram_);
  glUniform3f(loc(litProgram_, "uLightDir"), lightDir.x, lightDir.y, lightDir.z);
  glUniform3f(loc(litProgram_, "uLightColor"), lightColor.r, lightColor.g, lightColor.b);
  glUniform3f(loc(litProgram_, "uAmbient"), rs.ambientLight.r, rs.ambientLight.g, rs.ambientLight.b);
  glUniform1i(loc(litProgram_, "uFog"), rs.fog);
  glUniform3f(loc(litProgram_, "uFogColor"), rs.fogColor.r, rs.fogColor.g, rs.fogColor.b);
  glUniform2f(loc(litProgram_, "uFogRange"), rs.fogStartDistance, rs.fogEndDistance);
  // The 0 is a texture unit, not a texture; unit 0 is made active next, so useMaterial's binds
  // reach this sampler.
  glUniform1i(loc(litProgram_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);

  // Looked up once here rather than by name for every object drawn.
  const GLint uModel = loc(litProgram_, "uModel"), uViewProj = loc(litProgram_, "uViewProj"),
              uNormal = loc(litProgram_, "uNormalMatrix"), uTiling = loc(litProgram_, "uTiling"),
              uColor = loc(litProgram_, "uColor"), uUnlit = loc(litProgram_, "uUnlit"), uEye = loc(litProgram_, "uEye");

  // Sets all state that differs from one object to the next: winding, matrices, colour, texture
  // and blending. litProgram_ must be in use when it is called, since glUniform writes to the
  // current program.
  auto useMaterial = [&](const Material& m, const Mat4& model) {
    // Meshes wind outwards counter-clockwise in a right-handed sense, which this left-handed view
    // shows clockwise; a mirroring scale turns that round.
    const float det = model.at(0, 0) * (model.at(1, 1) * model.at(2, 2) - model.at(1, 2) * model.at(2, 1)) -
                      model.at(0, 1) * (model.at(1, 0) * model.at(2, 2) - model.at(1, 2) * model.at(2, 0)) +
                      model.at(0, 2) * (model.at(1, 0) * model.at(2, 1) - model.at(1, 1) * model.at(2, 0));
    // A scale of (-1, 1, 1), for example, has determinant -1 and selects GL_CCW; without this,
    // mirrored objects would show their insides.
    glFrontFace(det < 0 ? GL_CCW : GL_CW);
    float nm[9];
    normalMatrix(model, nm);
    glUniformMatrix4fv(uModel, 1, GL_FALSE, model.m);
    glUniformMatrix3fv(uNormal, 1, GL_FALSE, nm);
    glUniform2f(uTiling, m.tiling.x, m.tiling.y);
    glUniform4f(uColor, m.color.r, m.color.g, m.color.b, m.color.a);
    glUniform1i(uUnlit, m.unlit);
    const unsigned tex = m.texture.empty() ? 0 : LoadTexture(m.texture);
    // Both a material without a texture and one whose file failed to load give 0 here and show
    // their plain colour.
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    // See-through colours blend over what is already drawn.
    if (m.color.a < 1) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  };

  // Cameras come in order of depth and share one frame. Each clears at least the depth buffer, so
  // a later one draws over the earlier ones, however near their objects were.
  for (Camera* cam : Camera::allCameras(world)) {
    // Read from right to left: a point first goes into camera space, then through the projection.
    const Mat4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    const Vec3 eye = cam->transform().position();
    if (cam->clearFlags == CameraClearFlags::SolidColor) {
      glClearColor(cam->backgroundColor.r, cam->backgroundColor.g, cam->backgroundColor.b, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
      // Depth stops here and keeps the colours of earlier cameras, which suits an overlay; Skybox
      // goes on to paint over them.
      glClear(GL_DEPTH_BUFFER_BIT);
      if (cam->clearFlags == CameraClearFlags::Skybox) {
        const Mat4 inv = viewProj.inverse();
        drawSky(inv.m, &eye.x);
      }
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Back faces are skipped: a camera inside a mesh sees out of it.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // drawSky may have left its own program in use, and the uniforms below would then go to the
    // wrong one.
    glUseProgram(litProgram_);
    glUniformMatrix4fv(uViewProj, 1, GL_FALSE, viewProj.m);
    glUniform3f(uEye, eye.x, eye.y, eye.z);

    for (TerrainRenderer* t : terrains) {
      if (!t->enabled()) continue;
      // The first lookup creates an empty entry, whose missing vertex array triggers the upload
      // below.
      TerrainMesh& tm = terrains_[t];
      const HeightGrid& grid = t->heights();
      // Rebuilt only when the component's revision has moved on, so a change of heights shows up
      // only if the revision changes with it.
      if (!tm.mesh.vao || tm.revision != t->revision()) {
        if (tm.mesh.vao) release(tm.mesh);
        tm.mesh = upload(MakeTerrainMesh(grid, t->size));
        tm.revision = t->revision();
        // Lets the sweep at the top of drawWorld notice that the component is gone.
        tm.owner = t->weak_from_this();
      }
      // Terrain is only moved, never rotated or scaled; its size is already in the mesh.
      useMaterial(t->material, Mat4::Translate(t->transform().position()));
      glBindVertexArray(tm.mesh.vao);
      glDrawElements(GL_TRIANGLES, tm.mesh.count, GL_UNSIGNED_INT, nullptr);
    }
    for (MeshRenderer* r : meshes) {
      if (!r->enabled()) continue;
      // One mesh per shape, shared by all renderers that use it and kept until the renderer is
      // destroyed.
      Mesh& mesh = primitives_[static_cast<int>(r->mesh)];
      if (!mesh.vao) mesh = upload(MakePrimitiveMesh(r->mesh));
      useMaterial(r->material, r->transform().localToWorldMatrix());
      glBindVertexArray(mesh.vao);
      glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr);
    }
    for (LineRenderer* l : lines) {
      // A single point makes no segment.
      if (!l->enabled() || l->positions.size() < 2) continue;
      // A copy, so that forcing unlit doesn't change the component's own material. Lines have no
      // real normals to light, and unlit also exempts them from fog.
      Material m = l->material;
      m.unlit = true;
      useMaterial(m, l->useWorldSpace ? Mat4::Identity() : l->transform().localToWorldMatrix());
      glBindVertexArray(lineVao_);
      glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
      // All lines share one buffer. Each call gives it fresh storage, so draws already issued keep
      // the data they were given.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->positions.size() * sizeof(Vec3)), l->positions.data(),
                   GL_STREAM_DRAW);
      // Four points give three segments as a strip and four as a loop, which joins the last point
      // to the first.
      glDrawArrays(l->loop ? GL_LINE_LOOP : GL_LINE_STRIP, 0, static_cast<GLsizei>(l->positions.size()));
    }
  }
  glBindVertexArray(0);
  glDisable(GL_BLEND);
}

// Draws ImGui's lists over the world already in the frame, so it must follow drawWorld and returns
// early if no frame exists. `texture` turns an image id into a GL texture; it may be empty, and
// those images then come out in their vertex colours.
void GlRenderer::drawUi(const ImDrawData& data, const UiFontAtlas& atlas,
                        const std::function<unsigned(intptr_t)>& texture) {
  if (!ok_ || !fbo_ || data.CmdListsCount == 0) return;
  // The atlas is uploaded again when its version changes. Without pixels the texture already made
  // stays in use.
  if (atlas.pixels && (atlas.version != fontVersion_ || !fontTexture_)) {
    if (fontTexture_) glDeleteTextures(1, &fontTexture_);
    fontTexture_ = makeTexture(atlas.width, atlas.height, atlas.pixels, false);
    fontVersion_ = atlas.version;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, frameWidth_, frameHeight_);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha is blended apart from colour so the frame stays opaque: half-transparent UI over alpha 1
  // gives 0.5 + 0.5 * 1 = 1, where the colour factors would leave 0.75. readPixels returns this
  // alpha.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_SCISSOR_TEST);

  // The lists are in display points from the top-left corner; the frame may have more pixels.
  const float sx = data.DisplaySize.x > 0 ? frameWidth_ / data.DisplaySize.x : 1;
  // A display 800 points wide on a 1600 pixel frame has sx = 2. The fallback of 1 avoids dividing
  // by an empty display size.
  const float sy = data.DisplaySize.y > 0 ? frameHeight_ / data.DisplaySize.y : 1;
  const float l = data.DisplayPos.x, r = data.DisplayPos.x + data.DisplaySize.x;
  const float t = data.DisplayPos.y, b = data.DisplayPos.y + data.DisplaySize.y;
  // The larger y is passed as the bottom edge, which turns the picture so that y grows downwards,
  // as the lists expect.
  const Mat4 projection = Mat4::Ortho(l, r, b, t, -1, 1);
  glUseProgram(uiProgram_);
  glUniformMatrix4fv(loc(uiProgram_, "uProjection"), 1, GL_FALSE, projection.m);
  glUniform1i(loc(uiProgram_, "uTexture"), 0);
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiEbo_);
  // ImGui can be built with 16-bit or 32-bit indices; this follows whichever is in use.
  constexpr GLenum kIndexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    // Each list replaces the contents of both buffers, so its commands must be drawn before the
    // next list is uploaded.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->VtxBuffer.Size) * sizeof(ImDrawVert),
                 list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list->IdxBuffer.Size) * sizeof(ImDrawIdx),
                 list->IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;  // no callbacks are drawn by this renderer
      // From display points to frame pixels, still measured from the top-left corner.
      const float x0 = (cmd.ClipRect.x - l) * sx, y0 = (cmd.ClipRect.y - t) * sy;
      const float x1 = (cmd.ClipRect.z - l) * sx, y1 = (cmd.ClipRect.w - t) * sy;
      // Nothing would be visible, and a negative width or height is an error for glScissor.
      if (x1 <= x0 || y1 <= y0) continue;
      // GL measures the box from the bottom: in a frame 600 high, a clip from y 100 to 150 starts
      // at 600 - 150 = 450 and is 50 high.
      glScissor(static_cast<GLint>(x0), static_cast<GLint>(frameHeight_ - y1), static_cast<GLsizei>(x1 - x0),
                static_cast<GLsizei>(y1 - y0));
      const intptr_t id = reinterpret_cast<intptr_t>(cmd.TextureId);
      // The atlas id stands for the font texture; any other non-zero id goes to the callback. A
      // result of 0 falls back to white.
      unsigned tex = id == atlas.textureId ? fontTexture_ : (id && texture ? texture(id) : 0);
      glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
      // IdxOffset counts indices and is turned into bytes: 300 two-byte indices make 600.
      // VtxOffset is added to every index, which lets 16-bit indices address lists with more than
      // 65536 vertices.
      glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), kIndexType,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                               static_cast<GLint>(cmd.VtxOffset));
    }
  }
  // Left on, the scissor would also clip the copy in blitToWindow.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
}

// Copies the frame to the window, stretching it smoothly if the sizes differ. Only colour is
// copied. The window's framebuffer is bound afterwards, which is why drawWorld and drawUi bind
// fbo_ themselves.
void GlRenderer::blitToWindow(int width, int height) {
  if (!fbo_) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, frameWidth_, frameHeight_, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Returns the last frame as RGBA bytes, top row first, and its size through the two parameters.
// Before any frame exists the bytes are all zero.
std::vector<uint8_t> GlRenderer::readPixels(int& width, int& height) {
  width = frameWidth_;
  height = frameHeight_;
  std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
  if (!fbo_) return rows;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // Tells GL to put no padding between rows, matching the tightly sized buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL reads bottom row first.
  const size_t stride = static_cast<size_t>(width) * 4;
  // Swaps rows from the outside in: with a height of 5, rows 0 and 4 and rows 1 and 3 change
  // places, and row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rows.begin() + static_cast<std::ptrdiff_t>(y * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                     rows.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
  return rows;
}

}  // namespace norvo
