#pragma once
// Sound clips by name: "step" is data/audio/step.wav. Components hold an AudioClip handle (the
// name, set from data as a string); the world's audio service loads the file on first play.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/reflect.h"

namespace norvo {

class AudioClip {
 public:
  AudioClip() = default;
  explicit AudioClip(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }
  explicit operator bool() const { return !name_.empty(); }
  bool operator==(const AudioClip&) const = default;

 private:
  std::string name_;
};

// A loaded clip: its PCM format as stored in the file and the file's bytes (a back-end decodes
// them as it likes). `length` is in seconds at pitch 1.
struct ClipData {
  std::string name;
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  float length = 0;
  std::vector<uint8_t> file;
};

// Reads a RIFF/WAVE file of integer PCM (8, 16, 24 or 32 bits) or 32-bit float. Returns nullptr
// and sets `error` when the bytes are not such a file; never reads past the buffer.
std::shared_ptr<ClipData> ParseWav(std::string name, std::vector<uint8_t> file, std::string& error);

// Clip fields in data: a clip name as a string, or null for none.
template <>
struct FieldTraits<AudioClip> {
  static void read(AudioClip& out, const DataValue& v, DataContext& ctx) {
    out = AudioClip(ctx.readAssetName(v, kAudioAsset));
  }
  static void write(const AudioClip& v, DataWriter& w) {
    if (v.empty()) w.Null();
    else w.String(v.name());
  }
  static std::string dataType() { return "sound clip"; }
};

}  // namespace norvo
