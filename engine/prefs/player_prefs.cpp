/*
 * Gives the whole process one set of preferences, held in a single store behind one mutex. Open
 * creates a store and hands it to UseStore, which also serves to replace or close it. Without a
 * store, reads return the caller's default and writes are dropped after one logged error.
 * Accessors hold the lock for the whole call, so another thread cannot swap the store midway.
 */
#include "engine/prefs/player_prefs.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

struct PrefsState {
  // Recursive so a write observer may call back into PlayerPrefs.
  std::recursive_mutex mutex;
  // Null while no preferences are open; read and replaced only under the mutex.
  std::unique_ptr<PreferenceStore> store;
  bool reportedMissing = false;
};

PrefsState& State() {
  // Built on first use, which C++ makes thread-safe, so calls from other static initialisers work
  // too.
  static PrefsState state;
  return state;
}

// The current store, or null after logging (once per closed period) that a write was dropped.
PreferenceStore* StoreForWrite(std::string_view what, std::string_view key) {
  // The caller must hold the mutex, and keep holding it while it uses the returned pointer.
  PrefsState& s = State();
  if (s.store) return s.store.get();
  if (!s.reportedMissing) {
    s.reportedMissing = true;
    Log::Error("PlayerPrefs: no preferences are open; {} '{}' (and later writes) ignored", what, key);
  }
  return nullptr;
}

const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to nothing counts as unset, so the search goes on to the next one.
  return value && *value ? value : nullptr;
}

}  // namespace

bool PlayerPrefs::Open(const std::string& dataDir) {
  auto store = PreferenceStore::Open((std::filesystem::path(dataDir) / "prefs.sqlite").string());
  bool ok = store != nullptr;
  // Runs after a failed open as well: the null store then replaces and closes the previous one.
  UseStore(std::move(store));
  return ok;
}

void PlayerPrefs::UseStore(std::unique_ptr<PreferenceStore> store) {
  PrefsState& s = State();
  std::lock_guard lock(s.mutex);
  s.store = std::move(store);
  // Starts a new period, so the next dropped write is logged again.
  s.reportedMissing = false;
}

PreferenceStore* PlayerPrefs::Store() {
  PrefsState& s = State();
  std::lock_guard lock(s.mutex);
  // The lock covers only this read; the pointer is good until the next Open, UseStore or Close.
  return s.store.get();
}

void PlayerPrefs::Close() { UseStore(nullptr); }

std::string PlayerPrefs::DefaultDataDir() {
  // This folder is used exactly as given, while the next two get a subfolder: XDG_DATA_HOME=/x
  // gives /x/ragdoll-sandbox.
  if (const char* dir = NonEmptyEnv("SANDBOX_DATA_DIR")) return dir;
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return (std::filesystem::path(xdg) / "ragdoll-sandbox").string();
  if (const char* home = NonEmptyEnv("HOME"))
    return (std::filesystem::path(home) / ".local" / "share" / "ragdoll-sandbox").string();
  return "./data";
}

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  // The store also returns the default when the key holds a value of another type.
  return store ? store->GetInt(key, defaultValue) : defaultValue;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void PlayerPrefs::SetInt(std::string_view key, int value) {
  std::lock_guard lock(State().mutex);
  // The store's success flag is dropped, so callers do not learn of a failed write.
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetInt(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetFloat(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetString(key, value);
}

bool PlayerPrefs::HasKey(std::string_view key) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store && store->HasKey(key);
}

void PlayerPrefs::DeleteKey(std::string_view key) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("deleting", key)) store->DeleteKey(key);
}

void PlayerPrefs::DeleteAll() {
  std::lock_guard lock(State().mutex);
  // The asterisk only fills the key's place in the log message.
  if (PreferenceStore* store = StoreForWrite("deleting", "*")) store->DeleteAll();
}

void PlayerPrefs::Save() {
  std::lock_guard lock(State().mutex);
  // Earlier writes are already committed one by one; this asks the store to fold its log into the
  // main file.
  if (PreferenceStore* store = StoreForWrite("saving", "*")) store->Save();
}

}  // namespace engine
