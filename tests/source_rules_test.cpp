// The rules of the tree that the compiler alone does not keep: game code reaches third-party
// libraries only through the engine layer, the engine layer knows nothing of the game, and every
// test source is built by some test target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The build has to define this macro as the path of the source tree, which the tests read while
// they run.
const fs::path kRoot = NORVO_SOURCE_DIR;
const fs::path kSrc = kRoot / "src";

// The game's folders under src/, and the programs over them.
const char* const kGameFolders[] = {"src/core", "src/characters", "src/items",   "src/world",    "src/ai",
                                    "src/multiplayer", "src/persistence", "src/vehicles", "src/ui", "src/ads",
                                    "apps"};

// The C++ standard library; any other <header> belongs to a third party.
const std::set<std::string> kStandardHeaders = {
    "algorithm", "any", "array", "atomic", "bit", "bitset", "cassert", "cctype", "cerrno", "cfloat", "charconv",
    "chrono", "cinttypes", "climits", "clocale", "cmath", "compare", "concepts", "condition_variable", "coroutine",
    "csignal", "cstdarg", "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctime", "cuchar", "cwchar",
    "cwctype", "deque", "exception", "execution", "filesystem", "format", "forward_list", "fstream", "functional",
    "future", "initializer_list", "iomanip", "ios", "iosfwd", "iostream", "istream", "iterator", "limits", "list",
    "locale", "map", "memory", "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream",
    "queue", "random", "ranges", "ratio", "regex", "scoped_allocator", "set", "shared_mutex", "source_location",
    "span", "sstream", "stack", "stdexcept", "stop_token", "streambuf", "string", "string_view", "system_error",
    "thread", "tuple", "type_traits", "typeindex", "typeinfo", "unordered_map", "unordered_set", "utility",
    "valarray", "variant", "vector", "version"};

// `name` is the text between the delimiters. `angled` tells <name> from "name", which decides
// whether it is looked up among the standard headers or resolved to a project file.
struct Include {
  std::string name;
  bool angled;
};

