// The rules of the tree that the compiler alone does not keep: game code reaches third-party
// libraries only through the engine layer, the engine layer knows nothing of the game, the game's
// folders include each other one way, and every test source is built by some test target.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// NORVO_TREE points the rules at another copy of the tree (an older commit unpacked, say), to
// compare its include graph with this one's.
const fs::path kRoot = std::getenv("NORVO_TREE") ? fs::path(std::getenv("NORVO_TREE")) : fs::path(NORVO_SOURCE_DIR);
const fs::path kSrc = kRoot / "src";

// The game's folders in the order in which they may include each other: a file includes its own
// folder and the folders before it, never one after it (the programs come last).
const std::vector<std::string> kFolderOrder = {"core",     "ui/kit",      "characters",  "items", "ai",
                                               "world",    "vehicles",    "persistence", "multiplayer",
                                               "ads",      "ui",          "driver",      "apps"};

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

// Every source of the game and its programs: all of src/ but the engine layer, and apps/.
std::vector<fs::path> gameSources() {
  std::vector<fs::path> out = sourcesUnder(kRoot / "apps", {".h", ".cpp"});
  for (const fs::path& file : sourcesUnder(kSrc, {".h", ".cpp"}))
    if (fromRoot(file).rfind("src/platform/", 0) != 0) out.push_back(file);
  return out;
}

// The folder of the order that holds a file (the deepest one: ui/kit before ui), or "" if none does.
std::string folderOf(const fs::path& file) {
  const std::string path = fromRoot(file);
  std::string best;
  for (const std::string& folder : kFolderOrder) {
    const std::string prefix = (folder == "apps" ? "" : "src/") + folder + "/";
    if (path.rfind(prefix, 0) == 0 && folder.size() > best.size()) best = folder;
  }
  return best;
}

TEST(SourceRules, GameCodeReachesNoThirdPartyHeader) {
  std::vector<std::string> found;
  for (const fs::path& file : gameSources()) {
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

// The managers the registry names (its `Ref<Type>` fields), by the header that defines each.
std::set<fs::path> registryManagerHeaders() {
  std::set<std::string> types;
  {
    std::ifstream in(kSrc / "core" / "norvo.h");
    static const std::regex field(R"(^\s*Ref<(\w+)>\s+\w+\s*;)");
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, field)) types.insert(m[1].str());
  }
  std::set<fs::path> headers;
  static const std::regex definition(R"(^(?:class|struct)\s+(\w+)\b[^;]*$)");
  for (const fs::path& file : gameSources()) {
    if (file.extension() != ".h") continue;
    std::ifstream in(file);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
      if (std::regex_search(line, m, definition) && types.count(m[1].str())) headers.insert(file);
  }
  return headers;
}

// Why an include against the folder order is still the design's, or "" when it is not.
std::string allowedUpward(const fs::path& file, const std::string& from, const std::string& to,
                          const fs::path& target, const std::set<fs::path>& managers) {
  const bool source = file.extension() == ".cpp";
  // A character owns its inventory and held items act through the character: the pair knows each
  // other, but at header level only items reach characters.
  if (from == "characters" && to == "items" && source) return "characters and items know each other";
  // The registry names every manager; a caller may reach one through it and so needs its header.
  if (source && managers.count(target)) return "a manager reached through the registry";
  return "";
}

// One include line from one folder of the order into another.
struct Crossing {
  std::string file;
  int line;
  std::string name;  // as written
  std::string from, to;
  bool upward;       // against the order
  std::string allowedAs;  // why an upward one is the design's; "" = it is not
};

size_t rankOf(const std::string& folder) {
  return static_cast<size_t>(std::find(kFolderOrder.begin(), kFolderOrder.end(), folder) - kFolderOrder.begin());
}

std::vector<Crossing> folderCrossings(std::vector<std::string>& outside) {
  const std::set<fs::path> managers = registryManagerHeaders();
  std::vector<Crossing> out;
  for (const fs::path& file : gameSources()) {
    const std::string from = folderOf(file);
    if (from.empty()) {
      outside.push_back(fromRoot(file));
      continue;
    }
    std::ifstream in(file);
    static const std::regex directive(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::string text;
    std::smatch m;
    for (int number = 1; std::getline(in, text); ++number) {
      if (!std::regex_search(text, m, directive)) continue;
      const auto target = resolve(file, m[1].str());
      if (!target || fromRoot(*target).rfind("src/platform/", 0) == 0) continue;
      const std::string to = folderOf(*target);
      if (to.empty() || to == from) continue;
      const bool upward = rankOf(to) > rankOf(from);
      out.push_back({fromRoot(file), number, m[1].str(), from, to, upward,
                     upward ? allowedUpward(file, from, to, *target, managers) : ""});
    }
  }
  return out;
}

// The folders' include graph, one line per pair that includes: the number of include lines each
// way, and why the way against the order is allowed.
std::string includeGraph(const std::vector<Crossing>& crossings) {
  std::map<std::pair<std::string, std::string>, int> lines;
  std::map<std::pair<std::string, std::string>, std::set<std::string>> why;
  for (const Crossing& c : crossings) {
    ++lines[{c.from, c.to}];
    if (c.upward) why[{c.from, c.to}].insert(c.allowedAs.empty() ? "AGAINST THE ORDER" : c.allowedAs);
  }
  std::ostringstream out;
  out << crossings.size() << " include lines cross a folder of the game:\n";
  for (const auto& [pair, count] : lines) {
    out << "  " << pair.first << " -> " << pair.second << ": " << count;
    if (lines.count({pair.second, pair.first})) out << "  (both ways)";
    for (const std::string& reason : why[pair]) out << "  [" << reason << "]";
    out << '\n';
  }
  return out.str();
}

// The graph is printed with every run (ctest -V, or the test program alone); the rule fails on
// each include against the order that the design does not name.
TEST(SourceRules, TheGameFoldersIncludeEachOtherOneWay) {
  ASSERT_FALSE(registryManagerHeaders().empty()) << "the registry's managers were not found in src/core/norvo.h";
  std::vector<std::string> outside;
  const std::vector<Crossing> crossings = folderCrossings(outside);
  std::cout << includeGraph(crossings);
  std::vector<std::string> found;
  for (const std::string& file : outside)
    found.push_back(file + " is in no folder of the order; add its folder to kFolderOrder");
  for (const Crossing& c : crossings)
    if (c.upward && c.allowedAs.empty())
      found.push_back(c.file + ":" + std::to_string(c.line) + " includes \"" + c.name + "\": " + c.from +
                      " may not include " + c.to + ", which comes after it");
  EXPECT_TRUE(found.empty()) << "the game's folders include only the folders before them:" << joined(found);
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
