/*
 * Sounds the service's voices through the SDL mixer's music hook. The frame thread edits a table
 * of voices and the listener, while the device's thread walks that table, resamples and pans each
 * voice and sums them into the output; one mutex guards what both touch. Decoded clips are kept by
 * name until the back-end is destroyed. UseSdlMixerAudio opens the device before it creates the
 * back-end, whose destructor closes it again.
 */
#include "platform/audio/sdl_mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <vector>

#include "platform/audio/audio_service.h"

namespace norvo {

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;  // the device is opened as 16-bit stereo, so every chunk is too

class SdlMixerBackend : public AudioBackend {
 public:
  explicit SdlMixerBackend(World& world) : world_(world) { Mix_HookMusic(&SdlMixerBackend::mix, this); }

  ~SdlMixerBackend() override {
    // Unhooked first, so the device's thread no longer enters this object while the rest is torn
    // down; the voices point into the chunks freed below.
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  void start(const VoiceStart& voice, const ClipData& clip) override {
    // Decoded before the lock is taken, so the device's thread does not wait for it. A clip that
    // fails gets no voice, and later updates and stops of its id find nothing.
    Mix_Chunk* chunk = decode(clip);
    if (!chunk) return;
    std::lock_guard lock(mutex_);
    // The length is in bytes and a stereo 16-bit frame takes 4, so 176400 bytes are 44100 frames,
    // one second.
    voices_[voice.id] = {chunk, static_cast<int>(chunk->alen / (2 * kChannels)), 0.0, voice.params};
  }

  void update(VoiceId id, const VoiceParams& params) override {
    std::lock_guard lock(mutex_);
    if (auto it = voices_.find(id); it != voices_.end()) it->second.params = params;
  }

  void stop(VoiceId id) override {
    std::lock_guard lock(mutex_);
    voices_.erase(id);
  }

  void setListener(Vec3 position, Quat rotation) override {
    std::lock_guard lock(mutex_);
    listenerPosition_ = position;
    listenerRight_ = rotation * Vec3::right();
  }

 private:
  struct Voice {
    Mix_Chunk* chunk;
    int frames;
    double cursor;  // in frames of the chunk
    VoiceParams params;
  };

  Mix_Chunk* decode(const ClipData& clip) {
    auto it = chunks_.find(clip.name);
    if (it != chunks_.end()) return it->second;
    // The memory is only read, and the 1 passed to the loader makes it free the stream whether or
    // not decoding works.
    SDL_RWops* rw = SDL_RWFromConstMem(clip.file.data(), static_cast<int>(clip.file.size()));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) world_.log().Error("Audio clip \"" + clip.name + "\" cannot be decoded: " + Mix_GetError());
    // A failure is stored too, as null, so a bad clip is decoded and logged once rather than at
    // each start.
    chunks_[clip.name] = chunk;
    return chunk;
  }

  // Left and right gains of a voice heard from the listener.
  void gains(const VoiceParams& p, float& left, float& right) const {
    left = right = p.volume;
    if (!p.positional) return;
    const Vec3 toSource = p.position - listenerPosition_;
    const float d = toSource.magnitude();
    float g = 1;
    // Between the two distances the gain is minDistance / d: with a minimum of 2, a source 8 away
    // plays at 0.25. It drops straight to 0 at the maximum.
    if (d >= p.maxDistance) g = 0;
    else if (d > p.minDistance) g = p.minDistance / d;
    // The cosine of the angle to the listener's right: 1 is fully right, -1 fully left. A source
    // on top of the listener has no direction and is centred.
    const float pan = d > 1e-4f ? mathf::Clamp(Dot(toSource / d, listenerRight_), -1.0f, 1.0f) : 0.0f;
    // Panning only lowers the far side: at 0.25 the left gets 0.75 and the right stays at 1, and a
    // centred source has both in full.
    left *= g * std::min(1.0f, 1.0f - pan);
    right *= g * std::min(1.0f, 1.0f + pan);
  }

  static void mix(void* self, Uint8* stream, int bytes) {
    static_cast<SdlMixerBackend*>(self)->mixInto(reinterpret_cast<int16_t*>(stream), bytes / (2 * kChannels));
  }

  void mixInto(int16_t* out, int frames) {
    std::lock_guard lock(mutex_);
    // Summed as floats, so loud voices may exceed the 16-bit range on the way and are clamped once
    // at the end.
    scratch_.assign(static_cast<size_t>(frames) * kChannels, 0.0f);
    for (auto& [id, v] : voices_) {
      float left, right;
      gains(v.params, left, right);
      const auto* samples = reinterpret_cast<const int16_t*>(v.chunk->abuf);
      const double step = v.params.pitch;
      for (int f = 0; f < frames && v.frames > 0; ++f) {
        // A voice past its end stays in the table, silent, until stop erases it. A looping one
        // keeps its fraction when it wraps: 1000.5 of 1000 frames goes on from 0.5.
        if (v.cursor >= v.frames) {
          if (!v.params.loop) break;
          v.cursor = std::fmod(v.cursor, v.frames);
        }
        const int i0 = static_cast<int>(v.cursor);
        // The last frame blends into the first when looping, which avoids a click at the seam, and
        // into itself otherwise.
        const int i1 = i0 + 1 < v.frames ? i0 + 1 : (v.params.loop ? 0 : i0);
        // Cursor 10.25 gives three quarters of frame 10 and one quarter of frame 11.
        const float t = static_cast<float>(v.cursor - i0);
        for (int c = 0; c < kChannels; ++c) {
          const float s = samples[i0 * kChannels + c] * (1 - t) + samples[i1 * kChannels + c] * t;
          scratch_[static_cast<size_t>(f) * kChannels + c] += s * (c == 0 ? left : right);
        }
        v.cursor += step;
      }
    }
    for (size_t i = 0; i < scratch_.size(); ++i)
      out[i] = static_cast<int16_t>(std::clamp(out[i] + scratch_[i], -32768.0f, 32767.0f));
  }

  World& world_;
  std::mutex mutex_;  // the device's callback thread against the frame
  std::map<VoiceId, Voice> voices_;
  std::map<std::string, Mix_Chunk*> chunks_;  // frame thread only
  std::vector<float> scratch_;
  Vec3 listenerPosition_;
  Vec3 listenerRight_ = Vec3::right();
};

}  // namespace

bool UseSdlMixerAudio(World& world) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    world.log().Info(std::string("No sound device (") + SDL_GetError() + "); sounds are only recorded");
    return false;
  }
  // The final 0 allows no change of format, so the device really runs at the rate and channels
  // that the arithmetic above assumes.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, kChannels, 1024, nullptr, 0) != 0) {
    world.log().Info(std::string("No sound device (") + Mix_GetError() + "); sounds are only recorded");
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  world.service<AudioService>().setBackend(std::make_unique<SdlMixerBackend>(world));
  return true;
}

}  // namespace norvo
