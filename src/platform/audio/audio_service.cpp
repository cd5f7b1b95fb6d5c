#include "platform/audio/audio_service.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/audio/audio_source.h"

namespace norvo {

// ---- recorder ------------------------------------------------------------------------------

void AudioRecorder::start(const VoiceStart& voice, const ClipData& clip) {
  sounds_.push_back({voice, clip.name, voice.params, -1});
  while (sounds_.size() > kept_) sounds_.pop_front();
}

void AudioRecorder::setKept(size_t kept) {
  kept_ = kept;
  while (sounds_.size() > kept_) sounds_.pop_front();
}

// Searches from the newest entry. It returns null for a sound already dropped from the front, and
// update() and stop() then do nothing.
AudioRecorder::Sound* AudioRecorder::find(VoiceId id) {
  for (auto it = sounds_.rbegin(); it != sounds_.rend(); ++it)
    if (it->start.id == id) return &*it;
  return nullptr;
}

void AudioRecorder::update(VoiceId id, const VoiceParams& params) {
  if (Sound* s = find(id)) s->current = params;
}

void AudioRecorder::stop(VoiceId id) {
  if (Sound* s = find(id); s && s->playing()) s->stoppedAt = world_.time.time;
}

// The pointers lead into the recorder's own list, so do not keep them across a start(), which may
// drop the oldest sound.
std::vector<const AudioRecorder::Sound*> AudioRecorder::playing() const {
  std::vector<const Sound*> out;
  for (const auto& s : sounds_)
    if (s.playing()) out.push_back(&s);
  return out;
}

int AudioRecorder::count(const std::string& clip) const {
  return static_cast<int>(std::count_if(sounds_.begin(), sounds_.end(), [&](const Sound& s) { return s.clip == clip; }));
}

// ---- service -------------------------------------------------------------------------------

AudioService::AudioService(World& world) : WorldService(world) {
  auto recorder = std::make_unique<AudioRecorder>(world);
  // The plain pointer is taken before ownership moves to backend_; it gives access to the recorder
  // without owning it.
  recorder_ = recorder.get();
  backend_ = std::move(recorder);
}

AudioService::~AudioService() = default;

std::shared_ptr<const ClipData> AudioService::clip(const AudioClip& clip) {
  if (clip.empty()) return nullptr;
  auto it = clips_.find(clip.name());
  if (it != clips_.end()) return it->second;
  std::shared_ptr<const ClipData> loaded;
  const std::string path = world().dataDir() + "/audio/" + clip.name() + ".wav";
  if (!IsSafeDataPath(clip.name())) {
    world().log().Error("Audio clip \"" + clip.name() + "\" is not a clip name");
  } else if (std::ifstream in(path, std::ios::binary); !in) {
    world().log().Error("Audio clip \"" + clip.name() + "\": " + path + " cannot be read");
  } else {
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string error;
    loaded = ParseWav(clip.name(), std::move(bytes), error);
    if (!loaded) world().log().Error("Audio clip \"" + clip.name() + "\": " + path + ": " + error);
  }
  // Failures are cached as null too, so a bad clip is logged once and the file is not tried again
  // on later plays.
  clips_[clip.name()] = loaded;
  return loaded;
}

// A null back-end is ignored. Running voices are ended first, so that the old back-end gets their
// stop calls. recorder_ becomes null when the new one is not a recorder.
void AudioService::setBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) return;
  while (!voices_.empty()) end(voices_.size() - 1);
  recorder_ = dynamic_cast<AudioRecorder*>(backend.get());
  backend_ = std::move(backend);
}

