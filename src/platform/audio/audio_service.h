#pragma once
// The world's audio: loads clips by name, keeps the voices that play (one per Play of a source,
// one per one-shot, one per sound played at a point), makes them follow their source's volume,
// pitch and position once per frame, ends them when their clip has played out, and hands all of
// it to a back-end: the SDL mixer in the client, or the recorder that headless runs and tests
// read. Voices run on real time, so a paused game (time scale 0) still finishes its sounds.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/engine/world.h"

namespace norvo {

class AudioSource;

using VoiceId = uint64_t;
enum class VoiceKind { Play, OneShot, AtPoint };

// What a back-end needs to sound one voice right now.
struct VoiceParams {
  float volume = 1;          // 0..1, master volume included
  float pitch = 1;           // playback rate; 2 = an octave up and half as long
  bool loop = false;
  bool positional = false;   // attenuated and panned from the listener
  Vec3 position;             // world position of a positional voice
  float minDistance = 1;     // full volume up to here
  float maxDistance = 500;   // silent from here on
};

struct VoiceStart {
  VoiceId id = 0;
  VoiceKind kind = VoiceKind::Play;
  std::string source;        // name of the source's object; "" for a sound played at a point
  double time = 0;           // game time of the start
  uint64_t frame = 0;
  VoiceParams params;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void start(const VoiceStart& voice, const ClipData& clip) = 0;
  virtual void update(VoiceId id, const VoiceParams& params) = 0;  // once per frame per live voice
  virtual void stop(VoiceId id) = 0;                              // also when a clip has played out
  virtual void setListener(Vec3 position, Quat rotation) = 0;
};

// The headless back-end: remembers the voices it was asked to start, with what changed later,
// for tests to read. Only the latest `kKept` sounds are kept; a program, which nothing reads them
// in, keeps none (a footstep's record every half second grew a client by 0.5 KB/s for half an hour).
class AudioRecorder : public AudioBackend {
 public:
  struct Sound {
    VoiceStart start;
    std::string clip;
    VoiceParams current;       // the latest parameters (pitch of an engine sound, say)
    double stoppedAt = -1;     // game time of the stop; -1 while it plays
    bool playing() const { return stoppedAt < 0; }
  };

  static constexpr size_t kKept = 4096;

  explicit AudioRecorder(World& world) : world_(world) {}
  void start(const VoiceStart& voice, const ClipData& clip) override;
  void update(VoiceId id, const VoiceParams& params) override;
  void stop(VoiceId id) override;
  void setListener(Vec3 position, Quat) override { listener_ = position; }

  // The sounds started, oldest first.
  const std::deque<Sound>& sounds() const { return sounds_; }
  std::vector<const Sound*> playing() const;
  int count(const std::string& clip) const;
  Vec3 listener() const { return listener_; }
  void clear() { sounds_.clear(); }
  void setKept(size_t kept);  // how many of the latest sounds stay

 private:
  Sound* find(VoiceId id);
  World& world_;
  std::deque<Sound> sounds_;
  size_t kept_ = kKept;
  Vec3 listener_;
};

class AudioService : public WorldService {
 public:
  explicit AudioService(World& world);
  ~AudioService() override;

  // The clip's data, loaded from <data>/audio/<name>.wav on first use; nullptr for an empty clip
  // or one that cannot be loaded (one error line per name).
  std::shared_ptr<const ClipData> clip(const AudioClip& clip);

  // Replaces the back-end; playing voices stop first.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  // The recorder while it is the back-end (headless), else nullptr.
  AudioRecorder* recorder() { return recorder_; }

  // 0..1 each: every voice is scaled by the master volume and by the music volume (a source
  // marked music) or the effects volume (everything else).
  float masterVolume = 1;
  float musicVolume = 1;
  float effectsVolume = 1;

  // A voice of `source` (its main clip for Play, else a one-shot scaled by `volumeScale`); 0 when
  // nothing plays (missing clip).
  VoiceId play(AudioSource& source, const AudioClip& clip, VoiceKind kind, float volumeScale = 1);
  VoiceId PlayClipAtPoint(const AudioClip& clip, Vec3 position, float volume = 1);
  void stop(VoiceId id);
  void stopAll(const AudioSource& source);
  bool isPlaying(VoiceId id) const;
  size_t voiceCount() const { return voices_.size(); }

  void lateFrame() override;

 private:
  struct Voice {
    VoiceStart start;
    Ref<AudioSource> source;     // empty for a sound at a point
    bool fromSource = false;
    float volumeScale = 1;
    std::shared_ptr<const ClipData> clip;
    double played = 0;           // seconds of the clip played (pitch included)
  };
  VoiceId begin(Voice voice);
  VoiceParams paramsOf(const Voice& v) const;
  void end(size_t index);

  std::unique_ptr<AudioBackend> backend_;
  AudioRecorder* recorder_ = nullptr;
  std::map<std::string, std::shared_ptr<const ClipData>> clips_;
  std::vector<Voice> voices_;
  VoiceId nextId_ = 1;
};

}  // namespace norvo
