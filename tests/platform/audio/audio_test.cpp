// Sound sources against the headless recorder: what played, when, how loud, how fast, where.
#include <gtest/gtest.h>

#include "platform/app/main_loop.h"
#include "platform/audio/audio_service.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/object_builder.h"
#include "platform/engine/reflect.h"
#include "platform/engine/scene_manager.h"
#include "platform/engine/world.h"

namespace norvo {
namespace {

// Drives a World in small ticks and reads back what the audio service's recorder noted about the
// sounds that were started. The fixture holds the world and a Scope over it; makeSource puts an
// AudioSource on a new object, run moves game time on, and rec reaches the recorder. A test sets
// the source's fields, starts a sound, then looks at the start values, the current values or the
// sounds still playing. Fields changed after Play are looked for after a further tick. The WAV
// test at the end needs no world and feeds hand-built bytes to ParseWav.
class AudioTest : public ::testing::Test {
 protected:
  AudioTest() : scope(world) {}

  AudioSource* makeSource(const std::string& name, const std::string& clip) {
    SceneObject* o = world.CreateObject(name);
    auto* s = o->AddComponent<AudioSource>();
    s->clip = AudioClip(clip);
    return s;
  }
  void run(float seconds) {
    // Time moves in whole ticks of 0.02 s, so 0.35 would round up to 18 ticks. The small margin
    // keeps the summed float error from adding a tick: 0.1 gives five even if t ends a hair below
    // 0.1.
    for (float t = 0; t < seconds - 1e-4f; t += 0.02f) world.Tick(0.02f);
  }
  // Works only while the service has a recorder, as it has in the default world used here.
  AudioRecorder& rec() { return *world.service<AudioService>().recorder(); }

  // Declared before scope, because members are built in this order and scope takes the world; on
  // the way out scope goes first.
  World world;
  World::Scope scope;
};

TEST_F(AudioTest, PlayRecordsTheStartAndEndsWhenTheClipHasPlayedOut) {
  auto clip = world.service<AudioService>().clip(AudioClip("shot"));
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length, 0.35f, 0.001f);

  AudioSource* s = makeSource("Gun", "shot");
  s->volume = 0.5f;
  // Five ticks before Play move the clock off zero, so the recorded start time of 0.1 shows that
  // it is taken from the clock.
  run(0.1f);
  s->Play();
  ASSERT_EQ(rec().sounds().size(), 1u);
  const auto& sound = rec().sounds()[0];
  EXPECT_EQ(sound.clip, "shot");
  EXPECT_EQ(sound.start.kind, VoiceKind::Play);
  EXPECT_EQ(sound.start.source, "Gun");
  EXPECT_NEAR(sound.start.time, 0.1, 1e-4);
  EXPECT_FLOAT_EQ(sound.start.params.volume, 0.5f);
  EXPECT_FALSE(sound.start.params.positional);
  EXPECT_TRUE(s->isPlaying());

