// The preference store: values by kind, missing keys, durability, and failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "../../support/test_data.h"
#include "platform/engine/world.h"

namespace norvo::testing {
namespace {

// "a0", "p1_7": a key per writer and step. (Built by appending: GCC 12 warns falsely on
// `"a" + std::to_string(n)` when optimising.)
std::string Key(const char* prefix, int n) {
  std::string key(prefix);
  key += std::to_string(n);
  return key;
}
// The underscore keeps writer and step apart: writer 1 at step 12 gives "p1_12", writer 11 at step
// 2 gives "p11_2".
std::string Key(const char* prefix, int writer, int n) { return Key(prefix, writer) + "_" + std::to_string(n); }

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
  // Quotes and SQL text in a key are plain characters and must come back as part of an ordinary
  // key.
  p.SetString("Robert'); DROP TABLE prefs;--", "x");
  EXPECT_EQ(p.GetString("Robert'); DROP TABLE prefs;--"), "x");
  p.DeleteKey("kills");
  EXPECT_FALSE(p.HasKey("kills"));
  // A key has one kind at a time. The int 3 replaces the float 0.25, so reading the key as a float
  // gives the default 0.
  p.SetInt("volume", 3);
  EXPECT_EQ(p.GetFloat("volume"), 0.0f) << "the newest kind wins";
  // The frame commits the values set so far, so the DeleteAll that follows has to clear stored
  // values and not just pending ones.
  world.Tick(0.02f);
  p.DeleteAll();
  // Set after DeleteAll but committed by the same frame. It survives only if the clearing is
  // applied before the new value.
  p.SetInt("after", 1);
  EXPECT_FALSE(p.HasKey("name"));
  // The same question is asked before and after the commit, since the old values must be gone from
  // memory and must not come back from the file.
  world.Tick(0.02f);
  EXPECT_FALSE(p.HasKey("name"));
  EXPECT_EQ(p.GetInt("volume"), 0);
  EXPECT_EQ(p.GetInt("after"), 1);
}

TEST(Preferences, DurableOnceTheFrameEnds) {
  TestData data;
  {
    // The inner scope ends this world before the next one opens the path, so the second world can
    // know the value only from the file.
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
  // Through this pipe the child tells the parent that enough frames have been committed.
  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  // The parent has no World yet, so no open SQLite connection is carried across the fork, which
  // SQLite does not allow. The child opens its own.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipeFds[0]);
    World world(WorldOptions{}.withPrefs(path));
    // The loop has no end of its own. The child runs until it is killed and so never returns into
    // the test runner.
    for (int i = 1;; ++i) {
      world.prefs().SetInt("counter", i);
      // Both length and letter follow from i, so the reader can rebuild the text from the counter
      // alone: i = 50 gives 1050 times 'y', as 50 % 26 is 24.
      world.prefs().SetString("text", std::string(static_cast<size_t>(1000 + i % 500), 'a' + static_cast<char>(i % 26)));
      world.prefs().SetInt("copy", i);
      world.Tick(0.02f);
      // Written after the Tick of frame 50, so the byte arrives once 50 frames are committed. The
      // cast and the negation discard the result of write.
      if (i == 50) (void)!write(pipeFds[1], "k", 1);
    }
  }
  // With the parent's write end closed, a child that dies early makes the read return 0 and the
  // assertion fail, where it would otherwise block for good.
  close(pipeFds[1]);
  char c;
  ASSERT_EQ(read(pipeFds[0], &c, 1), 1);
  // Lets the child run on for about 20 ms, so that the kill lands at no particular point of a
  // later frame.
  usleep(20000);
  kill(child, SIGKILL);
  int status = 0;
  // Once the child has been waited for, it is gone and its file locks with it, and the store can
  // be reopened.
  waitpid(child, &status, 0);
  close(pipeFds[0]);

  World reader(WorldOptions{}.withPrefs(path));
  int counter = reader.prefs().GetInt("counter");
  // Frame 50 was committed before the byte was sent, so a lower counter would mean that a finished
  // commit was lost.
  EXPECT_GE(counter, 50);
  EXPECT_EQ(reader.prefs().GetInt("copy"), counter);
  EXPECT_EQ(reader.prefs().GetString("text"),
            std::string(static_cast<size_t>(1000 + counter % 500), 'a' + static_cast<char>(counter % 26)));
}

// Every game of a user shares the default store: a host and a client on one machine.
TEST(Preferences, TwoStoresOnOneFileKeepEveryWrite) {
  TestData data;
  const std::string path = data.path("prefs.db");
  Logger log("prefs");
  {
    // Both stores are open on the file together and save in turn, so neither may write back an old
    // picture of the whole file over the other's keys.
    Preferences a(path, log), b(path, log);
    for (int frame = 0; frame < 3; ++frame) {
      a.SetInt(Key("a", frame), frame);
      b.SetInt(Key("b", frame), frame);
      EXPECT_TRUE(a.Save());
      EXPECT_TRUE(b.Save());
    }
    a.SetString("shared", "from a");
    b.SetString("shared", "from b");
    // The order of these two saves decides the result: b commits second, so its text is the one
    // that stays.
    a.Save();
    b.Save();
  }
  Preferences reader(path, log);
  for (int frame = 0; frame < 3; ++frame) {
    // The default of -1 tells a lost key from the value of frame 0, which is 0 itself.
    EXPECT_EQ(reader.GetInt(Key("a", frame), -1), frame);
    EXPECT_EQ(reader.GetInt(Key("b", frame), -1), frame);
  }
  EXPECT_EQ(reader.GetString("shared"), "from b") << "the last commit wins";
}

// Two game processes write their own keys every frame at the same time; none is lost.
TEST(Preferences, TwoProcessesWritingAtOnceLoseNothing) {
  TestData data;
  const std::string path = data.path("prefs.db");
  { World create(WorldOptions{}.withPrefs(path)); }
  constexpr int kFrames = 100;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      // Opened after the fork, so each child has a connection of its own. The parent's world was
      // closed before the first fork.
      World world(WorldOptions{}.withPrefs(path));
      for (int i = 0; i < kFrames; ++i) {
        world.prefs().SetInt(Key("p", c, i), i);
        world.Tick(0.02f);
      }
      // Leaves without running destructors or the rest of the test runner, so what the parent
      // reads later was stored by the frames themselves. Exit code 3 reports values that no frame
      // managed to commit.
      _exit(world.prefs().unsavedCount() == 0 ? 0 : 3);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal fails here as well, because WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }
  World reader(WorldOptions{}.withPrefs(path));
  for (int c = 0; c < 2; ++c)
    for (int i = 0; i < kFrames; ++i) EXPECT_EQ(reader.prefs().GetInt(Key("p", c, i), -1), i);
}

