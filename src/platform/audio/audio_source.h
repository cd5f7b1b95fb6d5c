#pragma once
// A sound source on an object: a main clip that Play starts (looping if asked), one-shots that
// layer over it, and sounds played at a point without any source. A disabled source, or one on
// an inactive object, plays nothing and stops what it was playing. Volume and pitch changes
// reach playing voices on the next frame.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_service.h"
#include "platform/engine/component.h"

namespace norvo {

class AudioSource : public Component {
 public:
  AudioClip clip;
  float volume = 1;           // 0..1
  float pitch = 1;            // playback rate, clamped to 0.05..4
  bool loop = false;
  bool playOnAwake = false;   // Play whenever the source is enabled
  bool spatial = false;       // positional (attenuated by distance) rather than flat
  float minDistance = 1;
  float maxDistance = 500;
  bool mute = false;
  bool music = false;         // heard at the music volume rather than the effects volume

  void Play();
  void Stop();                // the main clip and every one-shot
  bool isPlaying() const;     // the main clip is playing
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1);
  // A positional sound at `position` in the current world, at `volume`.
  static void PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume = 1);

  void OnEnable() override;
  void OnDisable() override;

 private:
  bool canPlay() const;
  PerInstance<VoiceId> main_;
};

// Where the player hears from: the first enabled listener of the world.
class AudioListener : public Component {};

}  // namespace norvo