// Read once per file: the walk below meets the engine's headers again and again.
const std::vector<Include>& includesOf(const fs::path& file) {
  // A std::map keeps references to its values valid while others are inserted. The walk depends on
  // this: it loops over one returned list while its recursion adds more files.
  static std::map<fs::path, std::vector<Include>> cache;
  if (auto it = cache.find(file); it != cache.end()) return it->second;
  // Group 1 is the opening delimiter and group 2 the name. Only the text of a line is matched, so
  // an include inside an #if counts whatever the condition.
  static const std::regex directive(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  // Creates the entry before reading, so a file that cannot be opened is remembered as having no
  // includes.
  std::vector<Include>& out = cache[file];
  std::ifstream in(file);
  std::string line;
  std::smatch m;
  while (std::getline(in, line))
    if (line.find("#") != std::string::npos && std::regex_search(line, m, directive))
      out.push_back({m[2].str(), m[1].str() == "<"});
  return out;
}

// A quoted include as the compiler finds it: beside the including file, else from src/.
std::optional<fs::path> resolve(const fs::path& from, const std::string& name) {
  for (const fs::path& base : {from.parent_path(), kSrc}) {
    // Folding "../" gives a file one spelling however it is reached, and both the cache and the
    // set of seen files use the path as their key. From tests/platform/ui,
    // "../../support/test_data.h" becomes tests/support/test_data.h.
    fs::path candidate = (base / name).lexically_normal();
    if (fs::exists(candidate)) return candidate;
  }
  return std::nullopt;
}

// Forward slashes on every platform, which the test for the "src/platform/" prefix needs.
std::string fromRoot(const fs::path& p) { return fs::relative(p, kRoot).generic_string(); }

std::vector<fs::path> sourcesUnder(const fs::path& dir, std::initializer_list<const char*> extensions) {
  std::vector<fs::path> out;
  // The directory iterator would throw on a missing folder; here it counts as empty.
  if (!fs::exists(dir)) return out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    for (const char* ext : extensions)
      if (e.is_regular_file() && e.path().extension() == ext) out.push_back(e.path());
  // Directory order is unspecified, so sorting keeps failure messages the same from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// Every third-party header a file reaches through the project's own headers, with the road to it.
void thirdPartyReached(const fs::path& file, std::vector<std::string>& road, std::set<fs::path>& seen,
                       std::vector<std::string>& found) {
  // Ends include cycles and repeated visits. A header is therefore walked once per `seen` set, and
  // what it includes is reported with the first road found to it.
  if (!seen.insert(file).second) return;
  // `road` holds the chain from the starting file to this one. The pop at the end restores it for
  // the caller, so no return may be added between the two.
  road.push_back(fromRoot(file));
  for (const Include& inc : includesOf(file)) {
    if (inc.angled) {
      if (kStandardHeaders.count(inc.name)) continue;
      std::string through;
      // Starts at 1 because road[0] opens the message. A chain a.cpp, b.h, c.h gives "a.cpp
      // reaches <x.h> (through b.h -> c.h)", and a direct include gets no bracket.
      for (size_t i = 1; i < road.size(); ++i) through += (i > 1 ? " -> " : " (through ") + road[i];
      found.push_back(road.front() + " reaches <" + inc.name + ">" + (through.empty() ? "" : through + ")"));
    } else if (auto target = resolve(file, inc.name)) {
      thirdPartyReached(*target, road, seen, found);
    }
  }
  road.pop_back();
}

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "\n  " + l;
  return out;
}

TEST(SourceRules, GameCodeReachesNoThirdPartyHeader) {
  std::vector<std::string> found;
  for (const char* folder : kGameFolders)
    for (const fs::path& file : sourcesUnder(kRoot / folder, {".h", ".cpp"})) {
      // Fresh for each game file, so a shared header is reported for every file that reaches it
      // and not just the first.
      std::vector<std::string> road;
      std::set<fs::path> seen;
      thirdPartyReached(file, road, seen, found);
    }
  EXPECT_TRUE(found.empty()) << "game code reaches libraries only through the engine layer:" << joined(found);
}

TEST(SourceRules, TheEngineLayerIncludesNothingOfTheGame) {
  const fs::path platform = kSrc / "platform";
  std::vector<std::string> found;
  for (const fs::path& file : sourcesUnder(platform, {".h", ".cpp"}))
    for (const Include& inc : includesOf(file)) {
      // Angled includes are free here: this is the layer that may use third-party libraries.
      if (inc.angled) continue;
      auto target = resolve(file, inc.name);
      // rfind from position 0 is a prefix test. The closing slash keeps out a sibling folder whose
      // name merely begins with "platform".
      const bool inside = target && fromRoot(*target).rfind("src/platform/", 0) == 0;
      // A quoted include that resolves to no file is reported as well.
      if (!inside) found.push_back(fromRoot(file) + " includes \"" + inc.name + "\"");
    }
  EXPECT_TRUE(found.empty()) << "src/platform knows nothing of the game:" << joined(found);
}

// The source files that the CMakeLists.txt of a folder hands to its targets.
std::set<std::string> sourcesNamedIn(const fs::path& cmakeLists) {
  std::ifstream in(cmakeLists);
  // Each line is cut at its first '#', so a source that is commented out does not count as built.
  // Without a '#', find gives npos and the whole line is kept.
  std::stringstream text;
  std::string line;
  while (std::getline(in, line)) text << line.substr(0, line.find('#')) << '\n';
  // The argument part may run over several lines and ends at the first closing bracket.
  static const std::regex call(R"((norvo_test|add_executable|target_sources)\s*\(([^)]*)\))");
  static const std::regex word(R"([A-Za-z0-9_./-]+\.cpp)");
  std::set<std::string> out;
  const std::string all = text.str();
  for (std::sregex_iterator c(all.begin(), all.end(), call), end; c != end; ++c) {
    const std::string args = (*c)[2].str();
    for (std::sregex_iterator w(args.begin(), args.end(), word); w != end; ++w) out.insert(w->str());
  }
  return out;
}

TEST(SourceRules, EveryTestSourceBelongsToATestTarget) {
  std::map<fs::path, std::set<std::string>> named;
  std::vector<std::string> orphans;
  for (const fs::path& file : sourcesUnder(kRoot / "tests", {".cpp"})) {
    const fs::path dir = file.parent_path();
    // Each CMakeLists.txt is read once per folder. A folder without one gets an empty set, which
    // makes every source in it an orphan.
    if (!named.count(dir)) named[dir] = fs::exists(dir / "CMakeLists.txt") ? sourcesNamedIn(dir / "CMakeLists.txt")
                                                                          : std::set<std::string>{};
    // Compared by bare file name, so a source has to be listed in its own folder's CMakeLists.txt,
    // without a path in front.
    if (!named[dir].count(file.filename().string())) orphans.push_back(fromRoot(file));
  }
  EXPECT_TRUE(orphans.empty()) << "test sources that no target in their folder's CMakeLists.txt builds:"
                               << joined(orphans);
}

}  // namespace
