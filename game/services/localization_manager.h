#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/core.h"
#include "engine/routine/routine.h"

namespace engine {
class StringTable;
}

namespace game {

/// Languages of the user interface.
enum class Languages { English = 0, Russian = 1, Turkish = 2, Spanish = 3, Portuguese = 4 };

/// Chooses the interface language, loads the game's string table and answers key lookups.
class LocalizationManager : public engine::Behaviour {
 public:
  /// False until the string table has loaded, then true for the rest of the run.
  bool isLocalizerLoaded = false;

  /// Raised each time the table has loaded.
  static inline engine::Event<> onLoadedLocalizator;
  static inline engine::Ref<LocalizationManager> Instance;
  /// Back to the start-up statics (game::ResetGameState calls it).
  static void ResetStatics() {
    onLoadedLocalizator.Clear();
    Instance.Reset();
  }

  void Awake() override;
  void OnDestroy() override;

  /// Selects the locale of the language once the localization package is ready, then loads the table.
  static engine::Routine SetLocale(Languages language);
  /// Loads the string table (a few attempts; after the last failure an empty table stands in).
  engine::Routine InitializeLocalizer();
  /// The text of the key in the loaded table; "" before the load and for a missing key.
  std::string GetLocalizedValue(const std::string& key) const;
  /// Sets a string variable of the "global" group used by formatted texts.
  void SetVariable(const std::string& varName, const std::string& value);

  /// Locale name of a language ("English (en)" for anything unknown).
  static const char* LocaleName(Languages language);
  /// The manager's lookup, or "" when there is no manager.
  static std::string Localize(const std::string& key);

  /// Attempts made to load the table before giving up.
  static constexpr int kLoadAttempts = 3;

 private:
  std::shared_ptr<const engine::StringTable> stringTable;
  std::string localizationTableName = "Localization Table";
  std::map<std::string, std::string> globalVariables;
};

}  // namespace game
