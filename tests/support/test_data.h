#pragma once
// A throw-away data folder for tests: write scene and template files, then point a world at it.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace norvo::testing {

class TestData {
 public:
  TestData() {
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("norvo-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir_ / "scenes");
  }
  ~TestData() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TestData(const TestData&) = delete;
  TestData& operator=(const TestData&) = delete;

  // Writes <dir>/<relative> with the given text.
  void write(const std::string& relative, const std::string& text) const {
    auto p = dir_ / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  void scene(const std::string& name, const std::string& text) const { write("scenes/" + name + ".json", text); }
  std::string dir() const { return dir_.string(); }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

 private:
  std::filesystem::path dir_;
};

}  // namespace norvo::testing
