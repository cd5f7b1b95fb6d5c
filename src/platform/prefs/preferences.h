#pragma once
// The device's key/value store: strings, integers and floats by key in one SQLite file.
// Writes are held in memory and committed as one short transaction when the frame ends (or on
// Save()), so a killed process never leaves a half-written value behind and another process on
// the same file (every game of a user shares the default store) is never locked out for long.
// A commit that finds the file busy waits for it; one that still fails keeps its values in
// memory, says so in the log and is tried again at the next commit.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace norvo {

class Logger;

class Preferences {
 public:
  // An empty path keeps the store in memory only. A path that cannot be opened logs an error
  // and falls back to memory; a read-only file is read, with a warning that nothing of this run
  // is saved. The game runs on in both cases.
  explicit Preferences(const std::string& path, Logger& log);
  ~Preferences();
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  // Missing keys, or keys holding another kind of value, read as the fallback ("" / 0).
  std::string GetString(std::string_view key, std::string_view fallback = "") const;
  int GetInt(std::string_view key, int fallback = 0) const;
  float GetFloat(std::string_view key, float fallback = 0.0f) const;
  bool HasKey(std::string_view key) const;

  // Take effect at once for every read of this store; stored at the next commit.
  void SetString(std::string_view key, std::string_view value);
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void DeleteKey(std::string_view key);
  void DeleteAll();

  // Commits the held writes now; also done at every frame end. False while values remain held
  // (the store is read-only, or the commit failed and will be retried).
  bool Save();
  const std::string& path() const { return path_; }
  bool readOnly() const { return readOnly_; }
  size_t unsavedCount() const { return heldCount_; }

 private:
  enum class Kind { String = 0, Int = 1, Float = 2, Deleted = 3 };
  struct Held {
    std::string key;
    Kind kind = Kind::Deleted;
    std::string text;
    long long integer = 0;
    double real = 0;
  };

  bool open(const std::string& path);
  // A read sees the held write of `key` if there is one, else the stored row.
  const Held* held(std::string_view key) const;
  template <typename T, typename Column>
  T readStored(std::string_view key, Kind kind, T fallback, Column column) const;
  Held& hold(std::string_view key);
  void forgetHeld();
  bool commit(std::string& error);

  std::string path_;
  Logger& log_;
  struct Db;
  struct ReadCopy;
  std::unique_ptr<ReadCopy> readCopy_;  // what is read of a store on a read-only mount; before db_, which uses it
  std::unique_ptr<Db> db_;
  // The writes since the last commit, in the order their keys were first written, so that a
  // commit walks the file as the game wrote it. Entries from heldCount_ on are spent; they are
  // kept for their memory.
  std::deque<Held> held_;
  size_t heldCount_ = 0;
  std::unordered_map<std::string_view, size_t> index_;  // key -> its entry in held_
  bool clearStored_ = false;  // DeleteAll() waiting for the next commit
  bool readOnly_ = false;
  bool failing_ = false;      // the last commit failed
};

}  // namespace norvo