VoiceParams AudioService::paramsOf(const Voice& v) const {
  VoiceParams p = v.start.params;
  if (const AudioSource* s = v.source.get()) {
    p.volume = s->mute ? 0.0f : s->volume * v.volumeScale;
    p.pitch = s->pitch;
    p.positional = s->spatial;
    p.position = s->transform().position();
    p.minDistance = s->minDistance;
    p.maxDistance = s->maxDistance;
    if (v.start.kind == VoiceKind::Play) p.loop = s->loop;
    p.volume *= s->music ? musicVolume : effectsVolume;
  } else {
    p.volume = v.volumeScale * effectsVolume;
  }
  p.volume = mathf::Clamp01(p.volume * masterVolume);
  p.pitch = mathf::Clamp(p.pitch, 0.05f, 4.0f);
  return p;
}

VoiceId AudioService::begin(Voice voice) {
  voice.start.id = nextId_++;
  voice.start.time = world().time.time;
  voice.start.frame = world().time.frameCount;
  voice.start.params = paramsOf(voice);
  // The back-end is told before the voice is moved into the list, as `voice` is not usable
  // afterwards.
  backend_->start(voice.start, *voice.clip);
  voices_.push_back(std::move(voice));
  return voices_.back().start.id;
}

VoiceId AudioService::play(AudioSource& source, const AudioClip& clipName, VoiceKind kind, float volumeScale) {
  auto data = clip(clipName);
  if (!data) return 0;
  Voice v;
  v.start.kind = kind;
  v.start.source = source.object().name;
  v.source = Ref<AudioSource>(&source);
  // Lets lateFrame() tell a voice whose source has gone from one started by PlayClipAtPoint, which
  // never had a source.
  v.fromSource = true;
  v.volumeScale = volumeScale;
  v.clip = std::move(data);
  return begin(std::move(v));
}

VoiceId AudioService::PlayClipAtPoint(const AudioClip& clipName, Vec3 position, float volume) {
  auto data = clip(clipName);
  if (!data) return 0;
  Voice v;
  v.start.kind = VoiceKind::AtPoint;
  v.start.params.positional = true;
  v.start.params.position = position;
  v.volumeScale = volume;
  v.clip = std::move(data);
  return begin(std::move(v));
}

void AudioService::end(size_t index) {
  // Copied first, because the erase removes the voice that holds it.
  const VoiceId id = voices_[index].start.id;
  voices_.erase(voices_.begin() + static_cast<std::ptrdiff_t>(index));
  backend_->stop(id);
}

void AudioService::stop(VoiceId id) {
  for (size_t i = 0; i < voices_.size(); ++i)
    if (voices_[i].start.id == id) return end(i);
}

void AudioService::stopAll(const AudioSource& source) {
  // Runs backwards, so that an erase shifts only voices already checked.
  for (size_t i = voices_.size(); i-- > 0;)
    if (voices_[i].source.get() == &source) end(i);
}

bool AudioService::isPlaying(VoiceId id) const {
  return id != 0 && std::any_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.start.id == id; });
}

void AudioService::lateFrame() {
  // The first enabled listener found is used; if there is none, the back-end gets no listener
  // update this frame.
  for (AudioListener* listener : world().FindObjectsOfType<AudioListener>())
    if (listener->enabled()) {
      backend_->setListener(listener->transform().position(), listener->transform().rotation());
      break;
    }
  const double dt = world().time.unscaledDeltaTime;
  const uint64_t frame = world().time.frameCount;
  // Backwards for the same reason as in stopAll(). `v` must not be used after end(i).
  for (size_t i = voices_.size(); i-- > 0;) {
    Voice& v = voices_[i];
    // A source that is gone takes its voices with it (a disabled one stops them itself).
    if (v.fromSource && !v.source) {
      end(i);
      continue;
    }
    const VoiceParams p = paramsOf(v);
    // The frame that started a voice does not count towards its length.
    if (v.start.frame != frame) v.played += dt * p.pitch;
    // `played` grows by dt times pitch, so a 1-second clip at pitch 2 ends after half a second of
    // unscaled time. A looping voice is not ended here.
    if (!p.loop && v.played >= v.clip->length) {
      end(i);
      continue;
    }
    backend_->update(v.start.id, p);
  }
}

}  // namespace norvo
