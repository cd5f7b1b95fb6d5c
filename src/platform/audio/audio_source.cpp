#include "platform/audio/audio_source.h"

#include "platform/engine/reflect.h"

namespace norvo {

NORVO_COMPONENT(AudioSource, Component) {
  type.fields<&Self::clip, &Self::music, &Self::volume, &Self::pitch, &Self::loop, &Self::playOnAwake, &Self::spatial,
              &Self::minDistance, &Self::maxDistance, &Self::mute>();
  type.methods<&Self::Play, &Self::Stop>();
}

NORVO_COMPONENT(AudioListener, Component) {}

bool AudioSource::canPlay() const { return isActiveAndEnabled(); }

void AudioSource::Play() {
  if (!canPlay()) return;
  auto& audio = world().service<AudioService>();
  // Play restarts the main clip; one-shots carry on.
  audio.stop(*main_);
  *main_ = audio.play(*this, clip, VoiceKind::Play);
}

void AudioSource::Stop() { world().service<AudioService>().stopAll(*this); }

bool AudioSource::isPlaying() const {
  // Looks the service up with findService and takes its absence as silence.
  auto* audio = world().findService<AudioService>();
  return audio && audio->isPlaying(*main_);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!canPlay()) return;
  world().service<AudioService>().play(*this, oneShot, VoiceKind::OneShot, volumeScale);
}

void AudioSource::PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume) {
  // Without a current world the call does nothing.
  if (World* w = World::Current()) w->service<AudioService>().PlayClipAtPoint(clip, position, volume);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  // Ids begin at 1, so the 0 stored below names no voice and isPlaying answers false from then on.
  if (auto* audio = world().findService<AudioService>()) audio->stopAll(*this);
  *main_ = 0;
}

}  // namespace norvo
