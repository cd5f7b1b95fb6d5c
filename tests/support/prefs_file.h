#pragma once
// The norvo program's preference file, read and changed between runs as another process would.
#include <sqlite3.h>

#include <string>

namespace norvo::testing {

// The program's preference file, opened as the next run would open it.
class PrefsFile {
 public:
  explicit PrefsFile(const std::string& path) { ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK; }
  ~PrefsFile() { sqlite3_close(db_); }
  bool ok() const { return ok_; }
  // The first column of the first row of `sql` with `key` bound to ?1, as text ("" when none).
  std::string one(const std::string& sql, const std::string& key = "") const {
    sqlite3_stmt* s = nullptr;
    std::string value;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return "prepare failed";
    if (!key.empty()) sqlite3_bind_text(s, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(s) == SQLITE_ROW)
      if (const unsigned char* text = sqlite3_column_text(s, 0)) value = reinterpret_cast<const char*>(text);
    sqlite3_finalize(s);
    return value;
  }
  std::string value(const std::string& key) const { return one("SELECT value FROM prefs WHERE key = ?1", key); }
  // Runs `sql` (no rows wanted); false when it fails.
  bool exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

 private:
  sqlite3* db_ = nullptr;
  bool ok_ = false;
};

// A new store whose player last chose the practice level: network tests play it, since the
// battle map's load in a sanitised build takes longer than their clients stay.
inline bool ChoosePracticeLevel(const std::string& path) {
  PrefsFile store(path);
  return store.ok() && store.exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
                                  "INSERT OR REPLACE INTO prefs VALUES ('StartScene', 0, 'wastefield');");
}

// Every character's saved food in the store at `path` set to `food`.
inline bool SetSavedFood(const std::string& path, int food) {
  PrefsFile store(path);
  return store.ok() && store.exec("UPDATE prefs SET value = " + std::to_string(food) + " WHERE key LIKE 'FOOD%'");
}

}  // namespace norvo::testing
