// The preference store: values by kind, missing keys, durability, and failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "../../support/test_data.h"
#include "platform/engine/world.h"

namespace norvo::testing {
namespace {

TEST(Preferences, ValuesByKindAndMissingKeys) {
  TestData data;
  World world(WorldOptions{}.withPrefs(data.path("prefs.db")));
  Preferences& p = world.prefs();
  EXPECT_EQ(p.GetString("none"), "");
  EXPECT_EQ(p.GetInt("none"), 0);
  EXPECT_EQ(p.GetFloat("none"), 0.0f);
  EXPECT_FALSE(p.HasKey("none"));
  p.SetString("name", "Lí 李");
  p.SetInt("kills", -12);
  p.SetFloat("volume", 0.25f);
  EXPECT_EQ(p.GetString("name"), "Lí 李");
  EXPECT_EQ(p.GetInt("kills"), -12);
  EXPECT_EQ(p.GetFloat("volume"), 0.25f);
  EXPECT_EQ(p.GetInt("name"), 0) << "a key of another kind reads as missing";
  p.SetString("Robert'); DROP TABLE prefs;--", "x");
  EXPECT_EQ(p.GetString("Robert'); DROP TABLE prefs;--"), "x");
  p.DeleteKey("kills");
  EXPECT_FALSE(p.HasKey("kills"));
}

TEST(Preferences, DurableOnceTheFrameEnds) {
  TestData data;
  {
    World world(WorldOptions{}.withPrefs(data.path("prefs.db")));
    world.prefs().SetInt("level", 4);
    world.Tick(0.02f);
  }
  World again(WorldOptions{}.withPrefs(data.path("prefs.db")));
  EXPECT_EQ(again.prefs().GetInt("level"), 4);
}

// A writer process commits a counter and a matching text every frame and is killed at a random
// moment; the reopened store must hold one whole frame's values.
TEST(Preferences, AKilledWriterLeavesNoHalfWrittenValue) {
  TestData data;
  const std::string path = data.path("prefs.db");
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    World world(WorldOptions{}.withPrefs(path));
    for (int i = 1;; ++i) {
      world.prefs().SetInt("counter", i);
      world.prefs().SetString("text", std::string(static_cast<size_t>(1000 + i % 500), 'a' + static_cast<char>(i % 26)));
      world.prefs().SetInt("copy", i);
      world.Tick(0.02f);
      if (i == 50) (void)!write(pipeFds[1], "k", 1);
    }
  }
  close(pipeFds[1]);
  char c;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  usleep(20000);
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  close(pipeFds[0]);

  World reader(WorldOptions{}.withPrefs(path));
  int counter = reader.prefs().GetInt("counter");
  EXPECT_GE(counter, 50);
  EXPECT_EQ(reader.prefs().GetInt("copy"), counter);
  EXPECT_EQ(reader.prefs().GetString("text"),
            std::string(static_cast<size_t>(1000 + counter % 500), 'a' + static_cast<char>(counter % 26)));
}

TEST(Preferences, AFailedWriteRaisesTheStoresError) {
  TestData data;
  const std::string path = data.path("prefs.db");
  { World first(WorldOptions{}.withPrefs(path)); }
  World world(WorldOptions{}.withPrefs(path));
  // Another connection holds the write lock, so this store cannot write.
  Preferences blocker(path, world.log());
  blocker.SetInt("held", 1);  // opens a transaction that is not committed yet
  LogCapture capture(world.log());
  try {
    world.prefs().SetInt("x", 1);
    FAIL() << "expected the store's error";
  } catch (const PreferenceStoreError& e) {
    EXPECT_STREQ(e.what(), "Could not store preference value");
  }
  blocker.Save();
}

TEST(Preferences, AnUnopenableFileFallsBackToMemory) {
  TestData data;
  World world(WorldOptions{}.withPrefs(data.path("no/such/dir/prefs.db")));
  world.prefs().SetInt("k", 3);
  EXPECT_EQ(world.prefs().GetInt("k"), 3);
}

}  // namespace
}  // namespace norvo::testing