  // The clip lasts 0.35 s: 17 ticks after Play make 0.34 s, still playing, and two more make 0.38
  // s, over.
  run(0.34f);
  EXPECT_TRUE(s->isPlaying());
  run(0.04f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_FALSE(rec().sounds()[0].playing());
}

TEST_F(AudioTest, PitchChangesLengthAndReachesAPlayingVoice) {
  AudioSource* s = makeSource("Gun", "shot");
  s->pitch = 2;
  s->Play();
  run(0.16f);
  EXPECT_TRUE(s->isPlaying());
  run(0.04f);
  EXPECT_FALSE(s->isPlaying()) << "0.35 s at double rate lasts 0.175 s";

  AudioSource* engine = makeSource("Car", "engine");
  engine->loop = true;
  engine->Play();
  // Changed after Play, so the test reads the sound's current values, not those at its start. It
  // is the last sound in the list because the gun's came first.
  engine->pitch = 1.7f;
  run(0.02f);
  EXPECT_FLOAT_EQ(rec().sounds().back().current.pitch, 1.7f);
  engine->pitch = 9;
  run(0.02f);
  EXPECT_FLOAT_EQ(rec().sounds().back().current.pitch, 4.0f) << "clamped";
}

TEST_F(AudioTest, LoopPlaysUntilStopped) {
  AudioSource* s = makeSource("Car", "engine");
  s->loop = true;
  s->Play();
  run(2.0f);  // four times the clip's length
  EXPECT_TRUE(s->isPlaying());
  EXPECT_TRUE(rec().sounds()[0].start.params.loop);
  // No tick follows Stop, so it has to take effect within the call. The 100 ticks before it put
  // the stop at 2.0 s, give or take the rounding of the sum.
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_NEAR(rec().sounds()[0].stoppedAt, 2.0, 1e-3);
}

TEST_F(AudioTest, OneShotsLayerOverTheMainClipWithTheirOwnVolume) {
  AudioSource* s = makeSource("Player", "engine");
  s->volume = 0.5f;
  s->loop = true;
  s->Play();
  // The one-shot's scale multiplies the source's volume: 0.5 * 0.8 = 0.4. Without a scale the
  // volume stays at 0.5.
  s->PlayOneShot(AudioClip("step"), 0.8f);
  s->PlayOneShot(AudioClip("step"));
  ASSERT_EQ(rec().sounds().size(), 3u);
  EXPECT_EQ(rec().sounds()[1].start.kind, VoiceKind::OneShot);
  EXPECT_FLOAT_EQ(rec().sounds()[1].start.params.volume, 0.4f);
  EXPECT_FLOAT_EQ(rec().sounds()[2].start.params.volume, 0.5f);
  EXPECT_EQ(rec().playing().size(), 3u);
  run(0.14f);  // the steps (0.12 s) are over, the loop goes on
  EXPECT_EQ(rec().playing().size(), 1u);
  EXPECT_TRUE(s->isPlaying());
  // Both steps have ended by now and are still counted, so count covers finished sounds too.
  EXPECT_EQ(rec().count("step"), 2);
}

TEST_F(AudioTest, RecorderKeepsOnlyTheLatestSounds) {
  // Each position's x is the sound's index. With three more sounds than are kept, indexes 0, 1 and
  // 2 drop out and the front is number 3.
  for (size_t i = 0; i < AudioRecorder::kKept + 3; ++i) AudioSource::PlayClipAtPoint(AudioClip("click"), {float(i), 0, 0});
  ASSERT_EQ(rec().sounds().size(), AudioRecorder::kKept);
  EXPECT_EQ(rec().sounds().front().start.params.position.x, 3.0f);
  run(0.1f);  // the clicks (0.03 s) end, the stops of forgotten sounds find nothing
  EXPECT_TRUE(rec().playing().empty());
}

TEST_F(AudioTest, PlayClipAtPointIsPositionalAndNeedsNoSource) {
  AudioSource::PlayClipAtPoint(AudioClip("pickup"), {3, 1, -2}, 0.75f);
  ASSERT_EQ(rec().sounds().size(), 1u);
  const auto& s = rec().sounds()[0];
  EXPECT_EQ(s.start.kind, VoiceKind::AtPoint);
  EXPECT_EQ(s.start.source, "");
  EXPECT_TRUE(s.start.params.positional);
  EXPECT_EQ(s.start.params.position, Vec3(3, 1, -2));
  EXPECT_FLOAT_EQ(s.start.params.volume, 0.75f);
}

TEST_F(AudioTest, SpatialSourceVoicesFollowTheObject) {
  AudioSource* s = makeSource("Car", "engine");
  s->spatial = true;
  s->loop = true;
  s->Play();
  // Moved after Play, so a match shows that the voice follows the object instead of keeping the
  // place where it started.
  s->transform().setPosition({10, 0, 5});
  run(0.02f);
  EXPECT_TRUE(rec().sounds()[0].current.positional);
  EXPECT_EQ(rec().sounds()[0].current.position, Vec3(10, 0, 5));

  // The older listener is disabled and stays where it was created, so the recorder has to report
  // the enabled one.
  world.CreateObject("Old ear")->AddComponent<AudioListener>()->SetEnabled(false);
  SceneObject* ear = world.CreateObject("Ear");
  ear->AddComponent<AudioListener>();
  ear->transform().setPosition({1, 2, 3});
  run(0.02f);
  EXPECT_EQ(rec().listener(), Vec3(1, 2, 3));
}

TEST_F(AudioTest, DisabledOrGoneSourcesAreSilent) {
  AudioSource* s = makeSource("Bot", "engine");
  s->loop = true;
  s->SetEnabled(false);
  s->Play();
  s->PlayOneShot(AudioClip("shot"));
  // The whole list is empty, not just the playing sounds: a refused Play leaves no record at all.
  EXPECT_TRUE(rec().sounds().empty());

  s->SetEnabled(true);
  s->Play();
  s->PlayOneShot(AudioClip("shot"));
  EXPECT_EQ(rec().playing().size(), 2u);
  s->SetEnabled(false);
  EXPECT_TRUE(rec().playing().empty()) << "disabling stops every voice";

  s->SetEnabled(true);
  s->Play();
  // Destroy is deferred, so a tick has to pass before the voices are gone. The service's own voice
  // count is checked besides the recorder.
  world.Destroy(&s->object());
  run(0.02f);
  EXPECT_TRUE(rec().playing().empty());
  EXPECT_EQ(world.service<AudioService>().voiceCount(), 0u);
}

TEST_F(AudioTest, PlayOnAwakeAndFieldsFromData) {
  const Json d = Json::parse(R"({"name": "Radio", "components": [
      {"type": "AudioSource", "clip": "engine", "loop": true, "playOnAwake": true, "volume": 0.25,
       "pitch": 1.5, "spatial": true}]})");
  DataContext ctx(world, "inline");
  ObjectBuilder builder(world, ctx);
  builder.build(d);
  // The fields have to be set before adopt brings the objects into the world, since the sound
  // starts with no tick run and must already carry the volume and pitch from the data.
  builder.applyFields();
  world.adopt(builder.objects, &world.scenes().activeScene());
  ASSERT_EQ(rec().sounds().size(), 1u);
  const auto& s = rec().sounds()[0];
  EXPECT_EQ(s.start.source, "Radio");
  EXPECT_FLOAT_EQ(s.start.params.volume, 0.25f);
  EXPECT_FLOAT_EQ(s.start.params.pitch, 1.5f);
  EXPECT_TRUE(s.start.params.loop && s.start.params.positional);
}

