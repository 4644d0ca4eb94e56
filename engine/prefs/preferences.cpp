/*
 * Forwards static preference calls to one process-wide store, holding a lock for the whole of each
 * read or write so that another thread cannot replace or destroy the store midway. Open and Close
 * both go through UseStore, the one place where the current store changes. With no store, reads
 * quietly give the caller's default, while writes pass through StoreForWrite, which logs the first
 * one dropped and then stays silent until UseStore runs again.
 */
#include "engine/prefs/preferences.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace {

struct PrefsState {
  // Recursive so a write observer may call back into Preferences.
  std::recursive_mutex mutex;
  std::unique_ptr<PreferenceStore> store;
  bool reportedMissing = false;
};

PrefsState& State() {
  // Built on first use, which C++ makes thread-safe, and destroyed at normal exit, which closes a
  // store still open then.
  static PrefsState state;
  return state;
}

// The current store, or null after logging (once per closed period) that a write was dropped.
PreferenceStore* StoreForWrite(std::string_view what, std::string_view key) {
  // Takes no lock itself: the caller must hold the mutex until it has finished with the returned
  // pointer.
  PrefsState& s = State();
  if (s.store) return s.store.get();
  if (!s.reportedMissing) {
    s.reportedMissing = true;
    Log::Error("Preferences: no preferences are open; {} '{}' (and later writes) ignored", what, key);
  }
  return nullptr;
}

// Treats a variable set to "" like an unset one, so the caller moves on to its next choice.
const char* NonEmptyEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

bool Preferences::Open(const std::string& dataDir) {
  auto store = PreferenceStore::OpenOrRecover((std::filesystem::path(dataDir) / "prefs.sqlite").string());
  bool ok = store != nullptr;
  // The previous store stays current until the new one has been opened; a null result replaces it
  // too, so a failed Open leaves nothing open.
  UseStore(std::move(store));
  return ok;
}

void Preferences::UseStore(std::unique_ptr<PreferenceStore> store) {
  PrefsState& s = State();
  std::lock_guard lock(s.mutex);
  // Destroys the old store under the lock, after calls running on other threads have finished with
  // it.
  s.store = std::move(store);
  s.reportedMissing = false;
}

// The lock covers only reading the pointer, so the result dangles once Open, UseStore or Close
// replaces the store.
PreferenceStore* Preferences::Store() {
  PrefsState& s = State();
  std::lock_guard lock(s.mutex);
  return s.store.get();
}

void Preferences::Close() { UseStore(nullptr); }

std::string Preferences::DefaultDataDir() {
  // The first non-empty variable wins: with the first two unset or empty and HOME=/home/u, the
  // result is /home/u/.local/share/ragdoll-sandbox.
  if (const char* dir = NonEmptyEnv("SANDBOX_DATA_DIR")) return dir;
  if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) return (std::filesystem::path(xdg) / "ragdoll-sandbox").string();
  if (const char* home = NonEmptyEnv("HOME"))
    return (std::filesystem::path(home) / ".local" / "share" / "ragdoll-sandbox").string();
  return "./data";
}

int Preferences::GetInt(std::string_view key, int defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store ? store->GetInt(key, defaultValue) : defaultValue;
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  // The default is copied into a new string, so the result does not depend on the caller's buffer.
  return store ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void Preferences::SetInt(std::string_view key, int value) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetInt(key, value);
}

void Preferences::SetFloat(std::string_view key, float value) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetFloat(key, value);
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("setting", key)) store->SetString(key, value);
}

bool Preferences::HasKey(std::string_view key) {
  std::lock_guard lock(State().mutex);
  PreferenceStore* store = State().store.get();
  return store && store->HasKey(key);
}

void Preferences::DeleteKey(std::string_view key) {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("deleting", key)) store->DeleteKey(key);
}

void Preferences::DeleteAll() {
  std::lock_guard lock(State().mutex);
  // The "*" is only text for the log line, not a key or pattern passed to the store.
  if (PreferenceStore* store = StoreForWrite("deleting", "*")) store->DeleteAll();
}

void Preferences::Save() {
  std::lock_guard lock(State().mutex);
  if (PreferenceStore* store = StoreForWrite("saving", "*")) store->Save();
}

}  // namespace engine
