#include "platform/prefs/preferences.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/log/log.h"

namespace norvo {

namespace {
// A frame-end commit waits this long for another process's commit (which takes milliseconds);
// the last one, when the store closes, waits longer.
constexpr int kBusyWaitMs = 250;
constexpr int kClosingBusyWaitMs = 2000;

// The user marked the file read-only (no write bit at all), or this process may not write it.
// A process that could write it anyway (root) leaves it alone all the same.
bool isReadOnlyFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return false;  // not there yet: created on open
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A store in WAL mode is read through files beside it that the reader creates: on a read-only
// mount, or in a folder this process may not write, SQLite cannot open it even to read.
bool folderIsWritable(const std::string& path) {
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}
}  // namespace

// A copy of a store whose folder cannot be written, with its log of recent commits, in a
// private folder that goes when the store closes.
struct Preferences::ReadCopy {
  std::filesystem::path folder;
  std::string file;
  ~ReadCopy() {
    std::error_code ec;
    if (!folder.empty()) std::filesystem::remove_all(folder, ec);
  }
  bool make(const std::string& path) {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvo-prefs-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    folder = pattern;
    file = (folder / "prefs.db").string();
    std::error_code ec;
    if (!std::filesystem::copy_file(path, file, ec)) return false;
    // The log holds the last commits of a process that did not close the store.
    if (std::filesystem::exists(path + "-wal", ec)) std::filesystem::copy_file(path + "-wal", file + "-wal", ec);
    return !ec;
  }
};

struct Preferences::Db {
  sqlite3* db = nullptr;
  sqlite3_stmt* get = nullptr;
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* del = nullptr;

  ~Db() {
    sqlite3_finalize(get);
    sqlite3_finalize(put);
    sqlite3_finalize(del);
    if (db) sqlite3_close(db);
  }
  bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  bool prepare(const char* sql, sqlite3_stmt*& st) { return sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK; }
  const char* error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool write(const Held& v) {
    sqlite3_stmt* st = v.kind == Kind::Deleted ? del : put;
    sqlite3_bind_text(st, 1, v.key.data(), static_cast<int>(v.key.size()), SQLITE_STATIC);
    if (v.kind != Kind::Deleted) sqlite3_bind_int(st, 2, static_cast<int>(v.kind));
    if (v.kind == Kind::String)
      sqlite3_bind_text(st, 3, v.text.data(), static_cast<int>(v.text.size()), SQLITE_STATIC);
    else if (v.kind == Kind::Int)
      sqlite3_bind_int64(st, 3, v.integer);
    else if (v.kind == Kind::Float)
      sqlite3_bind_double(st, 3, v.real);
    const bool ok = sqlite3_step(st) == SQLITE_DONE;
    sqlite3_reset(st);
    return ok;
  }
};

Preferences::Preferences(const std::string& path, Logger& log) : path_(path), log_(log) {
  if (!open(path)) {
    log_.Error("Could not open preference store " + path + ": " + db_->error() +
               "; preferences are kept in memory only");
    path_.clear();
    open("");
  } else if (readOnly_) {
    log_.Warning("Preference store " + path +
                 " is read-only: its values are read, but what changes in this run is kept in memory and not saved");
  }
}

bool Preferences::open(const std::string& path) {
  db_ = std::make_unique<Db>();
  readCopy_.reset();
  readOnly_ = !path.empty() && isReadOnlyFile(path);
  std::string file = path.empty() ? ":memory:" : path;
  if (readOnly_ && !folderIsWritable(path)) {
    readCopy_ = std::make_unique<ReadCopy>();
    if (!readCopy_->make(path)) return false;
    file = readCopy_->file;
  }
  const int flags = (readOnly_ ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &db_->db, flags, nullptr) != SQLITE_OK) return false;
  sqlite3_busy_timeout(db_->db, kBusyWaitMs);
  // WAL: a commit is one append, readers never wait for a writer, and a killed writer leaves the
  // last committed state intact.
  const char* setup =
      "PRAGMA journal_mode=WAL;"
      "PRAGMA synchronous=NORMAL;"
      "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);";
  if (!readOnly_ && !db_->exec(setup)) return false;
  return db_->prepare("SELECT kind, value FROM prefs WHERE key = ?1", db_->get) &&
         db_->prepare("INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", db_->put) &&
         db_->prepare("DELETE FROM prefs WHERE key = ?1", db_->del);
}

