#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/prefs/preference_store.h"

namespace engine {

/// The game's preferences: static calls over the process-wide current store.
/// With no store open, gets return the default and sets are dropped (one error is logged).
class Preferences {
 public:
  /// Opens <dataDir>/prefs.sqlite as the current store, moving a damaged file aside and running
  /// without saving (one warning) when the folder cannot be written; false (and no store) only
  /// when the folder cannot hold the file at all.
  static bool Open(const std::string& dataDir);
  /// Makes the given store current (null closes); mainly for tests.
  static void UseStore(std::unique_ptr<PreferenceStore> store);
  /// The current store, or null.
  static PreferenceStore* Store();
  /// Closes the current store.
  static void Close();
  /// SANDBOX_DATA_DIR, else $XDG_DATA_HOME/ragdoll-sandbox, else $HOME/.local/share/ragdoll-sandbox, else ./data.
  static std::string DefaultDataDir();

  /// The stored int, or the default.
  static int GetInt(std::string_view key, int defaultValue = 0);
  /// The stored float, or the default.
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  /// The stored string, or the default.
  static std::string GetString(std::string_view key, std::string_view defaultValue = {});
  /// Stores an int under the key.
  static void SetInt(std::string_view key, int value);
  /// Stores a float under the key.
  static void SetFloat(std::string_view key, float value);
  /// Stores a string under the key.
  static void SetString(std::string_view key, std::string_view value);
  /// Whether the key holds a value.
  static bool HasKey(std::string_view key);
  /// Removes the key.
  static void DeleteKey(std::string_view key);
  /// Removes every key.
  static void DeleteAll();
  /// Flushes the current store.
  static void Save();
};

}  // namespace engine
