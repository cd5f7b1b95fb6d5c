#pragma once
// Runs the built norvo program as a shell would and collects what it prints.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace norvo::testing {

struct ProgramRun {
  int code;
  std::string out;  // stdout and stderr together
};

// A program of apps/, as built: "norvo", "norvo-server", "norvo-matchmaker".
inline std::string AppProgram(const std::string& name) {
  return std::string(NORVO_BINARY_DIR) + "/apps/" + name + "/" + name;
}
inline std::string NorvoProgram() { return AppProgram("norvo"); }

// The lines in this order in a program's output, others between them allowed.
inline void ExpectInOrder(const std::string& out, const std::vector<std::string>& lines) {
  size_t at = 0;
  for (const std::string& line : lines) {
    const size_t found = out.find(line, at);
    ASSERT_NE(found, std::string::npos) << "missing \"" << line << "\" (in order) in:\n" << out;
    at = found + line.size();
  }
}

// How many times `text` stands in a program's output.
inline int Count(const std::string& out, const std::string& text) {
  int n = 0;
  for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + std::max<size_t>(1, text.size())))
    ++n;
  return n;
}

// The survivor's food before and after its last change, from `--trace needs`'s "food Survivor
// BEFORE AFTER" lines; false when there is none.
inline bool LastFoodChange(const std::string& out, int& before, int& after) {
  const size_t at = out.rfind("food Survivor ");
  return at != std::string::npos && std::sscanf(out.c_str() + at, "food Survivor %d %d", &before, &after) == 2;
}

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

// A program that runs while the test goes on, what it prints collected in `outPath`. Stop()
// interrupts it as Ctrl-C would; `timeout` ends it after `maxSeconds` should the test die first.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::string& program, const std::string& args, std::string outPath, int maxSeconds)
      : outPath_(std::move(outPath)) {
    const std::string cmd =
        "exec timeout " + std::to_string(maxSeconds) + " " + program + " " + args + " >" + outPath_ + " 2>&1";
    const char* argv[] = {"sh", "-c", cmd.c_str(), nullptr};
    if (posix_spawn(&pid_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = -1;
  }
  ~BackgroundProgram() { Stop(); }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  // The exit code; -1 when it did not end by itself after the interrupt.
  int Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      pid_ = -1;
    }
    return code_;
  }

  std::string out() const {
    std::ifstream in(outPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The first group of `pattern` once the program has printed it, or "" after `seconds`.
  std::string WaitFor(const std::string& pattern, double seconds) const {
    const std::regex re(pattern);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      std::smatch m;
      const std::string text = out();
      if (std::regex_search(text, m, re)) return m.size() > 1 ? m[1].str() : m[0].str();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return "";
  }

 private:
  std::string outPath_;
  pid_t pid_ = -1;
  int code_ = -1;
};

}  // namespace norvo::testing
