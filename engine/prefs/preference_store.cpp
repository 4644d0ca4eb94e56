#include "engine/prefs/preference_store.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

// The value column has no declared type, so each value keeps the storage class it was bound with.
// A rowid table with an index on the key: a seek compares only keys, where a table keyed by its
// text (WITHOUT ROWID) reads every big value it passes whole, overflow pages and all.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL,"
    "  value"
    ")";

// Moves the rows of an older file's table keyed by its text into the current layout, in one
// transaction, so a kill part way leaves the old table as it was.
constexpr const char* kMigrateKeyedTable =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs_new (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
    "INSERT INTO prefs_new (key, type, value) SELECT key, type, value FROM prefs;"
    "DROP TABLE prefs;"
    "ALTER TABLE prefs_new RENAME TO prefs;"
    "COMMIT";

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

// Runs a statement, keeping the first column of the first row it returns; the SQLite result code.
int Query(sqlite3* db, const char* sql, std::string* firstValue, std::string& why) {
  char* error = nullptr;
  int rc = sqlite3_exec(
      db, sql,
      [](void* out, int n, char** values, char**) {
        auto* first = static_cast<std::string*>(out);
        if (first && first->empty() && n > 0 && values[0]) *first = values[0];
        return 0;
      },
      firstValue, &error);
  if (rc != SQLITE_OK) why = error ? error : sqlite3_errmsg(db);
  sqlite3_free(error);
  return rc;
}

bool WriteDenied(const std::error_code& ec) {
  return ec == std::errc::permission_denied || ec == std::errc::read_only_file_system ||
         ec == std::errc::operation_not_permitted;
}

// Whether this process may write the file, or the folder when the file does not exist yet.
bool CanWrite(const std::filesystem::path& file) {
  std::error_code ec;
  const bool exists = std::filesystem::exists(file, ec);
  const std::filesystem::path target = exists ? file : (file.has_parent_path() ? file.parent_path() : ".");
  return access(target.c_str(), W_OK) == 0 || !(errno == EACCES || errno == EROFS || errno == EPERM);
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// What is wrong with the write-ahead log beside the file, or empty when it is absent or sound.
// SQLite reads a log with a bad header as empty and then deletes it, silently losing every commit
// in it, so this is checked before SQLite sees it. A bad frame after a good header is only the
// torn tail of a killed writer, which SQLite rolls back by design.
std::string DamagedLog(const std::string& path) {
  const std::string log = path + "-wal";
  std::error_code ec;
  const auto size = std::filesystem::file_size(log, ec);
  if (ec || size == 0) return {};
  std::ifstream in(log, std::ios::binary);
  unsigned char header[32] = {};
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return fmt::format("'{}' is cut short", log);
  const uint32_t magic = BigEndian32(header);
  const uint32_t pageSize = BigEndian32(header + 8);
  if ((magic != 0x377f0682 && magic != 0x377f0683) || BigEndian32(header + 4) != 3007000 || pageSize < 512 ||
      pageSize > 65536 || (pageSize & (pageSize - 1)) != 0)
    return fmt::format("'{}' is not a write-ahead log", log);
  // Fletcher-style sums over the first 24 bytes, words in the byte order the magic names.
  const bool bigEndian = (magic & 1) != 0;
  uint32_t s0 = 0, s1 = 0;
  for (int i = 0; i < 24; i += 8) {
    uint32_t x0 = BigEndian32(header + i), x1 = BigEndian32(header + i + 4);
    if (!bigEndian) {
      x0 = __builtin_bswap32(x0);
      x1 = __builtin_bswap32(x1);
    }
    s0 += x0 + s1;
    s1 += x1 + s0;
  }
  if (s0 != BigEndian32(header + 24) || s1 != BigEndian32(header + 28))
    return fmt::format("the header of '{}' is damaged", log);
  return {};
}

// The first free "<path>.broken-<local time>[-n]" name, for the file and its side files alike.
std::string AsideName(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  const std::string base = path + ".broken-" + stamp;
  for (int n = 1;; ++n) {
    std::string name = n == 1 ? base : fmt::format("{}-{}", base, n);
    std::error_code ec;
    bool taken = false;
    for (const char* suffix : {"", "-wal", "-shm"}) taken = taken || std::filesystem::exists(name + suffix, ec);
    if (!taken) return name;
  }
}

// Renames the file and its side files to `aside` (keeping the suffixes, so the set still opens as
// one database). All or nothing: on a failure the ones already moved go back.
bool MoveAside(const std::string& path, const std::string& aside, std::string& error) {
  std::vector<std::string> moved;
  // Side files first: a log left behind would be read against the new file.
  for (const char* suffix : {"-wal", "-shm", ""}) {
    std::error_code ec;
    if (!std::filesystem::exists(path + suffix, ec)) continue;
    std::filesystem::rename(path + suffix, aside + suffix, ec);
    if (ec) {
      error = fmt::format("renaming '{}': {}", path + suffix, ec.message());
      for (auto it = moved.rbegin(); it != moved.rend(); ++it) std::filesystem::rename(aside + *it, path + *it, ec);
      return false;
    }
    moved.emplace_back(suffix);
  }
  return true;
}

// "file:" URI of a path opened read-only with no locking: nothing else can be writing a file
// this process may not write, and a log without its index cannot be read anyway.
std::string ImmutableUri(const std::string& path) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02x}", static_cast<unsigned char>(c));
    else uri += c;
  }
  return uri + "?immutable=1";
}

}  // namespace

