// The SDL mixer back-end against SDL's file-writing sound device: what plays reaches the device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/audio/audio_source.h"
#include "platform/audio/sdl_mixer_backend.h"

namespace norvo {
namespace {

struct Heard {
  int peak = 0;            // of the 16-bit samples
  double crossings = 0;    // sign changes of the left channel per sounding frame
};

Heard Listen(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  Heard h;
  int16_t frame[2];
  int sounding = 0, changes = 0, last = 0;
  while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
    h.peak = std::max({h.peak, std::abs(static_cast<int>(frame[0])), std::abs(static_cast<int>(frame[1]))});
    if (frame[0] == 0) continue;
    ++sounding;
    const int sign = frame[0] > 0 ? 1 : -1;
    changes += last != 0 && sign != last;
    last = sign;
  }
  h.crossings = sounding ? static_cast<double>(changes) / sounding : 0;
  return h;
}

Heard WhilePlaying(bool play, float volume, float pitch = 1) {
  const auto file = std::filesystem::temp_directory_path() / ("norvo_mix_" + std::to_string(::getpid()) + ".raw");
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    World world;
    World::Scope scope(world);
    EXPECT_TRUE(UseSdlMixerAudio(world));
    EXPECT_EQ(world.service<AudioService>().recorder(), nullptr);
    auto* s = world.CreateObject("Car")->AddComponent<AudioSource>();
    s->clip = AudioClip("engine");
    s->loop = true;
    s->volume = volume;
    s->pitch = pitch;
    if (play) s->Play();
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
  EXPECT_NEAR(quarter.peak, full.peak / 4, full.peak / 20);
  EXPECT_NEAR(octave.crossings / full.crossings, 2.0, 0.2) << "double pitch, double frequency";
}

}  // namespace
}  // namespace norvo
