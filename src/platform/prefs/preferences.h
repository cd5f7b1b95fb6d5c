#pragma once
// The device's key/value store: strings, integers and floats by key in one SQLite file.
// Writes of a frame are one transaction, committed when the frame ends (or on Save()), so a
// killed process never leaves a half-written value behind.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace norvo {

class Logger;

// Raised when a value cannot be stored; its text is "Could not store preference value".
class PreferenceStoreError : public std::runtime_error {
 public:
  PreferenceStoreError() : std::runtime_error("Could not store preference value") {}
};

class Preferences {
 public:
  // An empty path keeps the store in memory only. A path that cannot be opened logs an error
  // and falls back to memory, so the game still runs (nothing is saved).
  explicit Preferences(const std::string& path, Logger& log);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Missing keys, or keys holding another kind of value, read as the fallback ("" / 0).
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool HasKey(std::string_view key) const;

  // Throw PreferenceStoreError when the value cannot be written.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits the pending writes now; also done at every frame end. Logs and returns false on failure.
  bool Save();
  const std::string& path() const { return path_; }

 private:
  enum class Kind { String = 0, Int = 1, Float = 2 };
  void put(std::string_view key, Kind kind, const std::string* s, long long i, double f);
  void begin();
  std::string path_;
  Logger& log_;
  struct Db;
  std::unique_ptr<Db> db_;
};

}  // namespace norvo
