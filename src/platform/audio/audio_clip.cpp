/*
 * Checks the bytes of a RIFF/WAVE file and describes them as a ClipData without decoding any
 * samples. ParseWav walks the chunks, noting the format fields and the size of the sample data,
 * and validates them once the walk is over, so the two chunks may come in either order. The file's
 * bytes then move into the clip unchanged.
 */
#include "platform/audio/audio_clip.h"

namespace norvo {

namespace {
// The top byte is widened first, since shifting it as an int could run into the sign bit.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
}  // namespace

std::shared_ptr<ClipData> ParseWav(std::string name, std::vector<uint8_t> file, std::string& error) {
  const size_t n = file.size();
  const uint8_t* b = file.data();
  // The length test comes first and keeps the two tag reads inside the buffer.
  if (n < 12 || std::string(reinterpret_cast<const char*>(b), 4) != "RIFF" ||
      std::string(reinterpret_cast<const char*>(b + 8), 4) != "WAVE") {
    error = "not a WAVE file";
    return nullptr;
  }
  auto clip = std::make_shared<ClipData>();
  clip->name = std::move(name);
  uint16_t format = 0, blockAlign = 0;
  bool haveFormat = false;
  uint64_t dataBytes = 0;
  bool haveData = false;
  size_t at = 12;
  while (at + 8 <= n) {
    const std::string id(reinterpret_cast<const char*>(b + at), 4);
    const uint64_t size = le32(b + at + 4);
    const size_t body = at + 8;
    // Compared by subtraction: `body` is at most n here, so n - body cannot wrap.
    if (size > n - body) {
      // A truncated data chunk still plays what is there; anything else is broken.
      if (id != "data") break;
      dataBytes = n - body;
      haveData = true;
      break;
    }
    if (id == "fmt " && size >= 16) {
      format = le16(b + body);
      clip->channels = le16(b + body + 2);
      clip->sampleRate = static_cast<int>(le32(b + body + 4));
      blockAlign = le16(b + body + 12);
      clip->bitsPerSample = le16(b + body + 14);
      // The extensible format keeps the actual format code at the start of its sub-format field,
      // 24 bytes into the chunk.
      if (format == kFormatExtensible && size >= 26) format = le16(b + body + 24);
      haveFormat = true;
    } else if (id == "data") {
      dataBytes = size;
      haveData = true;
    }
    // A chunk of 5 bytes whose body starts at 44 is followed by one at 50.
    at = body + static_cast<size_t>(size) + (size & 1);  // chunks are padded to even sizes
  }
  if (!haveFormat) {
    error = "no format chunk";
    return nullptr;
  }
  if (!haveData) {
    error = "no data chunk";
    return nullptr;
  }
  const bool intPcm = format == kFormatPcm && (clip->bitsPerSample == 8 || clip->bitsPerSample == 16 ||
                                              clip->bitsPerSample == 24 || clip->bitsPerSample == 32);
  const bool floatPcm = format == kFormatFloat && clip->bitsPerSample == 32;
  if (!intPcm && !floatPcm) {
    error = "unsupported sample format " + std::to_string(format) + " with " + std::to_string(clip->bitsPerSample) +
            " bits";
    return nullptr;
  }
  // For 16-bit stereo blockAlign must be 2 * 16 / 8 = 4. The check also rules out a zero
  // blockAlign before the division below.
  if (clip->channels < 1 || clip->channels > 8 || clip->sampleRate < 1000 || clip->sampleRate > 384000 ||
      blockAlign != clip->channels * clip->bitsPerSample / 8) {
    error = "inconsistent format chunk";
    return nullptr;
  }
  // 176400 bytes at 4 bytes a frame are 44100 frames, or 1 second at 44100 Hz. The integer
  // division drops an incomplete last frame.
  clip->length = static_cast<float>(static_cast<double>(dataBytes / blockAlign) / clip->sampleRate);
  clip->file = std::move(file);
  return clip;
}

}  // namespace norvo
