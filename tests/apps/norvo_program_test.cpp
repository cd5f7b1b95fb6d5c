// The norvo program end to end: a headless single game from boot to the level, and bad flags.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "../support/test_data.h"

namespace norvo::testing {
namespace {

struct ProgramRun {
  int code;
  std::string out;  // stdout and stderr together
};

ProgramRun runNorvo(const std::string& args) {
  std::string cmd = std::string(NORVO_BINARY_DIR) + "/apps/norvo/norvo " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ProgramRun r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(NorvoProgram, HeadlessSingleGameReachesTheLevel) {
  TestData data;
  ProgramRun r = runNorvo("--headless --fixed-dt 0.02 --frames 120 --single --prefs " + data.path("prefs.db"));
  EXPECT_EQ(r.code, 0) << r.out;
  for (const char* line : {"scene boot", "scene mainmenu", "Single Game", "scene wastefield"})
    EXPECT_NE(r.out.find(line), std::string::npos) << "missing \"" << line << "\" in:\n" << r.out;
}

TEST(NorvoProgram, HostAndConnectFlagsPressTheirStartTypes) {
  TestData data;
  ProgramRun host = runNorvo("--headless --fixed-dt 0.02 --frames 10 --host --prefs " + data.path("a.db"));
  EXPECT_NE(host.out.find("Host Game"), std::string::npos) << host.out;
  ProgramRun join = runNorvo("--headless --fixed-dt 0.02 --frames 10 --connect 127.0.0.1:7777 --prefs " + data.path("b.db"));
  EXPECT_NE(join.out.find("Connect Game"), std::string::npos) << join.out;
  EXPECT_NE(join.out.find("Connecting to IP : 127.0.0.1"), std::string::npos) << join.out;
}

TEST(NorvoProgram, BadFlagsAreRefusedWithAClearError) {
  struct Case {
    const char* args;
    const char* error;
  };
  for (const Case& c : {Case{"--frames ten", "--frames: \"ten\" is not a whole number of frames"},
                        Case{"--fixed-dt", "--fixed-dt needs a number of seconds"},
                        Case{"--connect host:99999", "--connect: \"99999\" is not a port from 1 to 65535"},
                        Case{"--single --host", "choose one of --single, --host, --host-online and --connect"},
                        Case{"--log-level loud", "--log-level: expected debug, info, warning, error or off"},
                        Case{"--frobnicate", "unknown flag \"--frobnicate\""}}) {
    ProgramRun r = runNorvo(std::string("--headless ") + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.out.find(std::string("norvo: ") + c.error), std::string::npos) << c.args << "\n" << r.out;
  }
}

TEST(NorvoProgram, AMissingFirstSceneFailsWithItsName) {
  TestData data;
  ProgramRun r = runNorvo("--headless --frames 1 --scene nowhere --prefs " + data.path("p.db"));
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.out.find("nowhere.json: cannot be read"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace norvo::testing
