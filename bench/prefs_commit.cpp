// Cost of the preference store on a frame that writes 1,000 values (a save of a full inventory
// and its placed objects): the writes through Preferences and its commit, Save() being what the
// frame end calls, against the same upserts in one raw SQLite transaction on a file of the same
// schema and settings. Half the values are texts, half integers; every frame changes them all.
// Run: bench_prefs_commit --benchmark_format=json --benchmark_enable_random_interleaving=true (the
// file work drifts with the machine; interleaving the repetitions lets both sides meet the same drift)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/log/log.h"
#include "platform/prefs/preferences.h"

namespace {

constexpr int kWrites = 1000;

// A fresh folder per benchmark, removed afterwards.
class Folder {
 public:
  explicit Folder(const std::string& name)
      : dir_(std::filesystem::temp_directory_path() / ("norvo-bench-" + name + "-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~Folder() { std::filesystem::remove_all(dir_); }
  std::string file(const char* name) const { return (dir_ / name).string(); }

 private:
  std::filesystem::path dir_;
};

struct Values {
  std::vector<std::string> keys, texts;
  Values() {
    for (int i = 0; i < kWrites; ++i) {
      keys.push_back("Inventory_Slot_" + std::to_string(i));
      texts.push_back("NV" + std::to_string(i) + ",30|NV4,1|");
    }
  }
  bool isText(int i) const { return i % 2 == 0; }
  int number(int i, int64_t frame) const { return static_cast<int>(i + frame); }
};

void BM_PrefsFrame_Preferences(benchmark::State& state) {
  const Values v;
  Folder folder("prefs");
  norvo::Logger log("bench");
  norvo::Preferences prefs(folder.file("prefs.db"), log);
  int64_t frame = 0;
  for (auto _ : state) {
    for (int i = 0; i < kWrites; ++i) {
      if (v.isText(i)) prefs.SetString(v.keys[i], v.texts[i]);
      else prefs.SetInt(v.keys[i], v.number(i, frame));
    }
    if (!prefs.Save()) state.SkipWithError("commit failed");
    ++frame;
  }
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_PrefsFrame_Preferences)->Unit(benchmark::kMicrosecond);

// The baseline: the same table, journal settings and upserts, written straight to SQLite.
void BM_PrefsFrame_RawSqlite(benchmark::State& state) {
  const Values v;
  Folder folder("sqlite");
  sqlite3* db = nullptr;
  sqlite3_open(folder.file("prefs.db").c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)", -1, &put, nullptr);
  int64_t frame = 0;
  for (auto _ : state) {
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (int i = 0; i < kWrites; ++i) {
      const std::string& key = v.keys[i];
      sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
      if (v.isText(i)) {
        sqlite3_bind_int(put, 2, 0);
        sqlite3_bind_text(put, 3, v.texts[i].data(), static_cast<int>(v.texts[i].size()), SQLITE_STATIC);
      } else {
        sqlite3_bind_int(put, 2, 1);
        sqlite3_bind_int64(put, 3, v.number(i, frame));
      }
      ok &= sqlite3_step(put) == SQLITE_DONE;
      sqlite3_reset(put);
    }
    ok &= sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) state.SkipWithError("commit failed");
    ++frame;
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kWrites);
}
BENCHMARK(BM_PrefsFrame_RawSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
