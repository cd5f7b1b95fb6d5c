#include "platform/prefs/preferences.h"

#include <sqlite3.h>

#include "platform/log/log.h"

namespace norvo {

struct Preferences::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;
  bool inTransaction = false;

  ~Db() {
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (db) sqlite3_close(db);
  }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
};

namespace {
bool openStore(Preferences& self, const std::string& path, sqlite3*& db) {
  (void)self;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.empty() ? ":memory:" : path.c_str(), &db, flags, nullptr) != SQLITE_OK) return false;
  // WAL: a commit is one append, and a killed writer leaves the last committed state intact.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);";
  return sqlite3_exec(db, setup, nullptr, nullptr, nullptr) == SQLITE_OK;
}
}  // namespace

Preferences::Preferences(const std::string& path, Logger& log) : path_(path), log_(log), db_(std::make_unique<Db>()) {
  if (!openStore(*this, path, db_->db)) {
    log_.Error("Could not open preference store " + path + ": " +
               (db_->db ? sqlite3_errmsg(db_->db) : "out of memory") + "; preferences are kept in memory only");
    if (db_->db) sqlite3_close(db_->db);
    db_->db = nullptr;
    path_.clear();
    openStore(*this, "", db_->db);
  }
  sqlite3_prepare_v2(db_->db, "SELECT kind, value FROM prefs WHERE key = ?1", -1, &db_->get, nullptr);
  sqlite3_prepare_v2(db_->db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &db_->put,
                     nullptr);
  sqlite3_prepare_v2(db_->db, "DELETE FROM prefs WHERE key = ?1", -1, &db_->del, nullptr);
}

Preferences::~Preferences() { Save(); }

namespace {
struct Row {
  bool found = false;
  int kind = -1;
};

Row lookup(sqlite3_stmt* st, std::string_view key) {
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  Row r;
  if (sqlite3_step(st) == SQLITE_ROW) {
    r.found = true;
    r.kind = sqlite3_column_int(st, 0);
  }
  return r;
}
}  // namespace

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  Row r = lookup(db_->get, key);
  if (!r.found || r.kind != static_cast<int>(Kind::String)) return std::string(fallback);
  const unsigned char* t = sqlite3_column_text(db_->get, 1);
  int n = sqlite3_column_bytes(db_->get, 1);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(n)) : std::string();
}

int Preferences::GetInt(std::string_view key, int fallback) const {
  Row r = lookup(db_->get, key);
  if (!r.found || r.kind != static_cast<int>(Kind::Int)) return fallback;
  return static_cast<int>(sqlite3_column_int64(db_->get, 1));
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  Row r = lookup(db_->get, key);
  if (!r.found || r.kind != static_cast<int>(Kind::Float)) return fallback;
  return static_cast<float>(sqlite3_column_double(db_->get, 1));
}

bool Preferences::HasKey(std::string_view key) const { return lookup(db_->get, key).found; }

void Preferences::begin() {
  if (db_->inTransaction) return;
  if (!db_->exec("BEGIN IMMEDIATE")) throw PreferenceStoreError();
  db_->inTransaction = true;
}

void Preferences::put(std::string_view key, Kind kind, const std::string* s, long long i, double f) {
  begin();
  sqlite3_stmt* st = db_->put;
  sqlite3_reset(st);
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int(st, 2, static_cast<int>(kind));
  if (kind == Kind::String)
    sqlite3_bind_text(st, 3, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else if (kind == Kind::Int)
    sqlite3_bind_int64(st, 3, i);
  else
    sqlite3_bind_double(st, 3, f);
  if (sqlite3_step(st) != SQLITE_DONE) {
    log_.Error(std::string("Could not store preference value: ") + sqlite3_errmsg(db_->db));
    throw PreferenceStoreError();
  }
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  std::string v(value);
  put(key, Kind::String, &v, 0, 0);
}
void Preferences::SetInt(std::string_view key, int value) { put(key, Kind::Int, nullptr, value, 0); }
void Preferences::SetFloat(std::string_view key, float value) { put(key, Kind::Float, nullptr, 0, value); }

void Preferences::DeleteKey(std::string_view key) {
  begin();
  sqlite3_reset(db_->del);
  sqlite3_bind_text(db_->del, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (sqlite3_step(db_->del) != SQLITE_DONE) throw PreferenceStoreError();
}

void Preferences::DeleteAll() {
  begin();
  if (!db_->exec("DELETE FROM prefs")) throw PreferenceStoreError();
}

bool Preferences::Save() {
  if (!db_->inTransaction) return true;
  db_->inTransaction = false;
  if (db_->exec("COMMIT")) return true;
  log_.Error(std::string("Could not store preference value: ") + sqlite3_errmsg(db_->db));
  db_->exec("ROLLBACK");
  return false;
}

}  // namespace norvo