TEST_F(AudioTest, MissingClipLogsOnceAndPlaysNothing) {
  LogCapture log(world.log());
  AudioSource* s = makeSource("Gun", "no_such_clip");
  s->Play();
  s->Play();
  EXPECT_TRUE(rec().sounds().empty());
  int errors = 0;
  // Counts just the errors that name the clip, so other log lines cannot disturb the result. The
  // second Play must not add one.
  for (const auto& line : log.lines())
    if (line.level == LogLevel::Error && line.text.find("no_such_clip") != std::string::npos) ++errors;
  EXPECT_EQ(errors, 1);
}

TEST(WavTest, ParsesFormatsAndRefusesBrokenFiles) {
  // Builds a 44-byte header followed by dataBytes zeros. The size written in the data chunk is a
  // separate argument, so a header can claim more than is there.
  auto wav = [](uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t dataBytes,
                uint32_t claimedData) {
    std::vector<uint8_t> b;
    // WAV numbers are little-endian, so the low byte goes first.
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i))); };
    auto put16 = [&](uint16_t v) { b.push_back(static_cast<uint8_t>(v)); b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    // The RIFF size leaves out its own tag and size field: 44 + dataBytes - 8 = 36 + dataBytes.
    tag("RIFF"); put32(36 + dataBytes); tag("WAVE");
    tag("fmt "); put32(16); put16(format); put16(channels); put32(rate);
    put32(rate * channels * bits / 8); put16(static_cast<uint16_t>(channels * bits / 8)); put16(bits);
    tag("data"); put32(claimedData);
    b.resize(b.size() + dataBytes);
    return b;
  };
  std::string error;
  // 8000 frames of 2 channels at 2 bytes make 32000 bytes, one second.
  auto stereo = ParseWav("a", wav(1, 2, 8000, 16, 32000, 32000), error);
  ASSERT_TRUE(stereo) << error;
  EXPECT_EQ(stereo->channels, 2);
  EXPECT_NEAR(stereo->length, 1.0f, 1e-6f);
  // The header claims 100000 bytes but 4000 follow; at 8000 bytes a second that is 0.5 s.
  auto truncated = ParseWav("b", wav(1, 1, 8000, 8, 4000, 100000), error);
  ASSERT_TRUE(truncated) << "a cut data chunk plays what is there";
  EXPECT_NEAR(truncated->length, 0.5f, 1e-6f);
  EXPECT_TRUE(ParseWav("c", wav(3, 1, 8000, 32, 64, 64), error));

  struct Bad { std::vector<uint8_t> bytes; const char* why; };
  // The entries made with wav() each change one field of a mono 16-bit file of format 1, so a
  // wrong acceptance points at that field.
  std::vector<Bad> bad = {
      {{}, "empty"},
      {std::vector<uint8_t>(44, 0), "not RIFF"},
      {wav(2, 1, 8000, 16, 64, 64), "ADPCM"},
      {wav(1, 0, 8000, 16, 64, 64), "no channels"},
      {wav(1, 1, 8000, 12, 64, 64), "odd bit depth"},
  };
  auto noData = wav(1, 1, 8000, 16, 0, 0);
  // The first 36 bytes are the RIFF header (12) and the format chunk (24), so the cut falls just
  // before the data tag.
  noData.resize(36);
  bad.push_back({noData, "no data chunk"});
  for (const auto& b : bad) EXPECT_FALSE(ParseWav("x", b.bytes, error)) << b.why;
}

// Plays a footstep every frame.
class StepEachFrame : public Component {
 public:
  AudioSource* feet = nullptr;
  void Update() override { feet->PlayOneShot(AudioClip("step"), 1); }
};
NORVO_COMPONENT(StepEachFrame, Component) {}

// A program has nothing that reads the record: a headless client's footsteps would otherwise
// pile up for half an hour before the oldest went.
TEST_F(AudioTest, AHeadlessProgramKeepsNoRecordOfItsSounds) {
  AudioSource* s = makeSource("Feet", "step");
  world.CreateObject("Walker")->AddComponent<StepEachFrame>()->feet = s;
  LoopOptions loop;
  loop.headless = true;
  loop.frames = 50;
  loop.fixedDt = 0.02f;
  EXPECT_EQ(RunMainLoop(world, loop, {}), 0);
  EXPECT_TRUE(rec().sounds().empty());
}

}  // namespace
}  // namespace norvo
