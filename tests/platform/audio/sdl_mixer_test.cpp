// The SDL mixer back-end against SDL's file-writing sound device: what plays reaches the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/sdl_mixer_backend.h"

namespace norvo {
namespace {

// Plays a looping source through the SDL mixer into a raw sample file, then measures what was
// written. WhilePlaying builds a world, runs it in real time for about 0.3 s and hands the file to
// Listen, which boils the samples down to a Heard. The tests make several such runs and mostly
// compare their peaks and crossing rates as ratios, so they depend little on the clip's own level.
struct Heard {
  int peak = 0;            // of the 16-bit samples
  int left = 0, right = 0; // peaks of each channel
  double crossings = 0;    // sign changes of the left channel per sounding frame
};

Heard Listen(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Heard h;
  int16_t frame[2];
  int sounding = 0, changes = 0, last = 0;
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    h.left = std::max(h.left, std::abs(static_cast<int>(frame[0])));
    h.right = std::max(h.right, std::abs(static_cast<int>(frame[1])));
    h.peak = std::max(h.left, h.right);
    // Zero samples are neither counted nor given a sign, so silence around the sound does not
    // dilute the rate. The last sign is kept across them: 5, 0, -5 is one change in two sounding
    // frames, 0.5.
    if (frame[0] == 0) continue;
    ++sounding;
    const int sign = frame[0] > 0 ? 1 : -1;
    changes += last != 0 && sign != last;
    last = sign;
  }
  h.crossings = sounding ? static_cast<double>(changes) / sounding : 0;
  return h;
}

// A flat source, or with `at` a positional one heard by a listener at the origin facing +Z.
Heard WhilePlaying(bool play, float volume, float pitch = 1, std::optional<Vec3> at = std::nullopt) {
  // The process id in the name keeps test processes running side by side out of each other's file.
  const auto file = std::filesystem::temp_directory_path() / ("norvo_mix_" + std::to_string(::getpid()) + ".raw");
  // Both variables must be set before the mixer is set up below, because SDL picks its audio
  // driver when audio is initialised.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    // The world lives in this inner block so that it is gone before Listen reads the file.
    World world;
    World::Scope scope(world);
    EXPECT_TRUE(UseSdlMixerAudio(world));
    // There is no recorder with this back-end, so the file is the one place to measure the sound.
    EXPECT_EQ(world.service<AudioService>().recorder(), nullptr);
    auto* s = world.CreateObject("Car")->AddComponent<AudioSource>();
    s->clip = AudioClip("engine");
    s->loop = true;
    s->volume = volume;
    s->pitch = pitch;
    if (at) {
      s->spatial = true;
      s->transform().setPosition(*at);
      world.CreateObject("Ear")->AddComponent<AudioListener>();
    }
    if (play) s->Play();
    // The device consumes sound in real time, so each 0.02 s tick is matched by a 20 ms sleep;
    // ticks alone would be over before much was written.
    for (int i = 0; i < 15; ++i) {
      world.Tick(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  const Heard heard = Listen(file);
  std::filesystem::remove(file);
  return heard;
}

TEST(SdlMixerTest, PlayingVoicesReachTheDeviceAtTheirVolumeAndPitch) {
  EXPECT_EQ(WhilePlaying(false, 1).peak, 0) << "silence when nothing plays";
  const Heard full = WhilePlaying(true, 1);
  const Heard quarter = WhilePlaying(true, 0.25f);
  const Heard octave = WhilePlaying(true, 1, 2);
  EXPECT_GT(full.peak, 8000);
  // With a full peak of 20000 this expects 5000, give or take 1000.
  EXPECT_NEAR(quarter.peak, full.peak / 4, full.peak / 20);
  EXPECT_NEAR(octave.crossings / full.crossings, 2.0, 0.2) << "double pitch, double frequency";
}

TEST(SdlMixerTest, PositionalVoicesFadeWithDistanceAndPanToTheirSide) {
  const Heard near = WhilePlaying(true, 1, 1, Vec3{0, 0, 1});
  const Heard far = WhilePlaying(true, 1, 1, Vec3{0, 0, 4});
  const Heard right = WhilePlaying(true, 1, 1, Vec3{1, 0, 0});
  const Heard gone = WhilePlaying(true, 1, 1, Vec3{0, 0, 600});
  EXPECT_NEAR(far.peak, near.peak / 4, near.peak / 20) << "beyond the minimum distance the gain falls as 1/d";
  EXPECT_NEAR(near.left, near.right, near.peak / 50) << "straight ahead is centred";
  EXPECT_LT(right.left, right.right / 10) << "a source to the right is heard on the right";
  EXPECT_EQ(gone.peak, 0) << "silent past the maximum distance";
}

}  // namespace
}  // namespace norvo