std::unique_ptr<PreferenceStore> PreferenceStore::Connect(const std::string& path, bool readOnly, Fault& fault,
                                                          std::string& why) {
  fault = Fault::Failed;
  why.clear();
  const std::filesystem::path file(path);
  if (!readOnly && file.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
      if (WriteDenied(ec)) fault = Fault::CannotWrite;
      why = "cannot create its folder: " + ec.message();
      return nullptr;
    }
  }
  if (std::string damage = DamagedLog(path); !damage.empty()) {
    fault = Fault::Damaged;
    why = damage;
    return nullptr;
  }
  if (readOnly) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      fault = Fault::CannotWrite;
      why = "no saved preferences to read";
      return nullptr;
    }
  }

  // SQLite results as what OpenOrRecover should do about them.
  auto fail = [&](int rc, std::string text) -> std::unique_ptr<PreferenceStore> {
    switch (rc & 0xff) {
      case SQLITE_NOTADB:
      case SQLITE_CORRUPT: fault = Fault::Damaged; break;
      case SQLITE_READONLY:
      case SQLITE_PERM: fault = Fault::CannotWrite; break;
      case SQLITE_CANTOPEN: fault = CanWrite(file) ? Fault::Failed : Fault::CannotWrite; break;
      default: fault = Fault::Failed; break;
    }
    why = std::move(text);
    return nullptr;
  };

  // Read-only, a log is only readable with its index beside it; without one the file itself
  // holds everything a clean close left, read with no locks.
  std::unique_ptr<PreferenceStore> store;
  for (const bool immutable : {false, true}) {
    if (immutable && !readOnly) break;
    sqlite3* db = nullptr;
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    const std::string name = immutable ? ImmutableUri(path) : path;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
      std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close(db);
      return fail(rc, std::move(text));
    }
    store.reset(new PreferenceStore(path, db, readOnly));
    sqlite3_busy_timeout(db, 2000);
    // Until the file is known to be ours nothing may change it: no checkpoint into it on close.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // The first real read is where SQLite notices a file that is not a database.
    std::string text;
    rc = Query(db, "SELECT count(*) FROM sqlite_schema", nullptr, text);
    if (rc == SQLITE_OK) break;
    store.reset();
    const int primary = rc & 0xff;
    if (!readOnly || immutable || primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return fail(rc, text);
  }
  sqlite3* db = store->db_;
  std::string text;
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");

  // A damaged page may sit anywhere; the file is small enough to check whole at each start.
  std::string check;
  if (int rc = Query(db, "PRAGMA quick_check(1)", &check, text); rc != SQLITE_OK) return fail(rc, text);
  if (check != "ok") return fail(SQLITE_CORRUPT, "it fails its integrity check: " + check.substr(0, 80));

  // The table must be ours; a file with other tables and none of ours belongs to someone else.
  std::string columns, objects;
  if (int rc = Query(db, "SELECT group_concat(name || ':' || pk, ',') FROM pragma_table_info('prefs')", &columns, text);
      rc != SQLITE_OK)
    return fail(rc, text);
  const bool fresh = columns.empty();
  if (fresh) {
    if (int rc = Query(db, "SELECT count(*) FROM sqlite_schema", &objects, text); rc != SQLITE_OK) return fail(rc, text);
    if (objects != "0") return fail(SQLITE_NOTADB, "it holds other data and no preferences table");
    // A new empty file: created below, or, read-only, nothing saved to read.
    if (readOnly) return fail(SQLITE_READONLY, "no saved preferences to read");
  } else if (columns != "key:1,type:0,value:0") {
    return fail(SQLITE_NOTADB, "its preferences table has other columns (" + columns.substr(0, 80) + ")");
  }

  // WAL + synchronous=NORMAL: each commit is written to the log file (in the OS) before the
  // call returns, so a killed process loses nothing it was told was saved, and a torn commit
  // is rolled back on the next open. Only a power cut may drop the last few commits; the file
  // stays consistent either way. FULL would fsync every set, which is far too slow per frame.
  if (!readOnly) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // Large pages keep a big value's overflow chain short: fewer pages to write, free and log.
    // Only a file with nothing in it yet takes a new page size; WAL mode fixes it from here on.
    if (fresh) {
      const std::string sql = fmt::format("PRAGMA page_size={}", kNewPageSize);
      if (int rc = Query(db, sql.c_str(), nullptr, text); rc != SQLITE_OK) return fail(rc, text);
    }
    std::string mode;
    if (int rc = Query(db, "PRAGMA journal_mode=WAL", &mode, text); rc != SQLITE_OK) return fail(rc, text);
    if (mode != "wal") Log::Warning("Preferences: '{}' is not in WAL mode (got '{}')", path, mode);
    for (const char* sql : {"PRAGMA synchronous=NORMAL", kSchema})
      if (int rc = Query(db, sql, nullptr, text); rc != SQLITE_OK) return fail(rc, text);
    std::string keyed;
    if (int rc = Query(db, "SELECT 1 FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs' AND wr = 1", &keyed, text);
        rc != SQLITE_OK)
      return fail(rc, text);
    if (!keyed.empty()) {
      if (int rc = Query(db, kMigrateKeyedTable, nullptr, text); rc != SQLITE_OK) {
        std::string ignored;
        Query(db, "ROLLBACK", nullptr, ignored);
        return fail(rc, "updating its table: " + text);
      }
    }
  }
  if (!store->Prepare(text)) return fail(SQLITE_ERROR, text);
  if (!readOnly && !store->StartCheckpointer(text)) return fail(SQLITE_ERROR, text);
  fault = Fault::None;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenEmpty(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(path, db, true));
  std::string why;
  if (Query(db, kSchema, nullptr, why) != SQLITE_OK || !store->Prepare(why)) return nullptr;
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path) {
  Fault fault = Fault::None;
  std::string why;
  auto store = Connect(path, false, fault, why);
  if (!store) Log::Error("Preferences: cannot open '{}': {}", path, why);
  return store;
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenOrRecover(const std::string& path) {
  Fault fault = Fault::None;
  std::string why;
  if (auto store = Connect(path, false, fault, why)) return store;

  if (fault == Fault::Damaged) {
    const std::string aside = AsideName(path);
    std::string moveError;
    if (!MoveAside(path, aside, moveError)) {
      Log::Warning("Preferences: '{}' is damaged ({}) and cannot be moved aside ({}); it is left as it is and "
                   "nothing will be saved",
                   path, why, moveError);
      return OpenEmpty(path);
    }
    Log::Error("Preferences: '{}' is damaged ({}); moved it aside to '{}' and started new preferences", path, why,
               aside);
    if (auto store = Connect(path, false, fault, why)) return store;
  }

  if (fault == Fault::CannotWrite) {
    Fault readFault = Fault::None;
    std::string readWhy;
    if (auto store = Connect(path, true, readFault, readWhy)) {
      Log::Warning("Preferences: '{}' cannot be written ({}); the saved values are used but nothing will be saved",
                   path, why);
      return store;
    }
    if (readFault == Fault::Damaged)
      Log::Warning("Preferences: '{}' cannot be written ({}) and is damaged ({}); it is left as it is and nothing "
                   "will be saved",
                   path, why, readWhy);
    else
      Log::Warning("Preferences: '{}' cannot be written ({}); nothing will be saved", path, why);
    return OpenEmpty(path);
  }

  Log::Error("Preferences: cannot open '{}': {}", path, why);
  return nullptr;
}

PreferenceStore::PreferenceStore(std::string path, sqlite3* db, bool readOnly)
    : path_(std::move(path)), db_(db), readOnly_(readOnly) {}

PreferenceStore::~PreferenceStore() {
  // The thread's connection closes first, so this one is the last and folds the whole log.
  checkpointer_.reset();
  for (sqlite3_stmt* s : {getStmt_, upsertStmt_, hasStmt_, deleteStmt_, deleteAllStmt_}) sqlite3_finalize(s);
  sqlite3_close(db_);
}

bool PreferenceStore::Prepare(std::string& why) {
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
      why = sqlite3_errmsg(db_);
      return false;
    }
  }
  return true;
}

