#pragma once
// Runs the built norvo program as a shell would and collects what it prints.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace norvo::testing {

struct ProgramRun {
  int code;
  std::string out;  // stdout and stderr together
};

inline std::string NorvoProgram() { return std::string(NORVO_BINARY_DIR) + "/apps/norvo/norvo"; }

// Runs `program` with `args` and waits for it; `env` is put before the program, as in a shell:
// "HOME=/x", "-u XDG_DATA_HOME".
inline ProgramRun RunProgram(const std::string& program, const std::string& args, const std::string& env = "") {
  const std::string cmd = "env " + env + " " + program + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ProgramRun r{-1, ""};
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline ProgramRun RunNorvo(const std::string& args, const std::string& env = "") {
  return RunProgram(NorvoProgram(), args, env);
}

}  // namespace norvo::testing
