// The norvo program end to end: a headless single game from boot to the level, and bad flags.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <vector>
#include <string>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

TEST(NorvoProgram, HeadlessSingleGameReachesTheLevel) {
  TestData data;
  ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --frames 120 --single --prefs " + data.path("prefs.db"));
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* line : {"scene boot", "scene mainmenu", "Single Game", "scene ashvale"})
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << r.out;
}

// Ten frames are enough to see each start type begin. Nothing is started here to answer the
// connection, so only the attempt is checked and not the exit code.
TEST(NorvoProgram, HostAndConnectFlagsPressTheirStartTypes) {
  TestData data;
  ProgramRun host = RunNorvo("--headless --fixed-dt 0.02 --frames 10 --host --prefs " + data.path("a.db"));
  EXPECT_NE(host.out.find("Host Game"), std::string::npos) << host.out;
  ProgramRun join = RunNorvo("--headless --fixed-dt 0.02 --frames 10 --connect 127.0.0.1:7777 --prefs " + data.path("b.db"));
  EXPECT_NE(join.out.find("Connect Game"), std::string::npos) << join.out;
  EXPECT_NE(join.out.find("Connecting to IP : 127.0.0.1"), std::string::npos) << join.out;
}

TEST(NorvoProgram, ScriptedInputWalksTheCharacterAndTheTraceShowsIt) {
  TestData data;
  // Each line is a time, a control and its value: full forward at 0 and released at 2 seconds.
  data.write("walk.txt", "# forward for two seconds\n0 axis Vertical 1\n2 axis Vertical 0\n");
  ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 4 --scene wastefield --trace position --input " +
                          data.path("walk.txt") + " --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  std::vector<float> z;
  size_t at = 0;
  while ((at = r.out.find("position ", at)) != std::string::npos) {
    float x, y, zz;
    // Only lines with three numbers after the word count, so other text containing it is passed
    // over.
    if (std::sscanf(r.out.c_str() + at, "position %f %f %f", &x, &y, &zz) == 3) z.push_back(zz);
    ++at;
  }
  // The indexes below need all four values, so a different number ends the test here.
  ASSERT_EQ(z.size(), 4u) << "one line a second:\n" << r.out;
  // The first two lines fall in the walk, 5 units apart after one second; the last two come after
  // the release and must agree.
  EXPECT_NEAR(z[1] - z[0], 5, 0.1) << "walking speed";
  EXPECT_NEAR(z[3], z[2], 0.01) << "stopped";
  EXPECT_EQ(r.out.find("Input script"), std::string::npos) << "the character read the script:\n" << r.out;
}

// The shipped script picks up the rifle, turns to the dummy on the right and holds the trigger:
// every hit takes the rifle's damage off the dummy, by the part it meets, until it falls.
TEST(NorvoProgram, TheRifleScriptShootsTheDummyDownAndTheTraceShowsIt) {
  // Reads the dummy's HP changes from the trace and follows them from 100 down to 0.
  TestData data;
  ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --seconds 7 --scene wastefield --trace hp --input " +
                          std::string(NORVO_SOURCE_DIR) + "/data/input/fire-at-dummy.txt --prefs " + data.path("p.db"));
  ASSERT_EQ(r.code, 0) << r.out;
  int hp = 100, hits = 0, from, to;
  size_t at = 0;
  while ((at = r.out.find("hp Target Dummy Right ", at)) != std::string::npos) {
    ASSERT_EQ(std::sscanf(r.out.c_str() + at, "hp Target Dummy Right %d %d", &from, &to), 2) << r.out;
    // Comparing with the previous end finds a change that was left out or printed twice.
    EXPECT_EQ(from, hp) << "each change starts where the last one ended";
    EXPECT_LT(to, from) << "hits only take HP away";
    hp = to;
    ++hits;
    ++at;
  }
  EXPECT_EQ(hp, 0) << r.out;
  // The shot's seed comes from the ordinary random source, so which part each pellet meets varies.
  EXPECT_GE(hits, 5) << "100 HP at 12 a body hit, 24 a head hit:\n" << r.out;
  EXPECT_NE(r.out.find("dead Target Dummy Right by "), std::string::npos) << r.out;
  for (const char* other : {"hp Target Dummy Left ", "hp Target Dummy 1"})
    EXPECT_EQ(r.out.find(other), std::string::npos) << "the other dummies stay whole:\n" << r.out;
}

// The menu reads neither control. The 20 frames cover 0.4 seconds, so both script entries have
// come due, and the warning must name both.
TEST(NorvoProgram, AnInputScriptThatDrivesNothingSaysSo) {
  TestData data;
  data.write("walk.txt", "0 axis Vertical 1\n0.1 key Space 1\n");
  ProgramRun r = RunNorvo("--headless --fixed-dt 0.02 --frames 20 --scene mainmenu --input " + data.path("walk.txt") +
                          " --prefs " + data.path("p.db"));
  EXPECT_EQ(r.code, 0) << r.out;
  EXPECT_NE(r.out.find("warning: Input script " + data.path("walk.txt") +
                       " drove nothing: no component read \"Vertical\", key Space"),
            std::string::npos)
      << r.out;
}