bool PreferenceStore::StartCheckpointer(std::string& why) {
  std::string pageSize;
  if (Query(db_, "PRAGMA page_size", &pageSize, why) != SQLITE_OK) return false;
  pageSize_ = std::max(512, std::atoi(pageSize.c_str()));
  // Room for the old and the new chain of the largest value, so freeing the old one reads no page
  // back from the log. The cache only grows as far as the file does.
  std::string sizeLimit = fmt::format("PRAGMA journal_size_limit={}", 2 * kCheckpointBytes);
  // This SQLite zeroes every freed page by default, and so logs each big value twice: once as
  // the new chain, once as the zeroed old one. FAST clears only what costs no extra writes.
  for (const char* sql : {"PRAGMA secure_delete=FAST", "PRAGMA cache_size=-16384", sizeLimit.c_str()})
    if (Query(db_, sql, nullptr, why) != SQLITE_OK) return false;

  std::string threadWhy;
  checkpointer_ = WalCheckpointer::Start(path_, threadWhy);
  if (!checkpointer_) {
    // Still durable, only slower: the writes run the checkpoints themselves.
    Log::Warning("Preferences: no background checkpoints for '{}' ({}); writes will run them", path_, threadWhy);
    sqlite3_wal_autocheckpoint(db_, static_cast<int>(kCheckpointBytes / pageSize_));
    return true;
  }
  // Replaces the automatic checkpoint: commits only report how long the log has grown.
  sqlite3_wal_hook(
      db_,
      [](void* self, sqlite3*, const char*, int frames) {
        static_cast<PreferenceStore*>(self)->logFrames_ = frames;
        return SQLITE_OK;
      },
      this);
  return true;
}

