#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

// The value column has no declared type, so each value keeps the storage class it was bound with.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value"
    ") WITHOUT ROWID";

// Resets and unbinds a cached statement when the scope ends, whatever the outcome.
struct StatementReset {
  sqlite3_stmt* stmt;
  ~StatementReset() {
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
  }
};

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // The bytes outlive the step, so SQLite need not copy them.
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Runs a statement that returns nothing (or rows we ignore); logs and returns false on error.
bool Exec(sqlite3* db, const std::string& path, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  Log::Error("Preferences: cannot open '{}': {}", path, error ? error : sqlite3_errmsg(db));
  sqlite3_free(error);
  return false;
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
  std::filesystem::path file(path);
  if (file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      Log::Error("Preferences: cannot create the folder for '{}': {}", path, ec.message());
      return nullptr;
    }
  }

  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc != SQLITE_OK) {
    Log::Error("Preferences: cannot open '{}': {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(path, db));
  sqlite3_busy_timeout(db, 2000);

  // The first real read is where SQLite notices a file that is not a database.
  char* error = nullptr;
  std::string mode;
  rc = sqlite3_exec(
      db, "PRAGMA journal_mode=WAL",
      [](void* out, int n, char** values, char**) {
        if (n > 0 && values[0]) *static_cast<std::string*>(out) = values[0];
        return 0;
      },
      &mode, &error);
  if (rc != SQLITE_OK) {
    Log::Error("Preferences: cannot open '{}': {}", path, error ? error : sqlite3_errmsg(db));
    sqlite3_free(error);
    return nullptr;
  }
  if (mode != "wal") Log::Warning("Preferences: '{}' is not in WAL mode (got '{}')", path, mode);

  // WAL + synchronous=NORMAL: each commit is written to the log file (in the OS) before the
  // call returns, so a killed process loses nothing it was told was saved, and a torn commit
  // is rolled back on the next open. Only a power cut may drop the last few commits; the file
  // stays consistent either way. FULL would fsync every set, which is far too slow per frame.
  if (!Exec(db, path, "PRAGMA synchronous=NORMAL") || !Exec(db, path, kSchema)) return nullptr;
  if (sqlite3_db_readonly(db, "main") == 1) {
    Log::Error("Preferences: cannot open '{}': the file is read-only", path);
    return nullptr;
  }
  if (!store->Prepare()) return nullptr;
  return store;
}

PreferenceStore::PreferenceStore(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

PreferenceStore::~PreferenceStore() {
  for (sqlite3_stmt* s : {getStmt_, upsertStmt_, hasStmt_, deleteStmt_, deleteAllStmt_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool PreferenceStore::Prepare() {
  const std::pair<sqlite3_stmt**, const char*> statements[] = {
      {&getStmt_, "SELECT type, value FROM prefs WHERE key = ?1"},
      {&upsertStmt_,
       "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
      {&hasStmt_, "SELECT 1 FROM prefs WHERE key = ?1"},
      {&deleteStmt_, "DELETE FROM prefs WHERE key = ?1"},
      {&deleteAllStmt_, "DELETE FROM prefs"},
  };
  for (const auto& [stmt, sql] : statements) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
      Log::Error("Preferences: cannot open '{}': {}", path_, sqlite3_errmsg(db_));
      return false;
    }
  }
  return true;
}

void PreferenceStore::LogFailure(const char* what, std::string_view key) {
  Log::Error("Preferences: {} '{}' failed in '{}': {}", what, key, path_, sqlite3_errmsg(db_));
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(mutex_);
  StatementReset reset{getStmt_};
  BindText(getStmt_, 1, key);
  int rc = sqlite3_step(getStmt_);
  if (rc == SQLITE_ROW && sqlite3_column_int(getStmt_, 0) == static_cast<int>(ValueType::Int))
    return sqlite3_column_int(getStmt_, 1);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("reading", key);
  return defaultValue;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(mutex_);
  StatementReset reset{getStmt_};
  BindText(getStmt_, 1, key);
  int rc = sqlite3_step(getStmt_);
  if (rc == SQLITE_ROW && sqlite3_column_int(getStmt_, 0) == static_cast<int>(ValueType::Float)) {
    // SQLite stores a bound NaN as NULL.
    if (sqlite3_column_type(getStmt_, 1) == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(sqlite3_column_double(getStmt_, 1));
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("reading", key);
  return defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(mutex_);
  StatementReset reset{getStmt_};
  BindText(getStmt_, 1, key);
  int rc = sqlite3_step(getStmt_);
  if (rc == SQLITE_ROW && sqlite3_column_int(getStmt_, 0) == static_cast<int>(ValueType::String)) {
    const auto* text = static_cast<const char*>(sqlite3_column_blob(getStmt_, 1));
    int size = sqlite3_column_bytes(getStmt_, 1);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
  }
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("reading", key);
  return std::string(defaultValue);
}

template <class Bind>
bool PreferenceStore::Upsert(std::string_view key, ValueType type, Bind&& bindValue) {
  {
    std::lock_guard lock(mutex_);
    StatementReset reset{upsertStmt_};
    if (BindText(upsertStmt_, 1, key) != SQLITE_OK || sqlite3_bind_int(upsertStmt_, 2, static_cast<int>(type)) != SQLITE_OK ||
        bindValue(upsertStmt_, 3) != SQLITE_OK || sqlite3_step(upsertStmt_) != SQLITE_DONE) {
      LogFailure("writing", key);
      return false;
    }
  }
  Notify(key);
  return true;
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
  return Upsert(key, ValueType::Int, [value](sqlite3_stmt* s, int i) { return sqlite3_bind_int(s, i, value); });
}

bool PreferenceStore::SetFloat(std::string_view key, float value) {
  return Upsert(key, ValueType::Float, [value](sqlite3_stmt* s, int i) { return sqlite3_bind_double(s, i, value); });
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  return Upsert(key, ValueType::String, [value](sqlite3_stmt* s, int i) { return BindText(s, i, value); });
}

bool PreferenceStore::HasKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  StatementReset reset{hasStmt_};
  BindText(hasStmt_, 1, key);
  int rc = sqlite3_step(hasStmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) LogFailure("reading", key);
  return rc == SQLITE_ROW;
}

bool PreferenceStore::RunWrite(sqlite3_stmt* stmt, std::string_view key, const char* what) {
  {
    std::lock_guard lock(mutex_);
    StatementReset reset{stmt};
    if (stmt == deleteStmt_) BindText(stmt, 1, key);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      LogFailure(what, key);
      return false;
    }
  }
  Notify(key);
  return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) { return RunWrite(deleteStmt_, key, "deleting"); }

bool PreferenceStore::DeleteAll() { return RunWrite(deleteAllStmt_, {}, "deleting all keys"); }

bool PreferenceStore::Save() {
  std::lock_guard lock(mutex_);
  // Passive: never waits on readers in other processes; the data is durable already.
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    Log::Error("Preferences: saving '{}' failed: {}", path_, sqlite3_errmsg(db_));
    return false;
  }
  return true;
}

void PreferenceStore::SetWriteObserver(std::function<void(std::string_view key)> observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

void PreferenceStore::Notify(std::string_view key) {
  std::function<void(std::string_view)> observer;
  {
    std::lock_guard lock(mutex_);
    observer = observer_;
  }
  if (observer) observer(key);
}

}  // namespace engine
