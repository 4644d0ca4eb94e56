#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/core/event.h"
#include "engine/l10n/locale.h"
#include "engine/l10n/string_table_database.h"
#include "engine/routine/async_operation.h"

namespace engine {

/// The game's localization: available locales, the selected one and the string tables.
/// State belongs to the current world; the content root is shared by the process.
class LocalizationSettings {
 public:
  /// Starts reading Localization/Locales.json (once); the operation finishes on a later frame,
  /// failed (and with no locales) when the file is missing or malformed.
  static std::shared_ptr<AsyncOperation> InitializationOperation();
  /// Locales in file order; empty until initialisation finishes.
  static const std::vector<Locale>& AvailableLocales();
  /// The available locale with this code, or null.
  static const Locale* GetLocale(std::string_view code);
  /// The available locale with this display name, or null.
  static const Locale* GetLocaleByName(std::string_view name);
  /// The selected locale (the first available once initialised); the empty locale before that.
  static const Locale& SelectedLocale();
  /// Selects an available locale (matched by code); false with a warning for any other.
  /// Raises selectedLocaleChanged when the selection changes, the first default selection included.
  static bool SetSelectedLocale(const Locale& locale);
  /// Raised with the newly selected locale.
  static Event<const Locale&>& selectedLocaleChanged();
  /// The string tables.
  static StringTableDatabase& StringDatabase();

  /// The folder content is read from: SANDBOX_CONTENT_DIR, else ./content, unless set.
  static const std::filesystem::path& contentRoot();
  /// Sets the folder content is read from; loads already started keep their paths.
  static void SetContentRoot(std::filesystem::path dir);

  /// Forgets locales, selection, listeners, tables and loads in flight (those never finish), and
  /// restores the default content root.
  static void Reset();
};

}  // namespace engine
