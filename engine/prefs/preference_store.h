#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/prefs/wal_checkpointer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Typed key-value preferences kept in one SQLite file; every set is durable when it returns.
class PreferenceStore {
 public:
  /// Opens (or creates) the file and its folders; null, with an error logged, if that fails,
  /// including for a file that is damaged, holds other data, or cannot be written.
  static std::unique_ptr<PreferenceStore> Open(const std::string& path);

  /// Opens the game's own file whatever state it is in. A damaged file, or one holding other data,
  /// is renamed aside with its -wal and -shm ("<path>.broken-YYYYMMDD-HHMMSS", never deleted) and a
  /// new store starts in its place. A file or folder that cannot be written (or a damaged file that
  /// cannot be moved) gives a read-only store: the saved values, if any can be read, and sets
  /// dropped. Each case logs one line. Null only when the path cannot hold a store at all.
  static std::unique_ptr<PreferenceStore> OpenOrRecover(const std::string& path);

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The stored int, or the default if the key is missing or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0);
  /// The stored float, or the default if the key is missing or holds another type.
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  /// The stored string, or the default if the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view defaultValue = {});

  // Writes return false when they fail (logged) or when the store is read-only (silently: the
  // one warning was given when it opened).

  /// Stores an int, replacing whatever the key held.
  bool SetInt(std::string_view key, int value);
  /// Stores a float, replacing whatever the key held.
  bool SetFloat(std::string_view key, float value);
  /// Stores a string, replacing whatever the key held.
  bool SetString(std::string_view key, std::string_view value);

  /// Whether the key holds a value of any type.
  bool HasKey(std::string_view key);
  /// Removes the key if present.
  bool DeleteKey(std::string_view key);
  /// Removes every key.
  bool DeleteAll();
  /// Folds the write-ahead log into the main file; sets are already durable without it.
  bool Save();

  /// Called after every successful set or delete (DeleteAll passes an empty key).
  void SetWriteObserver(std::function<void(std::string_view key)> observer);

  /// The file this store was opened on.
  const std::string& Path() const { return path_; }
  /// True when nothing set is kept: the file or its folder cannot be written.
  bool IsReadOnly() const { return readOnly_; }
  /// What the background fold of the write-ahead log has done (all zero when there is none).
  WalCheckpointer::Stats Checkpoints();

  /// The page size of files this store creates; an existing file keeps its own.
  static constexpr int kNewPageSize = 16384;
  /// Log size past which a write asks the background thread for a checkpoint.
  static constexpr int64_t kCheckpointBytes = 4 << 20;
  /// Log size past which a write waits for a checkpoint of its own, which bounds the log when
  /// writes come faster than the background thread can fold them.
  static constexpr int64_t kLogLimitBytes = 64 << 20;

 private:
  enum class ValueType : int { Int = 1, Float = 2, String = 3 };
  /// Why a file could not be opened, which decides what OpenOrRecover does next.
  enum class Fault { None, Damaged, CannotWrite, Failed };

  PreferenceStore(std::string path, sqlite3* db, bool readOnly);
  static std::unique_ptr<PreferenceStore> Connect(const std::string& path, bool readOnly, Fault& fault,
                                                  std::string& why);
  static std::unique_ptr<PreferenceStore> OpenEmpty(const std::string& path);
  bool Prepare(std::string& why);
  template <class Bind>
  bool Upsert(std::string_view key, ValueType type, Bind&& bindValue);
  bool RunWrite(sqlite3_stmt* stmt, std::string_view key, const char* what);
  bool StartCheckpointer(std::string& why);
  void AfterCommit();
  void Notify(std::string_view key);
  void LogFailure(const char* what, std::string_view key);

  std::string path_;
  sqlite3* db_ = nullptr;
  bool readOnly_ = false;
  sqlite3_stmt* getStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* hasStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
  /// Frames in the log after the last commit, as the log hook reports them.
  int logFrames_ = 0;
  int64_t pageSize_ = 4096;
  std::unique_ptr<WalCheckpointer> checkpointer_;
  std::mutex mutex_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace engine