// Another connection holding the write lock: one released soon is waited for; one held on makes
// the commit fail, and the values stay readable and go in once the lock is free.
TEST(Preferences, ABusyStoreIsWaitedForAndAFailedCommitIsRetried) {
  TestData data;
  const std::string path = data.path("prefs.db");
  Logger log("prefs");
  Preferences store(path, log);
  sqlite3* other = nullptr;
  // A plain SQLite connection plays the part of another program. It is opened after the store,
  // because its INSERT needs the prefs table to exist.
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // Tells whether the statement succeeded. The brief writer ignores the answer; that its
  // statements worked shows at the end, when "other" reads 7.
  auto exec = [&](const char* sql) { return sqlite3_exec(other, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };

  std::promise<void> locked;
  std::thread briefWriter([&] {
    // IMMEDIATE takes the write lock at once, not at the first write.
    exec("BEGIN IMMEDIATE");
    exec("INSERT INTO prefs VALUES ('other', 1, 7)");
    // Signalled with the lock already held, so the Save below is sure to meet a locked file and
    // cannot slip in first.
    locked.set_value();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    exec("COMMIT");
  });
  locked.get_future().wait();
  store.SetInt("mine", 1);
  EXPECT_TRUE(store.Save()) << "waits for the other commit";
  briefWriter.join();

  // Starts after the brief wait, so the lines counted below belong to the commits that fail.
  LogCapture capture(log);
  ASSERT_TRUE(exec("BEGIN IMMEDIATE"));
  store.SetInt("held", 5);
  // Replaces the int 1 committed above by a text. Together with "held" this makes the 2 values
  // that the warning counts.
  store.SetString("mine", "changed");
  EXPECT_FALSE(store.Save());
  ASSERT_EQ(capture.lines().size(), 1u);
  EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
  EXPECT_NE(capture.lines()[0].text.find("Could not store preference value in " + path), std::string::npos)
      << capture.lines()[0].text;
  EXPECT_NE(capture.lines()[0].text.find("2 values are kept in memory"), std::string::npos);
  EXPECT_EQ(store.GetInt("held"), 5);
  EXPECT_EQ(store.GetString("mine"), "changed");
  EXPECT_FALSE(store.Save());
  EXPECT_EQ(capture.lines().size(), 1u) << "one line for a run of failed commits";
  // Ends the other transaction and frees the lock. The next Save then succeeds without any value
  // being set again.
  ASSERT_TRUE(exec("COMMIT"));
  EXPECT_TRUE(store.Save());
  EXPECT_EQ(store.unsavedCount(), 0u);
  sqlite3_close(other);

  Preferences reader(path, log);
  EXPECT_EQ(reader.GetInt("held"), 5);
  EXPECT_EQ(reader.GetString("mine"), "changed");
  EXPECT_EQ(reader.GetInt("other"), 7);
}

// A file marked read-only is read and left alone, even by a process that could write it (root).
TEST(Preferences, AReadOnlyFileIsReadAndTheGameRunsOnInMemory) {
  TestData data;
  const std::string path = data.path("prefs.db");
  Logger log("prefs");
  {
    Preferences store(path, log);
    // No Save and no frame follows, so the value has to be in the file by the time the store is
    // destroyed.
    store.SetInt("kept", 1);
  }
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  LogCapture capture(log);
  {
    Preferences store(path, log);
    EXPECT_TRUE(store.readOnly());
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_EQ(capture.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(capture.lines()[0].text.find("Preference store " + path + " is read-only"), std::string::npos)
        << capture.lines()[0].text;
    EXPECT_EQ(store.GetInt("kept"), 1);
    store.SetInt("new", 2);
    // A deletion counts as a change like a new value does, which makes 2 unsaved changes for the
    // error below.
    store.DeleteKey("kept");
    EXPECT_EQ(store.GetInt("new"), 2);
    EXPECT_FALSE(store.HasKey("kept"));
    EXPECT_FALSE(store.Save());
    EXPECT_EQ(capture.lines().size(), 1u) << "said once, at open";
  }
  // Checked outside the block because the error is logged when the store is destroyed with changes
  // it could not write.
  EXPECT_EQ(capture.count(LogLevel::Error, "Preference store " + path + ": 2 values changed in this run could not be saved"), 1)
      << "nothing is lost silently";
  {
    World world(WorldOptions{}.withPrefs(path));
    world.prefs().SetInt("new", 3);
    world.Tick(0.02f);
    EXPECT_EQ(world.prefs().GetInt("new"), 3) << "frames go on with the value in memory";
  }
  // Writable again, the file shows its old content: "kept" was deleted and "new" was set in memory
  // alone.
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  Preferences reader(path, log);
  EXPECT_EQ(reader.GetInt("kept"), 1);
  EXPECT_FALSE(reader.HasKey("new"));
}

// A store on a read-only mount is read in full: one closed as the game closes it (SQLite cannot
// make the files it reads it through there), and one left by a process that was killed with its
// last commit still in the log beside it. The mount is made in a child's own mount namespace.
TEST(Preferences, AStoreOnAReadOnlyMountIsRead) {
  for (const bool killed : {false, true}) {
    SCOPED_TRACE(killed ? "left by a killed process" : "closed");
    TestData data;
    const std::string folder = data.path("mount");
    const std::string path = folder + "/prefs.db";
    std::filesystem::create_directories(folder);
    const pid_t writer = fork();
    ASSERT_NE(writer, -1);
    if (writer == 0) {
      Logger log("prefs");
      auto store = std::make_unique<Preferences>(path, log);
      store->SetInt("kept", 7);
      store->SetString("name", "Lí");
      const bool saved = store->Save();
      if (killed) _exit(saved ? 0 : 1);  // the store is never closed
      store.reset();
      _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(writer, &status, 0), writer);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(std::filesystem::exists(path + "-wal"), killed);

    const pid_t reader = fork();
    ASSERT_NE(reader, -1);
    if (reader == 0) {
      // 2: no mount of our own here (no rights), 3..: what the store read.
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
          mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        _exit(2);
      Logger log("prefs");
      LogCapture capture(log);
      int code = 0;
      {
        Preferences store(path, log);
        if (!store.readOnly()) code = 3;
        else if (store.GetInt("kept") != 7 || store.GetString("name") != "Lí") code = 4;
        else if (capture.lines().size() != 1 || capture.lines()[0].level != LogLevel::Warning ||
                 capture.lines()[0].text.find("Preference store " + path + " is read-only") != 0)
          code = 5;
      }
      _exit(code);
    }
    ASSERT_EQ(waitpid(reader, &status, 0), reader);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no mount namespace for this process";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "3: not read-only, 4: values not read, 5: not just the read-only warning";
  }
}

TEST(Preferences, AnUnopenableFileFallsBackToMemory) {
  TestData data;
  // SQLite can create a file but not the folders above it, so opening this path fails.
  World world(WorldOptions{}.withPrefs(data.path("no/such/dir/prefs.db")));
  world.prefs().SetInt("k", 3);
  EXPECT_EQ(world.prefs().GetInt("k"), 3);
}

}  // namespace
}  // namespace norvo::testing
