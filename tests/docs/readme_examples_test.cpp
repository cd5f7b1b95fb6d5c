// The README's example commands, taken from the page itself and run against this build, so that
// the page cannot drift from what the programs do: every command of its sh blocks that starts a
// built program runs and ends well, and the two headless examples print what the page says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../support/program_run.h"
#include "../support/test_data.h"

namespace norvo::testing {
namespace {

std::string Readme() {
  std::ifstream in(std::string(NORVO_SOURCE_DIR) + "/README.md");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The program commands of the page's sh blocks, continuation lines joined.
std::vector<std::string> ExampleCommands(const std::string& readme) {
  std::vector<std::string> commands;
  std::istringstream lines(readme);
  std::string line, command;
  bool inBlock = false;
  while (std::getline(lines, line)) {
    if (line.starts_with("```")) {
      inBlock = line == "```sh";
      continue;
    }
    if (!inBlock) continue;
    if (!command.empty() || line.starts_with("./build/release/apps/")) command += line;
    if (!command.empty() && command.ends_with("\\")) {
      command.pop_back();
      continue;
    }
    if (!command.empty()) commands.push_back(command);
    command.clear();
  }
  return commands;
}

// The command as this build runs it: the debug tree's program, the repository's data, a fresh store.
std::string AsBuilt(std::string command, const TestData& data, int n) {
  command.replace(0, std::string("./build/release").size(), NORVO_BINARY_DIR);
  command = std::regex_replace(command, std::regex("NEW\\.db"), data.path("new" + std::to_string(n) + ".db"));
  return "cd " + std::string(NORVO_SOURCE_DIR) + " && " + command;
}

TEST(ReadmeExamples, EveryExampleCommandRunsAndPrintsWhatThePageSays) {
  const std::string readme = Readme();
  const std::vector<std::string> commands = ExampleCommands(readme);
  ASSERT_GE(commands.size(), 2u) << "the page's headless examples";
  TestData data;
  int n = 0;
  for (const std::string& command : commands) {
    const ProgramRun r = RunProgram("sh", "-c '" + AsBuilt(command, data, n++) + "'");
    EXPECT_EQ(r.code, 0) << command << "\n" << r.out;
    if (command.find("--single") != std::string::npos) {
      std::smatch level;
      ASSERT_TRUE(std::regex_search(readme, level, std::regex("The first prints `scene boot`, `scene mainmenu` and "
                                                              "`scene ([a-z]+)`")))
          << "the page's claim";
      ExpectInOrder(r.out, {"scene boot", "scene mainmenu", "Single Game", "scene " + level[1].str()});
    }
    if (command.find("walk-and-jump") != std::string::npos) {
      ASSERT_NE(readme.find("the first `position 0.000 0.081 2.420`"), std::string::npos) << "the page's claim";
      const std::regex position("position [-0-9.]+ [-0-9.]+ [-0-9.]+");
      const auto count = std::distance(std::sregex_iterator(r.out.begin(), r.out.end(), position), std::sregex_iterator());
      EXPECT_EQ(count, 6) << r.out;
      ExpectInOrder(r.out, {"scene wastefield", "position 0.000 0.081 2.420"});
    }
  }
}

}  // namespace
}  // namespace norvo::testing
