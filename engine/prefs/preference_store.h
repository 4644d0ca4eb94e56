#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

/// Typed key-value preferences kept in one SQLite file; every set is durable when it returns.
class PreferenceStore {
 public:
  /// Opens (or creates) the file and its folders; null, with an error logged, if that fails.
  static std::unique_ptr<PreferenceStore> Open(const std::string& path);

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  /// The stored int, or the default if the key is missing or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0);
  /// The stored float, or the default if the key is missing or holds another type.
  float GetFloat(std::string_view key, float defaultValue = 0.0f);
  /// The stored string, or the default if the key is missing or holds another type.
  std::string GetString(std::string_view key, std::string_view defaultValue = {});

  /// Stores an int, replacing whatever the key held. False (and logged) on failure.
  bool SetInt(std::string_view key, int value);
  /// Stores a float, replacing whatever the key held. False (and logged) on failure.
  bool SetFloat(std::string_view key, float value);
  /// Stores a string, replacing whatever the key held. False (and logged) on failure.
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

 private:
  enum class ValueType : int { Int = 1, Float = 2, String = 3 };

  PreferenceStore(std::string path, sqlite3* db);
  bool Prepare();
  template <class Bind>
  bool Upsert(std::string_view key, ValueType type, Bind&& bindValue);
  bool RunWrite(sqlite3_stmt* stmt, std::string_view key, const char* what);
  void Notify(std::string_view key);
  void LogFailure(const char* what, std::string_view key);

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* getStmt_ = nullptr;
  sqlite3_stmt* upsertStmt_ = nullptr;
  sqlite3_stmt* hasStmt_ = nullptr;
  sqlite3_stmt* deleteStmt_ = nullptr;
  sqlite3_stmt* deleteAllStmt_ = nullptr;
  std::mutex mutex_;
  std::function<void(std::string_view)> observer_;
};

}  // namespace engine