TEST(NorvoProgram, AMalformedInputScriptNamesItsLine) {
  TestData data;
  data.write("bad.txt", "0 axis Vertical 1\nsoon button Jump 1\n");
  std::filesystem::create_directories(data.path("folder.txt"));
  for (const auto& [file, error] : {std::pair{"bad.txt", ":2:"}, std::pair{"folder.txt", ": not a regular file"}}) {
    ProgramRun r = RunNorvo("--headless --frames 5 --scene wastefield --input " + data.path(file) + " --prefs " +
                            data.path("p.db"));
    EXPECT_EQ(r.code, 2) << file;
    EXPECT_NE(r.out.find(data.path(file) + error), std::string::npos) << r.out;
  }
}

TEST(NorvoProgram, ASceneItCannotLoadIsNamedAndEndsTheRun) {
  std::string open, close;
  for (int i = 0; i < 30000; ++i) {
    open += R"({"children": [)";
    close += "]}";
  }
  const struct {
    std::string text;   // "" for a folder where the file should be
    std::string error;  // after the file's path
  } cases[] = {
      {"{\"objects\": [{\"position\": [1e400, 0, 0]}]}", ":1:28: number out of range: 1e400"},
      {R"({"objects": [)" + open + close + "]}", ":1:1792: nested deeper than 256 levels"},
      {"", ": not a regular file"},
  };
  for (const auto& c : cases) {
    TestData data;
    if (c.text.empty())
      std::filesystem::create_directories(data.path("scenes/bad.json"));
    else
      data.scene("bad", c.text);
    ProgramRun r = RunNorvo("--headless --frames 5 --data " + data.dir() + " --scene bad --prefs " + data.path("p.db"));
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_NE(r.out.find(data.path("scenes/bad.json") + c.error), std::string::npos) << r.out;
  }
}

TEST(NorvoProgram, BadFlagsAreRefusedWithAClearError) {
  struct Case {
    const char* args;
    const char* error;
  };
  for (const Case& c : {Case{"--frames ten", "--frames: \"ten\" is not a whole number of frames"},
                        Case{"--fixed-dt", "--fixed-dt needs a number of seconds"},
                        Case{"--seed 1.5", "--seed: \"1.5\" is not a number from 0 to 4294967295"},
                        Case{"--single --port", "--port needs a port from 1 to 65535"},
                        Case{"--single --bots many", "--bots: \"many\" is not a whole number from 0 to 1000"},
                        Case{"--time-of-day 1.5", "--time-of-day needs a time of day from 0 to 1"},
                        Case{"--connect host:99999", "--connect: \"99999\" is not a port from 1 to 65535"},
                        Case{"--single --host", "choose one of --single, --host, --host-online, --connect, --join-room and --rooms"},
                        Case{"--log-level loud", "--log-level: expected debug, info, warning, error or off"},
                        Case{"--trace speed", "--trace: the traces are \"position\", \"hp\", \"needs\", \"lobby\", \"screen\", \"drop\" and \"inventory\""},
                        Case{"--connect host --lobby", "--lobby goes with --host or --host-online"},
                        Case{"--frobnicate", "unknown flag \"--frobnicate\""}}) {
    ProgramRun r = RunNorvo(std::string("--headless ") + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.out.find(std::string("norvo: ") + c.error), std::string::npos) << c.args << "\n" << r.out;
  }
}

// The help names the store the program then uses.
TEST(NorvoProgram, TheHelpNamesTheDefaultPreferenceStore) {
  // The first case sets both variables and expects XDG_DATA_HOME to win; the second removes it and
  // expects the path below HOME. HOME points into the test's data in both, which keeps the user's
  // own store out of it.
  TestData data;
  struct Case {
    std::string env, store;
  };
  for (const Case& c : {Case{"XDG_DATA_HOME=" + data.path("xdg") + " HOME=" + data.path("home"), data.path("xdg/norvo/prefs.db")},
                        Case{"-u XDG_DATA_HOME HOME=" + data.path("home"), data.path("home/.local/share/norvo/prefs.db")}}) {
    ProgramRun help = RunNorvo("--help", c.env);
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("--prefs PATH          preference store file (default " + c.store + ")"), std::string::npos)
        << c.env << "\n" << help.out;
    // Run without --prefs, so that the file found afterwards can only come from the default the
    // help named.
    ProgramRun run = RunNorvo("--headless --frames 2", c.env);
    EXPECT_EQ(run.code, 0) << run.out;
    EXPECT_TRUE(std::filesystem::exists(c.store)) << c.env;
  }
}

// The first scene comes from the command line here, yet a missing one ends with 1 like a broken
// scene, not with 2 like a bad flag.
TEST(NorvoProgram, AMissingFirstSceneFailsWithItsName) {
  TestData data;
  ProgramRun r = RunNorvo("--headless --frames 1 --scene nowhere --prefs " + data.path("p.db"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("nowhere.json: cannot be read"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace norvo::testing