// Runs under mutex_ after each committed write.
void PreferenceStore::AfterCommit() {
  if (!checkpointer_) return;
  const int64_t logBytes = int64_t{logFrames_} * pageSize_;
  if (logBytes < kCheckpointBytes) return;
  if (logBytes < kLogLimitBytes) {
    checkpointer_->Request();
    return;
  }
  // Writes outran the thread. Once it is done, fold the rest here and start the log over.
  auto hold = checkpointer_->HoldOff();
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY)
    Log::Error("Preferences: folding the log of '{}' failed: {}", path_, sqlite3_errmsg(db_));
  logFrames_ = 0;
}

WalCheckpointer::Stats PreferenceStore::Checkpoints() {
  return checkpointer_ ? checkpointer_->Counts() : WalCheckpointer::Stats{};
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
  if (readOnly_) return false;
  {
    std::lock_guard lock(mutex_);
    StatementReset reset{upsertStmt_};
    if (BindText(upsertStmt_, 1, key) != SQLITE_OK || sqlite3_bind_int(upsertStmt_, 2, static_cast<int>(type)) != SQLITE_OK ||
        bindValue(upsertStmt_, 3) != SQLITE_OK || sqlite3_step(upsertStmt_) != SQLITE_DONE) {
      LogFailure("writing", key);
      return false;
    }
    AfterCommit();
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
  if (readOnly_) return false;
  {
    std::lock_guard lock(mutex_);
    StatementReset reset{stmt};
    if (stmt == deleteStmt_) BindText(stmt, 1, key);
    if (sqlite3_step(stmt) != SQLITE_DONE) {
      LogFailure(what, key);
      return false;
    }
    AfterCommit();
  }
  Notify(key);
  return true;
}

bool PreferenceStore::DeleteKey(std::string_view key) { return RunWrite(deleteStmt_, key, "deleting"); }

bool PreferenceStore::DeleteAll() { return RunWrite(deleteAllStmt_, {}, "deleting all keys"); }

bool PreferenceStore::Save() {
  if (readOnly_) return true;  // nothing was written to fold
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