Preferences::~Preferences() {
  sqlite3_busy_timeout(db_->db, kClosingBusyWaitMs);
  if (!Save())
    log_.Error("Preference store " + path_ + ": " + std::to_string(heldCount_) +
               " values changed in this run could not be saved");
}

const Preferences::Held* Preferences::held(std::string_view key) const {
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &held_[it->second];
}

// The statement is reset as soon as the value is read: a read left open would hold back
// another process's commits from being folded into the file.
template <typename T, typename Column>
T Preferences::readStored(std::string_view key, Kind kind, T fallback, Column column) const {
  if (clearStored_) return fallback;
  sqlite3_stmt* st = db_->get;
  sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  T value = std::move(fallback);
  if (sqlite3_step(st) == SQLITE_ROW && (kind == Kind::Deleted || sqlite3_column_int(st, 0) == static_cast<int>(kind)))
    value = column(st);
  sqlite3_reset(st);
  return value;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  if (const Held* h = held(key)) return h->kind == Kind::String ? h->text : std::string(fallback);
  return readStored(key, Kind::String, std::string(fallback), [](sqlite3_stmt* st) {
    const unsigned char* t = sqlite3_column_text(st, 1);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<size_t>(sqlite3_column_bytes(st, 1)))
             : std::string();
  });
}

int Preferences::GetInt(std::string_view key, int fallback) const {
  if (const Held* h = held(key)) return h->kind == Kind::Int ? static_cast<int>(h->integer) : fallback;
  return readStored(key, Kind::Int, fallback,
                    [](sqlite3_stmt* st) { return static_cast<int>(sqlite3_column_int64(st, 1)); });
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  if (const Held* h = held(key)) return h->kind == Kind::Float ? static_cast<float>(h->real) : fallback;
  return readStored(key, Kind::Float, fallback,
                    [](sqlite3_stmt* st) { return static_cast<float>(sqlite3_column_double(st, 1)); });
}

bool Preferences::HasKey(std::string_view key) const {
  if (const Held* h = held(key)) return h->kind != Kind::Deleted;
  return readStored(key, Kind::Deleted, false, [](sqlite3_stmt*) { return true; });
}

Preferences::Held& Preferences::hold(std::string_view key) {
  // The key goes into the next free entry first, so that the index is searched once.
  if (heldCount_ == held_.size()) held_.emplace_back();
  Held& next = held_[heldCount_];
  next.key.assign(key);
  auto [it, fresh] = index_.try_emplace(next.key, heldCount_);
  if (!fresh) return held_[it->second];
  ++heldCount_;
  return next;
}

void Preferences::forgetHeld() {
  index_.clear();
  heldCount_ = 0;
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Held& h = hold(key);
  h.kind = Kind::String;
  h.text.assign(value);
}
void Preferences::SetInt(std::string_view key, int value) {
  Held& h = hold(key);
  h.kind = Kind::Int;
  h.integer = value;
}
void Preferences::SetFloat(std::string_view key, float value) {
  Held& h = hold(key);
  h.kind = Kind::Float;
  h.real = value;
}
void Preferences::DeleteKey(std::string_view key) { hold(key).kind = Kind::Deleted; }

void Preferences::DeleteAll() {
  forgetHeld();
  clearStored_ = true;
}

bool Preferences::commit(std::string& error) {
  Db& d = *db_;
  if (!d.exec("BEGIN IMMEDIATE")) {
    error = d.error();
    return false;
  }
  bool ok = !clearStored_ || d.exec("DELETE FROM prefs");
  const auto end = held_.begin() + static_cast<std::ptrdiff_t>(heldCount_);
  for (auto it = held_.begin(); ok && it != end; ++it) ok = d.write(*it);
  if (ok && d.exec("COMMIT")) return true;
  error = d.error();
  d.exec("ROLLBACK");
  return false;
}

bool Preferences::Save() {
  if (heldCount_ == 0 && !clearStored_) return true;
  if (readOnly_) return false;  // said once, at open
  std::string error;
  if (!commit(error)) {
    // Said once per run of failures; the values stay readable here and go in with a later commit.
    if (!failing_)
      log_.Warning("Could not store preference value in " + path_ + ": " + error + "; " +
                   std::to_string(heldCount_) + " values are kept in memory and stored at the next commit");
    failing_ = true;
    return false;
  }
  if (failing_) log_.Info("Preference values stored in " + path_ + " after an earlier failure");
  failing_ = false;
  forgetHeld();
  clearStored_ = false;
  return true;
}

}  // namespace norvo
